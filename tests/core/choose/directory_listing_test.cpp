/*
 * Checks how a directory is read into sorted lists of subdirectories and files, and how its path
 * is split up and extended for browsing. Most cases use a real scratch directory, while a wrapped
 * file store supplies system errors that are hard to provoke. A failed read gives an error with
 * both lists empty, and that same error type feeds the message for the user.
 */
#include "core/choose/directory_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/faulty_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ScratchDir;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// Entries are created out of order, so the sorted result can't come from creation order. Names
// that begin with a dot are left out of both lists.
TEST(ReadDirectoryListing, SubdirectoriesAndFilesSortedWithoutHiddenOnes) {
  ScratchDir dir;
  for (const char* name : {"b.csv", "A.CSV", "c.txt", ".hidden.csv", "名簿.csv"}) dir.Write(name, "x");
  for (const char* name : {"zeta", "Alpha", ".git", "beta"}) fs::create_directory(dir.path() / name);
  // Links are sorted by what they point to: this one is listed with the subdirectories, and the
  // next, to c.txt, with the files.
  fs::create_symlink(dir.path() / "beta", dir.path() / "link-to-dir");
  fs::create_symlink(dir.path() / "c.txt", dir.path() / "link-to-file.txt");
  // The target doesn't exist, so the link belongs to neither list. It and the pipe made next both
  // end in .csv, which shows that the kind of entry decides, not the name.
  fs::create_symlink(dir.path() / "missing", dir.path() / "broken.csv");
  ::mkfifo((dir.path() / "pipe.csv").c_str(), 0600);

  const DirectoryListing listing = ReadDirectoryListing(dir.path().string());

  ASSERT_TRUE(listing.ok);
  EXPECT_EQ(listing.subdirectories, (Names{"Alpha", "beta", "link-to-dir", "zeta"}));
  EXPECT_EQ(listing.files, (Names{"A.CSV", "b.csv", "c.txt", "link-to-file.txt", "名簿.csv"}));
}

TEST(ReadDirectoryListing, ADirectoryThatCannotBeReadSaysWhy) {
  ScratchDir dir;
  dir.Write("file.csv", "x");
  struct Case {
    const char* name;
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"missing", dir.File("gone"), ENOENT},
      {"a file, not a directory", dir.File("file.csv"), ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DirectoryListing listing = ReadDirectoryListing(c.path);
    EXPECT_FALSE(listing.ok);
    // The error holds the path as well as the system's code, so the message can name the directory
    // without being told it again.
    EXPECT_EQ(listing.error, FileErrorOf(c.error, c.path));
    EXPECT_TRUE(listing.subdirectories.empty());
    EXPECT_TRUE(listing.files.empty());
  }
}

// A listing the system refuses (a directory without permission, a failing
// disk) is its error, with nothing listed.
TEST(ReadDirectoryListing, AFailedListingThroughTheFileStore) {
  ScratchDir dir;
  dir.Write("file.csv", "x");
  for (const int error : {EIO, EACCES}) {
    SCOPED_TRACE(error);
    // A new store for each error starts with an empty call log, which the exact comparison below
    // depends on.
    testing::FaultyFileStore files(SystemFileStore());
    files.fail_at = 1;
    files.fail_error = error;
    const DirectoryListing listing = ReadDirectoryListing(dir.path().string(), files);
    // Exactly one call reaches the store: a refused listing is neither retried nor followed by
    // other queries.
    EXPECT_EQ(files.calls, std::vector<std::string>{"ListDirectory " + dir.path().string()});
    EXPECT_FALSE(listing.ok);
    EXPECT_EQ(listing.error, FileErrorOf(error, dir.path().string()));
    EXPECT_TRUE(listing.files.empty());
    EXPECT_TRUE(listing.subdirectories.empty());
  }
}

// Each entry is a complete path, not a single component, so any of them can be opened as it
// stands. Repeated and trailing slashes add no entries: "/home//mirn/" gives the same chain as
// "/home/mirn". The root alone is a chain of one.
TEST(PathFromRoot, EveryAncestorDownToTheDirectory) {
  struct Case {
    const char* path;
    Names chain;
  };
  const Case cases[] = {
      {"/", {"/"}},
      {"/home", {"/", "/home"}},
      {"/home/mirn/名簿", {"/", "/home", "/home/mirn", "/home/mirn/名簿"}},
      {"/home//mirn/", {"/", "/home", "/home/mirn"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathFromRoot(c.path), c.chain);
  }
}

// The root already ends in a slash, so adding another would give "//home".
TEST(SubdirectoryPath, JoinsWithoutDoublingTheRoot) {
  EXPECT_EQ(SubdirectoryPath("/", "home"), "/home");
  EXPECT_EQ(SubdirectoryPath("/home", "mirn"), "/home/mirn");
}

// The path comes straight after the fixed text, and the reason for the error code goes on a second
// line.
TEST(CannotOpenDirectoryMessage, NamesThePathAndTheReason) {
  EXPECT_EQ(CannotOpenDirectoryMessage(FileErrorOf(ENOENT, "/data/old")),
            "ディレクトリを開けません．/data/old\n指定されたディレクトリが見つかりません。");
  EXPECT_EQ(CannotOpenDirectoryMessage(FileErrorOf(EACCES, "/root")),
            "ディレクトリを開けません．/root\nアクセスが拒否されました。");
}

}  // namespace
}  // namespace mirn
