// What the core asks of the desktop: message boxes, the hourglass pointer, the
// screen size and help requests. The app implements it with Qt; tests
// implement it with a recording fake, so no rule ever needs a display and a
// modal box never blocks a test.
#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace mirn {

// The application title every message box carries unless told otherwise.
inline constexpr const char* kAppTitle = "Mirn";

enum class MessageIcon { kNone, kExclamation, kQuestion };
// kYesNo: はい and いいえ, kContinueCancel: 続行 and キャンセル, answered as kOk
// and kCancel.
enum class MessageButtons { kOk, kOkCancel, kYesNo, kContinueCancel };
enum class MessageAnswer { kOk, kCancel };

// The help viewer's commands, with the values the help requests are known by.
enum class HelpCommand : int {
  kContext = 1,     // HELP_CONTEXT
  kQuit = 2,        // HELP_QUIT
  kIndex = 3,       // HELP_INDEX
  kHelpOnHelp = 4,  // HELP_HELPONHELP
};

struct ScreenSize {
  int width_twips = 0;
  int height_twips = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Shows a modal message box and returns the button pressed. `text` and
  // `title` are UTF-8.
  virtual MessageAnswer ShowMessage(const std::string& text, MessageIcon icon,
                                    MessageButtons buttons,
                                    const std::string& title = kAppTitle) = 0;

  // The hourglass pointer over the whole program while `busy` is true.
  virtual void SetBusy(bool busy) = 0;

  virtual ScreenSize Screen() const = 0;

  // A modal list of `entries` (UTF-8) under the question `text`: the index
  // of the entry chosen, or nothing when the user cancelled. A desktop that
  // cannot ask takes the first entry.
  virtual std::optional<std::size_t> ChooseEntry(const std::string& /*text*/,
                                                 const std::vector<std::string>& /*entries*/) {
    return std::size_t{0};
  }

  // A request to the help viewer, always on behalf of the main window.
  // `help_file` is the path built by the help-file rule (may be empty for the
  // requests that name no file); the result is ignored by every caller.
  virtual void WinHelp(const std::string& help_file, HelpCommand command,
                       std::uint32_t data) = 0;
};

// The hourglass for the lifetime of this object.
class BusyPointer {
 public:
  explicit BusyPointer(Desktop& desktop) : desktop_(desktop) { desktop_.SetBusy(true); }
  ~BusyPointer() { desktop_.SetBusy(false); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  Desktop& desktop_;
};

}  // namespace mirn
