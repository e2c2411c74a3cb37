// The tests' scratch folders go away whole, also when a test closed a folder
// in them to its owner (run the suite as a normal user to see the fault).
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace mirn {
namespace {

TEST(ScratchDir, IsRemovedWithFoldersClosedToTheirOwner) {
  std::filesystem::path path;
  {
    testing::ScratchDir scratch;
    path = scratch.path();
    ASSERT_EQ(::mkdir(scratch.File("closed").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(scratch.File("closed/inner").c_str(), 0700), 0);
    scratch.Write("closed/inner/file", "x");
    ASSERT_EQ(::chmod(scratch.File("closed/inner").c_str(), 0), 0);
    ASSERT_EQ(::chmod(scratch.File("closed").c_str(), 0), 0);
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace mirn
