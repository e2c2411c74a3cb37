#include "core/start_directory.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

TEST(StartDirectory, TheProgramDirectoryOnlyWhenItCanBeWritten) {
  struct Case {
    const char* app_dir;
    bool writable;
    const char* expected;
  };
  const Case cases[] = {
      {"/home/u/mirn", true, "/home/u/mirn"},  // a folder of its own
      {"/usr/bin", false, "/home/u/work"},     // installed: stays where it was started
      {"", false, "/home/u/work"},             // the program directory is unknown
  };
  for (const Case& c : cases) {
    std::string asked;
    const std::string result = StartDirectory(c.app_dir, "/home/u/work", [&](const std::string& d) {
      asked = d;
      return c.writable;
    });
    EXPECT_EQ(result, c.expected) << c.app_dir;
    EXPECT_EQ(asked, c.app_dir);
  }
}

TEST(IsWritableDirectory, ReadsTheRealPermission) {
  testing::ScratchDir scratch;
  EXPECT_TRUE(IsWritableDirectory(scratch.path().string()));
  EXPECT_FALSE(IsWritableDirectory(scratch.File("missing")));
  EXPECT_FALSE(IsWritableDirectory(""));
}

}  // namespace
}  // namespace mirn
