// The desktop services of the core, with Qt: message boxes, the hourglass,
// the screen, and help requests passed on to the help viewer.
#pragma once

#include <QPointer>
#include <QWidget>

#include "widgets/help_viewer.h"
#include "core/platform/desktop.h"

namespace mirn {

class QtDesktop : public Desktop {
 public:
  MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons,
                            const std::string& title = kAppTitle) override;
  void SetBusy(bool busy) override;
  ScreenSize Screen() const override;
  // A list dialog ("ListChooser") with OK and キャンセル.
  std::optional<std::size_t> ChooseEntry(const std::string& text,
                                         const std::vector<std::string>& entries) override;
  void WinHelp(const std::string& help_file, HelpCommand command, std::uint32_t data) override;

  // The help viewer that receives the requests; none drops them.
  void setHelpViewer(HelpViewer* viewer) { help_viewer_ = viewer; }
  // The window message boxes are shown over when no window asked (see
  // MessageBoxOwner).
  void setMessageParent(QWidget* parent) { message_parent_ = parent; }

 private:
  HelpViewer* help_viewer_ = nullptr;
  QPointer<QWidget> message_parent_;
};

}  // namespace mirn
