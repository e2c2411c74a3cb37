/*
 * Checks the parsing of cpuinfo and meminfo text and the free-percent arithmetic on fixed inputs,
 * then reads the figures of the machine that runs the tests. The parsers take their text as an
 * argument, so their results can be stated exactly, while the live reading is only held to ranges.
 */
#include "core/platform/system_figures.h"

#include <gtest/gtest.h>

namespace mirn {
namespace {

TEST(CpuInfoHasCoprocessor, ReadsTheFeatureLines) {
  struct Case {
    const char* name;
    const char* cpuinfo;
    bool has;
  };
  // Key and word must both match whole: "flagsy" is not the flags line, and "fpu_exception" is not
  // "fpu".
  const Case cases[] = {
      {"x86", "processor\t: 0\nflags\t\t: fpu vme de pse tsc\nbogomips\t: 1.0\n", true},
      {"x86 without", "processor\t: 0\nflags\t\t: vme de pse tsc\n", false},
      {"x86 fpu last", "flags\t\t: vme fpu\n", true},
      {"arm64", "processor\t: 0\nFeatures\t: fp asimd evtstrm aes\n", true},
      {"arm32", "Features\t: half thumb vfpv3 tls\n", true},
      {"a word that only starts like it", "flags\t\t: fpu_exception\n", false},
      {"another key starting with flags", "flagsy\t\t: fpu\n", false},
      {"not on a feature line", "model name\t: fpu\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CpuInfoHasCoprocessor(c.cpuinfo), c.has);
  }
}

TEST(MemInfoBytes, KilobytesOfTheNamedLine) {
  const char* meminfo =
      "MemTotal:       16314540 kB\n"
      "MemFree:         1234567 kB\n"
      "MemAvailable:   12056 kB\n";
  // The product, 16706088960, does not fit in 32 bits, hence the ull.
  EXPECT_EQ(MemInfoBytes(meminfo, "MemTotal"), 16314540ull * 1024);
  EXPECT_EQ(MemInfoBytes(meminfo, "MemAvailable"), 12056ull * 1024);
  EXPECT_EQ(MemInfoBytes(meminfo, "Mem"), 0u) << "only the whole key";
  EXPECT_EQ(MemInfoBytes(meminfo, "SwapFree"), 0u);
  // A value that is no number gives 0, the same as a missing line.
  EXPECT_EQ(MemInfoBytes("MemAvailable: x kB\n", "MemAvailable"), 0u);
}

TEST(FreePercent, WholePercentNotUsed) {
  EXPECT_EQ(FreePercent(0, 1024), 100);
  EXPECT_EQ(FreePercent(1024, 1024), 0);
  EXPECT_EQ(FreePercent(25, 100), 75);
  // The free part is rounded down: 2 of 3 is 66, where 100 less the used 33 would be 67.
  EXPECT_EQ(FreePercent(1, 3), 66);
  EXPECT_EQ(FreePercent(2000, 1024), 0) << "more used than there is";
  EXPECT_EQ(FreePercent(0, 0), 0);
}

TEST(ReadSystemFigures, TheRunningSystemGivesFiguresInRange) {
  const SystemFigures figures = ReadSystemFigures();
  EXPECT_NE(figures.win_flags & kWfEnhanced, 0u);
  EXPECT_GT(figures.free_bytes, 0u);
  for (int percent : {figures.system_resources, figures.gdi_resources, figures.user_resources}) {
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
  }
}

}  // namespace
}  // namespace mirn
