// What the benchmarks share: a desktop that shows nothing (a message goes to
// standard error, so that a figure taken over a failure is seen to be one),
// a stopwatch, the bare read every figure is set against, and a median.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/platform/desktop.h"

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

// Seconds for one sequential pass of 128 KiB read() calls over `source`.
inline double TimeBareRead(const std::string& source) {
  const auto start = Clock::now();
  const int fd = ::open(source.c_str(), O_RDONLY);
  std::vector<char> buffer(128 << 10);
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
  return Since(start);
}

// The middle value; of an even count, the mean of the two in the middle.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Takes "--rounds R" out of the arguments (the others keep their places) and
// returns R, or `fallback` when it is not given.
inline int TakeRounds(int& argc, char** argv, int fallback) {
  int rounds = fallback;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return rounds;
}

// The same seeded draws in every run, for the lists the benches write.
class Draws {
 public:
  const std::string& Pick(const std::vector<std::string>& from) { return from[random_() % from.size()]; }
  std::uint32_t Next() { return static_cast<std::uint32_t>(random_()); }
  std::string Digits(unsigned count) {
    std::string text;
    for (unsigned i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + random_() % 10));
    return text;
  }

 private:
  std::mt19937 random_{1};
};

}  // namespace mirn::bench
