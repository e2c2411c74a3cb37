// The desktop of the batch command: message boxes become lines on standard
// error; there is no pointer, screen or help viewer.
#pragma once

#include <ostream>

#include "core/desktop.h"

namespace mirn {

class StreamDesktop : public Desktop {
 public:
  explicit StreamDesktop(std::ostream& err) : err_(err) {}

  MessageAnswer ShowMessage(const std::string& text, MessageIcon, MessageButtons,
                            const std::string& = kAppTitle) override {
    err_ << text << '\n';
    return MessageAnswer::kOk;
  }
  void SetBusy(bool) override {}
  ScreenSize Screen() const override { return {}; }
  void WinHelp(const std::string&, HelpCommand, std::uint32_t) override {}

 private:
  std::ostream& err_;
};

}  // namespace mirn
