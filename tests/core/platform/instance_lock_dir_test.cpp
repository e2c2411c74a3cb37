// Where the single-instance lock lives: only places of the user's own.
#include "core/platform/instance_lock_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/support/faulty_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::FaultyFileStore;
using testing::ScratchDir;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

std::string MakeDir(const ScratchDir& scratch, const std::string& name, mode_t mode) {
  const std::string path = scratch.File(name);
  EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
  EXPECT_EQ(::chmod(path.c_str(), mode), 0);
  return path;
}

TEST(InstanceLockDirTest, APrivateRuntimeDirectoryIsUsedAsItIs) {
  ScratchDir scratch;
  const std::string runtime = MakeDir(scratch, "run", 0700);
  const LockDirChoice choice =
      ChooseInstanceLockDir({runtime, scratch.File("cache"), scratch.File("home"), ::getuid()});
  EXPECT_EQ(choice.problem, "");
  EXPECT_EQ(choice.dir, runtime);
  EXPECT_FALSE(std::filesystem::exists(scratch.File("cache"))) << "nothing made elsewhere";
}

// Every runtime directory here is unfit; the lock goes to the cache directory.
TEST(InstanceLockDirTest, AnUnfitRuntimeDirectoryFallsBackToTheCacheDirectory) {
  struct Case {
    const char* what;
    std::string runtime;  // a name in the scratch folder, or a literal path
    mode_t mode;          // 0: not made
  };
  const Case cases[] = {
      {"unset", "", 0},
      {"relative", "relative-run", 0},
      {"missing", "/missing-run", 0},
      {"open to the group", "/group-run", 0750},
      {"open to everyone", "/shared-run", 01777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    std::string runtime = c.runtime;
    if (!runtime.empty() && runtime.front() == '/') runtime = scratch.path().string() + runtime;
    if (c.mode != 0) MakeDir(scratch, runtime.substr(scratch.path().string().size() + 1), c.mode);
    const std::string cache = scratch.File("cache");

    const LockDirChoice choice = ChooseInstanceLockDir({runtime, cache, "", ::getuid()});

    EXPECT_EQ(choice.problem, "");
    EXPECT_EQ(choice.dir, cache + "/mirn");
    EXPECT_EQ(ModeOf(cache), 0700u);
    EXPECT_EQ(ModeOf(cache + "/mirn"), 0700u);
  }
}

TEST(InstanceLockDirTest, WithoutXdgCacheHomeTheHomeCacheIsUsed) {
  ScratchDir scratch;
  const std::string home = MakeDir(scratch, "home", 0755);
  const LockDirChoice choice = ChooseInstanceLockDir({"", "", home, ::getuid()});
  EXPECT_EQ(choice.problem, "");
  EXPECT_EQ(choice.dir, home + "/.cache/mirn");
}

TEST(InstanceLockDirTest, AnExistingCacheDirectoryIsClosedToOthers) {
  ScratchDir scratch;
  const std::string cache = MakeDir(scratch, "cache", 0755);
  MakeDir(scratch, "cache/mirn", 0777);
  const LockDirChoice choice = ChooseInstanceLockDir({"", cache, "", ::getuid()});
  EXPECT_EQ(choice.problem, "");
  EXPECT_EQ(ModeOf(cache + "/mirn"), 0700u);
  EXPECT_EQ(ModeOf(cache), 0755u) << "the user's own cache directory keeps its mode";
}

// No place of the user's own: refused with a reason, never a shared folder.
TEST(InstanceLockDirTest, NoPrivatePlaceIsReportedNotReplacedByASharedOne) {
  ScratchDir scratch;
  const std::string cache = MakeDir(scratch, "cache", 0700);
  const std::string elsewhere = MakeDir(scratch, "elsewhere", 0700);
  ASSERT_EQ(::symlink(elsewhere.c_str(), (cache + "/mirn").c_str()), 0);
  scratch.Write("file-cache", "x");

  struct Case {
    const char* what;
    LockDirEnvironment env;
    std::string dir;
    std::string problem;
  };
  const Case cases[] = {
      {"no home", {"", "", "", ::getuid()}, "",
       "ホームディレクトリが分かりません（HOME が設定されていません）。"},
      {"relative home", {"", "", "home", ::getuid()}, "",
       "ホームディレクトリが分かりません（HOME が設定されていません）。"},
      {"a symlink in place of the directory", {"", cache, "", ::getuid()}, cache + "/mirn",
       "ディレクトリではありません。"},
      {"another user's directory", {"", elsewhere + "/..", "", ::getuid() + 1},
       elsewhere + "/../mirn", "ほかのユーザーのディレクトリです。"},
      {"the cache path is a file", {"", scratch.File("file-cache"), "", ::getuid()},
       scratch.File("file-cache") + "/mirn", "パスの途中にディレクトリでないものがあります。"},
      {"the cache path's parent is missing", {"", scratch.File("no/cache"), "", ::getuid()},
       scratch.File("no/cache"), "指定されたディレクトリが見つかりません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LockDirChoice choice = ChooseInstanceLockDir(c.env);
    EXPECT_EQ(choice.dir, c.dir);
    EXPECT_EQ(choice.problem, c.problem);
  }
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "the symlink's target was not used";
}

// Each call of the choice refused by the store, as the system refuses an
// ordinary user whoever runs the test: a runtime directory that cannot be
// told is passed over; any other refusal is the reason the lock has no place.
TEST(InstanceLockDirTest, EachRefusedCallIsPassedOverOrReported) {
  struct Case {
    const char* refused;  // the call, after the scratch folder
    bool private_runtime;  // else none: the cache directory is tried at once
    const char* dir;       // the choice, after the scratch folder
    const char* problem;
  };
  const Case cases[] = {
      {"Status /run", true, "/cache/mirn", ""},
      {"MakeDirectory /cache", false, "/cache", "アクセスが拒否されました。"},
      {"MakeDirectory /cache/mirn", false, "/cache/mirn", "アクセスが拒否されました。"},
      {"LinkStatus /cache/mirn", false, "/cache/mirn", "アクセスが拒否されました。"},
      {"ChangeMode /cache/mirn", false, "/cache/mirn", "アクセスが拒否されました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    ScratchDir scratch;
    const std::string root = scratch.path().string();
    const std::string runtime = c.private_runtime ? MakeDir(scratch, "run", 0700) : "";
    MakeDir(scratch, "cache", 0700);
    MakeDir(scratch, "cache/mirn", 0755);  // open to others: closed by the choice
    const std::string call = c.refused;
    const std::size_t space = call.find(' ');
    FaultyFileStore files(SystemFileStore());
    files.fail_matching = call.substr(0, space + 1) + root + call.substr(space + 1);
    files.fail_matching_at = 1;
    files.fail_error = EACCES;

    const LockDirChoice choice =
        ChooseInstanceLockDir({runtime, root + "/cache", "", ::getuid()}, files);

    EXPECT_EQ(choice.dir, root + c.dir);
    EXPECT_EQ(choice.problem, c.problem);
    const std::vector<std::string>& calls = files.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), files.fail_matching), calls.end())
        << "the refused call was made";
    EXPECT_EQ(ModeOf(root + "/cache/mirn"), std::string(c.problem).empty() ? 0700u : 0755u)
        << "closed only by a choice that went through";
  }
}

}  // namespace
}  // namespace mirn
