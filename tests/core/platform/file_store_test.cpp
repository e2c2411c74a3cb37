// The system store's calls for links, modes and the current directory, each
// answered as the system answers.
#include "core/platform/file_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ScratchDir;

TEST(FileStore, LinkStatusTellsALinkWhereStatusFollowsIt) {
  ScratchDir scratch;
  const std::string dir = scratch.path().string();
  const std::string file = scratch.Write("file", "abc");
  const std::string link = scratch.File("link");
  // The link's text is relative, and the system takes it from the link's own folder, so Status
  // finds the file whatever the current directory is.
  ASSERT_EQ(::symlink("file", link.c_str()), 0);
  struct Case {
    std::string name;
    int error;
    FileKind link_kind;  // as LinkStatus tells it
    FileKind kind;       // as Status tells it
  };
  const Case cases[] = {
      {file, 0, FileKind::kRegular, FileKind::kRegular},
      {link, 0, FileKind::kLink, FileKind::kRegular},
      {dir, 0, FileKind::kDirectory, FileKind::kDirectory},
      {scratch.File("missing"), ENOENT, FileKind::kOther, FileKind::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileStatus link_status;
    FileStatus status;
    ASSERT_EQ(SystemFileStore().LinkStatus(c.name, &link_status), c.error);
    ASSERT_EQ(SystemFileStore().Status(c.name, &status), c.error);
    // After an error there is no status to compare; the kinds in the row of the missing file just
    // fill the table.
    if (c.error != 0) continue;
    EXPECT_EQ(link_status.kind, c.link_kind);
    EXPECT_EQ(status.kind, c.kind);
    EXPECT_EQ(status.owner, static_cast<unsigned>(::geteuid()));
  }
}

TEST(FileStore, ReadLinkGivesTheLinksTextWhateverItsLength) {
  ScratchDir scratch;
  const std::string file = scratch.Write("file", "");
  // A link's text need not name an existing file, so 700 characters can be stored as they are. The
  // system's readlink cuts a text that is longer than the buffer without an error, so a short read
  // would show here as a shorter text.
  const std::string long_text(700, 'x');  // longer than a first guess of room
  struct Case {
    const char* what;
    std::string text;  // of the link; "" for the plain file itself
    int error;
  };
  const Case cases[] = {
      {"relative", "file", 0},
      {"absolute", file, 0},
      {"long and dangling", long_text, 0},
      {"no link", "", EINVAL},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = file;
    // An empty text can stand for "make no link" because the system refuses to create a link with
    // an empty text. That row reads the plain file, which gives EINVAL.
    if (!c.text.empty()) {
      name = scratch.File("link" + std::to_string(++made));
      ASSERT_EQ(::symlink(c.text.c_str(), name.c_str()), 0);
    }
    // The preset value shows that a failed call leaves the caller's string alone.
    std::string text = "untouched";
    EXPECT_EQ(SystemFileStore().ReadLink(name, &text), c.error);
    EXPECT_EQ(text, c.error == 0 ? c.text : "untouched");
  }
  std::string text;
  EXPECT_EQ(SystemFileStore().ReadLink(scratch.File("missing"), &text), ENOENT);
}

TEST(FileStore, ChangeModeSetsTheBitsWhateverTheUmask) {
  ScratchDir scratch;
  const std::string dir = scratch.File("dir");
  // The umask applies to this mode: with a umask of 022, the directory starts as 0755.
  ASSERT_EQ(SystemFileStore().MakeDirectory(dir, 0777), 0);
  // 0777 is the telling value, since a mode still cut by a umask of 022 would read back as 0755.
  // The comparison also needs status.mode to hold the permission bits without the file type.
  for (unsigned mode : {0700u, 0777u, 0750u}) {
    ASSERT_EQ(SystemFileStore().ChangeMode(dir, mode), 0);
    FileStatus status;
    ASSERT_EQ(SystemFileStore().Status(dir, &status), 0);
    EXPECT_EQ(status.mode, mode);
  }
  EXPECT_EQ(SystemFileStore().ChangeMode(scratch.File("missing"), 0700), ENOENT);
}

TEST(FileStore, ChangeDirectoryMovesWhereRelativeNamesAreTaken) {
  ScratchDir scratch;
  std::string before;
  // The current directory belongs to the whole process, so it is kept here and put back at the
  // end; otherwise later tests in the same run would take their relative names from the scratch
  // folder.
  ASSERT_EQ(SystemFileStore().CurrentDirectory(&before), 0);
  const std::string dir = scratch.path().string();
  scratch.Write("here.csv", "x");
  ASSERT_EQ(SystemFileStore().ChangeDirectory(dir), 0);
  std::string now;
  EXPECT_EQ(SystemFileStore().CurrentDirectory(&now), 0);
  EXPECT_EQ(now, dir);
  FileStatus status;
  EXPECT_EQ(SystemFileStore().Status("here.csv", &status), 0) << "taken from the new directory";
  // Three refusals with their own causes: a name that does not exist, a regular file where a
  // directory is needed, and an empty name, which the system answers like a missing one.
  EXPECT_EQ(SystemFileStore().ChangeDirectory(scratch.File("missing")), ENOENT);
  EXPECT_EQ(SystemFileStore().ChangeDirectory(scratch.File("here.csv")), ENOTDIR);
  EXPECT_EQ(SystemFileStore().ChangeDirectory(""), ENOENT);
  EXPECT_EQ(SystemFileStore().CurrentDirectory(&now), 0);
  EXPECT_EQ(now, dir) << "a refused change leaves the directory";
  ASSERT_EQ(SystemFileStore().ChangeDirectory(before), 0);
}

}  // namespace
}  // namespace mirn
