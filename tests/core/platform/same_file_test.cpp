// Whether two names reach one file.
#include "core/platform/same_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/faulty_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::FaultyFileStore;
using testing::ScratchDir;

// Names of files that exist are compared by the file they reach; names of
// files yet to be made by their paths, a relative one taken from the current
// directory as the store tells it. When the store does not tell it, a
// relative name is only the same as the same spelling.
TEST(IsSameFile, ByTheFileOrByThePathFromTheCurrentDirectory) {
  ScratchDir scratch;
  const std::string dir = scratch.path().string();
  scratch.Write("a.csv", "x");
  ASSERT_EQ(::symlink((dir + "/a.csv").c_str(), scratch.File("link.csv").c_str()), 0);
  ASSERT_EQ(SystemFileStore().ChangeDirectory(dir), 0);
  struct Case {
    const char* what;
    std::string a, b;
    bool refuse_current_directory;
    bool same;
  };
  const Case cases[] = {
      {"a link to the file", "a.csv", dir + "/link.csv", false, true},
      {"a new file, relative and absolute", "new.mrs", dir + "/new.mrs", false, true},
      {"a new file through ..", "sub/../new.mrs", "new.mrs", false, true},
      {"another new file", "new.mrs", dir + "/other.mrs", false, false},
      {"the directory untold", "new.mrs", dir + "/new.mrs", true, false},
      {"the directory untold, one spelling", "sub/../new.mrs", "./new.mrs", true, true},
      {"an empty name", "", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyFileStore files(SystemFileStore());
    if (c.refuse_current_directory) files.fail_calls_starting = "CurrentDirectory";
    files.fail_error = EACCES;
    EXPECT_EQ(IsSameFile(files, c.a, c.b), c.same);
  }
  ASSERT_EQ(SystemFileStore().ChangeDirectory("/"), 0);
}

}  // namespace
}  // namespace mirn
