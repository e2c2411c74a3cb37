// What the benchmarks share: a desktop that shows nothing (a message goes to
// standard error, so that a figure taken over a failure is seen to be one)
// and a stopwatch.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "core/desktop.h"

namespace mirn::bench {

class SilentDesktop : public Desktop {
 public:
  explicit SilentDesktop(ScreenSize screen = {}) : screen_(screen) {}

  MessageAnswer ShowMessage(const std::string& text, MessageIcon, MessageButtons,
                            const std::string&) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
    return MessageAnswer::kOk;
  }
  void SetBusy(bool) override {}
  ScreenSize Screen() const override { return screen_; }
  void WinHelp(const std::string&, HelpCommand, std::uint32_t) override {}

 private:
  ScreenSize screen_;
};

using Clock = std::chrono::steady_clock;

// Seconds since `start`.
inline double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace mirn::bench
