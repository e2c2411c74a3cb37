#include "core/start_directory.h"

#include <gtest/gtest.h>

#include "core/build_info.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

TEST(StartDirectory, TheProgramDirectoryOnlyWhenItCanBeWrittenAndIsNoInstallDirectory) {
  struct Case {
    const char* app_dir;
    bool writable;
    bool installed;
    const char* expected;
  };
  const Case cases[] = {
      {"/home/u/mirn", true, false, "/home/u/mirn"},  // a folder of its own
      {"/usr/bin", false, true, "/home/u/work"},      // installed: stays where it was started
      {"/usr/bin", true, true, "/home/u/work"},       // installed, run by root
      {"/mnt/cd/mirn", false, false, "/home/u/work"},  // a copy on read-only media
      {"", false, false, "/home/u/work"},             // the program directory is unknown
  };
  for (const Case& c : cases) {
    const std::string result = StartDirectory(
        c.app_dir, "/home/u/work", [&](const std::string&) { return c.writable; },
        [&](const std::string& d) {
          EXPECT_EQ(d, c.app_dir);
          return c.installed;
        });
    EXPECT_EQ(result, c.expected) << c.app_dir;
  }
  // The build's own install directory counts as one, whoever runs it.
  EXPECT_EQ(StartDirectory(kInstalledBinDir, "/home/u/work", [](const std::string&) { return true; }),
            "/home/u/work");
}

TEST(IsWritableDirectory, ReadsTheRealPermission) {
  testing::ScratchDir scratch;
  EXPECT_TRUE(IsWritableDirectory(scratch.path().string()));
  EXPECT_FALSE(IsWritableDirectory(scratch.File("missing")));
  EXPECT_FALSE(IsWritableDirectory(""));
}

}  // namespace
}  // namespace mirn
