#include "core/choose/start_directory.h"

#include <gtest/gtest.h>

#include "core/platform/build_info.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::FaultyFileStore;
using testing::ScratchDir;

// The program's directory only when files may be created there; the answer
// is the system's, for this process (a read-only directory is one an
// ordinary user may not write, whoever runs the test).
TEST(StartDirectory, TheProgramDirectoryOnlyWhenItCanBeWritten) {
  ScratchDir scratch;
  const std::string own = scratch.File("mirn");
  ASSERT_EQ(SystemFileStore().MakeDirectory(own, 0755), 0);
  struct Case {
    const char* name;
    std::string app_dir;
    int refused;  // the error of the system's answer; 0 for its own
    std::string expected;
  };
  const Case cases[] = {
      {"a folder of its own", own, 0, own},
      {"installed: no permission", own, EACCES, "/home/u/work"},
      {"on a read-only file system", own, EROFS, "/home/u/work"},
      {"the program directory is gone", scratch.File("gone"), 0, "/home/u/work"},
      {"the program directory is unknown", "", 0, "/home/u/work"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultyFileStore files(SystemFileStore());
    if (c.refused != 0) {
      files.fail_calls_starting = "MayCreateIn " + c.app_dir;
      files.fail_error = c.refused;
    }
    EXPECT_EQ(StartDirectory(c.app_dir, "/home/u/work", files), c.expected);
  }
  // The build's install directory of programs is never the start, also when
  // the process may create files there (root may).
  struct Allowing : FaultyFileStore {
    using FaultyFileStore::FaultyFileStore;
    int MayCreateIn(const std::string&) override { return 0; }
  };
  Allowing allowing(SystemFileStore());
  EXPECT_EQ(StartDirectory(kInstalledBinDir, "/home/u/work", allowing), "/home/u/work");
}

TEST(FileStore, MayCreateInIsTheSystemsAnswer) {
  ScratchDir scratch;
  const std::string file = scratch.Write("a-file", "");
  EXPECT_EQ(SystemFileStore().MayCreateIn(scratch.path().string()), 0);
  EXPECT_EQ(SystemFileStore().MayCreateIn(scratch.File("missing")), ENOENT);
  EXPECT_EQ(SystemFileStore().MayCreateIn(file + "/x"), ENOTDIR);
  EXPECT_EQ(SystemFileStore().MayCreateIn(""), ENOENT);
}

}  // namespace
}  // namespace mirn
