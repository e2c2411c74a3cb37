// Where the program lies, and whether that is the install directory.
#include "core/platform/installed_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "core/platform/build_info.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::FaultyFileStore;
using testing::MemoryFileStore;
using testing::ScratchDir;

// The directory part of what the kernel names the program's file; nothing
// when it names none the program could use.
TEST(ProgramDirectory, TheDirectoryOfTheProgramsFile) {
  struct Case {
    const char* what;
    const char* link;  // the text of /proc/self/exe; nullptr: no such link
    std::string directory;
  };
  const Case cases[] = {
      {"a folder of its own", "/opt/mirn/mirn", "/opt/mirn"},
      {"in the root", "/mirn", "/"},
      {"replaced while it runs", "/usr/bin/mirn (deleted)", "/usr/bin"},
      {"not absolute", "mirn", ""},
      {"empty", "", ""},
      {"not told", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileStore files;
    if (c.link != nullptr) files.links["/proc/self/exe"] = c.link;
    EXPECT_EQ(ProgramDirectory(files), c.directory);
  }
}

// The running program (this test) lies in the directory found, and a store
// that refuses the link gives no directory.
TEST(ProgramDirectory, OfTheRunningProgramAndRefused) {
  const std::string dir = ProgramDirectory();
  ASSERT_FALSE(dir.empty());
  FileStatus self;
  ASSERT_EQ(SystemFileStore().Status("/proc/self/exe", &self), 0);
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(SystemFileStore().ListDirectory(dir, &entries), 0);
  bool found = false;
  for (const DirectoryEntry& entry : entries) {
    FileStatus status;
    found |= SystemFileStore().Status(dir + "/" + entry.name, &status) == 0 &&
             status.device == self.device && status.inode == self.inode;
  }
  EXPECT_TRUE(found) << dir;

  FaultyFileStore refusing(SystemFileStore());
  refusing.fail_calls_starting = "ReadLink /proc/self/exe";
  refusing.fail_error = EACCES;
  EXPECT_EQ(ProgramDirectory(refusing), "");
}

// The install directory, reached through a link, is known by its status:
// a status the store refuses is no proof, and the directory is not taken
// for the install directory.
TEST(IsInstalledProgramDir, ThroughALinkOnlyWhenTheStoreTells) {
  FileStatus installed;
  if (SystemFileStore().Status(kInstalledBinDir, &installed) != 0) {
    GTEST_SKIP() << kInstalledBinDir << " is missing here";
  }
  ScratchDir scratch;
  const std::string link = scratch.File("bin-link");
  ASSERT_EQ(::symlink(kInstalledBinDir, link.c_str()), 0);
  struct Case {
    std::string refused;  // the refused call; "" for none
    bool installed;
  };
  const Case cases[] = {
      {"", true},
      {"Status " + link, false},
      {std::string("Status ") + kInstalledBinDir, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    FaultyFileStore files(SystemFileStore());
    files.fail_calls_starting = c.refused;
    files.fail_error = EACCES;
    EXPECT_EQ(IsInstalledProgramDir(link, files), c.installed);
  }
  // The install directory's own name needs no status.
  FaultyFileStore refusing_all(SystemFileStore());
  refusing_all.fail_calls_starting = "Status";
  EXPECT_TRUE(IsInstalledProgramDir(kInstalledBinDir, refusing_all));
}

}  // namespace
}  // namespace mirn
