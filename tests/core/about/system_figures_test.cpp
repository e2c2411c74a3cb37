/*
 * Checks the readers of the kernel's cpuinfo and meminfo text and the percent arithmetic, then
 * ReadSystemFigures, whose figures rest on the same rules. That function runs once on the real
 * system, where just ranges can be checked, and then over files kept in memory, where a wrapping
 * store refuses one chosen call at a time and exact figures can be expected.
 */
#include "core/about/system_figures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <sys/resource.h>

#include "tests/support/faulty_file_store.h"
#include "tests/support/memory_file_store.h"

namespace mirn {
namespace {

TEST(CpuInfoHasCoprocessor, ReadsTheFeatureLines) {
  struct Case {
    const char* name;
    const char* cpuinfo;
    bool has;
  };
  // The key and the word must both match whole: "flagsy" is another key and "fpu_exception"
  // another word. The ARM lines hold no "fpu" and still count as having a coprocessor.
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
  EXPECT_EQ(MemInfoBytes(meminfo, "MemTotal"), 16314540ull * 1024);
  EXPECT_EQ(MemInfoBytes(meminfo, "MemAvailable"), 12056ull * 1024);
  EXPECT_EQ(MemInfoBytes(meminfo, "Mem"), 0u) << "only the whole key";
  // A missing key and a value that is not a number both give 0, so a caller cannot tell them from
  // a real 0.
  EXPECT_EQ(MemInfoBytes(meminfo, "SwapFree"), 0u);
  EXPECT_EQ(MemInfoBytes("MemAvailable: x kB\n", "MemAvailable"), 0u);
}

TEST(FreePercent, WholePercentNotUsed) {
  // The first argument is what is used, the second the total. The result is cut, not rounded: 1 of
  // 3 leaves 66.7, which gives 66. A total of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(FreePercent(0, 1024), 100);
  EXPECT_EQ(FreePercent(1024, 1024), 0);
  EXPECT_EQ(FreePercent(25, 100), 75);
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

// The figures come from the kernel's files as the store hands them out; a
// file the store refuses gives its figures as 0 and leaves the others.
TEST(ReadSystemFigures, FromTheStoresFilesAndZeroForARefusedOne) {
  testing::MemoryFileStore kernel;
  kernel.files["/proc/cpuinfo"] = "processor\t: 0\nflags\t\t: fpu vme sse2\n";
  kernel.files["/proc/meminfo"] = "MemTotal:       1000 kB\nMemAvailable:    250 kB\n";
  kernel.directories.insert("/proc/self/fd");
  // Indexing the map is enough to create an empty file, so the directory lists four open
  // descriptors, the 4 passed to FreePercent below.
  for (const char* fd : {"0", "1", "2", "3"}) kernel.files[std::string("/proc/self/fd/") + fd];
  rlimit limit{};
  // The user figure is measured against this process's own descriptor limit, so the expected value
  // has to be worked out at run time. With a limit of 1024, 4 in use leaves 99.
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  ASSERT_NE(limit.rlim_cur, RLIM_INFINITY);
  const int user = FreePercent(4, limit.rlim_cur);

  struct Case {
    const char* refused;  // the start of the refused call; "" for none
    SystemFigures figures;
  };
  // 250 of 1000 kB available makes the GDI figure 25, and the system figure is the smaller of GDI
  // and user. A refused meminfo therefore zeroes the memory, GDI and system figures, a refused
  // descriptor list the user and system ones, and a refused cpuinfo costs just the coprocessor
  // flag.
  const Case cases[] = {
      {"", {kWfEnhanced | kWf80x87, 250 * 1024, std::min(25, user), 25, user}},
      {"OpenForReading /proc/cpuinfo", {kWfEnhanced, 250 * 1024, std::min(25, user), 25, user}},
      {"OpenForReading /proc/meminfo", {kWfEnhanced | kWf80x87, 0, 0, 0, user}},
      {"ListDirectory /proc/self/fd", {kWfEnhanced | kWf80x87, 250 * 1024, 0, 25, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    testing::FaultyFileStore files(kernel);
    files.fail_calls_starting = c.refused;
    files.fail_error = EACCES;
    const SystemFigures figures = ReadSystemFigures(files);
    EXPECT_EQ(figures.win_flags, c.figures.win_flags);
    EXPECT_EQ(figures.free_bytes, c.figures.free_bytes);
    EXPECT_EQ(figures.system_resources, c.figures.system_resources);
    EXPECT_EQ(figures.gdi_resources, c.figures.gdi_resources);
    EXPECT_EQ(figures.user_resources, c.figures.user_resources);
  }
}

}  // namespace
}  // namespace mirn
