// The desktop of the batch command: message boxes become lines on standard
// error; there is no pointer, screen or help viewer.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "core/desktop.h"

namespace mirn {

class StreamDesktop : public Desktop {
 public:
  // `shown` gives a message the names the user knows its files by.
  explicit StreamDesktop(std::ostream& err,
                         std::function<std::string(std::string)> shown = {})
      : err_(err), shown_(std::move(shown)) {}

  MessageAnswer ShowMessage(const std::string& text, MessageIcon, MessageButtons,
                            const std::string& = kAppTitle) override {
    err_ << (shown_ ? shown_(text) : text) << '\n';
    return MessageAnswer::kOk;
  }
  void SetBusy(bool) override {}
  ScreenSize Screen() const override { return {}; }
  void WinHelp(const std::string&, HelpCommand, std::uint32_t) override {}

 private:
  std::ostream& err_;
  std::function<std::string(std::string)> shown_;
};

}  // namespace mirn
