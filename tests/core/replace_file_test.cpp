#include "core/platform/replace_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <set>

#include "core/platform/file_error.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFileStore;
using testing::IsCleanUpCall;
using testing::MemoryFileStore;
using testing::ReadBytes;
using testing::ScratchDir;

std::set<std::string> Names(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

unsigned ModeOf(const std::string& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// Three blocks, so that a failure can come between writes.
FileError WriteBlocks(FileStore& files, const std::string& target) {
  ReplaceFile out(files, target);
  out.Append("new one,");
  out.Append(std::string(70000, 'x'));
  out.Append("end\r\n");
  return out.Commit();
}

const std::string kNewBytes = "new one," + std::string(70000, 'x') + "end\r\n";

TEST(ReplaceFile, ReplacesKeepingModeAndLinks) {
  ScratchDir dir;
  const std::string file = dir.Write("dest.csv", "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteBlocks(SystemFileStore(), file).ok());
  EXPECT_TRUE(ReadBytes(file) == kNewBytes);
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(Names(dir), (std::set<std::string>{"dest.csv"}));

  // A link is written through: the file it names is replaced, the link stays.
  fs::create_directory(dir.path() / "real");
  const std::string target = dir.Write("real/target.csv", "old");
  fs::create_symlink("real/target.csv", dir.path() / "link.csv");
  ASSERT_TRUE(ReplaceFileWith(SystemFileStore(), dir.File("link.csv"), "through").ok());
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.csv"));
  EXPECT_EQ(ReadBytes(target), "through");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"dest.csv", "link.csv", "real"}));

  // A new file gets the mode of any new file.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(ReplaceFileWith(SystemFileStore(), dir.File("fresh.csv"), "").ok());
  ::umask(mask);
  EXPECT_EQ(ModeOf(dir.File("fresh.csv")), 0644u);
  EXPECT_EQ(ReadBytes(dir.File("fresh.csv")), "");
}

// Each call of a replacement fails in turn: the old file stays byte for byte
// and nothing else is left in the directory.
TEST(ReplaceFile, EveryFailedStepLeavesTheOldFile) {
  ScratchDir dir;
  const std::string file = dir.Write("dest.csv", "old bytes\r\n");
  FaultyFileStore counting(SystemFileStore());
  ASSERT_TRUE(WriteBlocks(counting, file).ok());
  const std::vector<std::string> calls = counting.calls;
  std::size_t writes = 0;
  for (const std::string& call : calls) writes += call.rfind("WriteSome", 0) == 0;
  ASSERT_GE(writes, 3u);
  ASSERT_EQ(calls.back().rfind("SyncDirectory", 0), 0u);

  for (std::size_t fail_at = 1; fail_at <= calls.size(); ++fail_at) {
    if (IsCleanUpCall(calls[fail_at - 1])) continue;  // only a help
    SCOPED_TRACE("failing " + calls[fail_at - 1]);
    dir.Write("dest.csv", "old bytes\r\n");
    FaultyFileStore failing(SystemFileStore());
    failing.fail_at = fail_at;
    const FileError error = WriteBlocks(failing, file);
    EXPECT_EQ(Names(dir), std::set<std::string>{"dest.csv"});
    if (fail_at == calls.size()) {
      // Once renamed the file is replaced; an unsynced directory does not undo it.
      EXPECT_TRUE(error.ok());
      EXPECT_TRUE(ReadBytes(file) == kNewBytes);
    } else {
      EXPECT_EQ(error.errnum, ENOSPC);
      EXPECT_EQ(ReadBytes(file), "old bytes\r\n");
    }
  }
}

TEST(ReplaceFile, AnInterruptedWriteGoesOn) {
  ScratchDir dir;
  const std::string file = dir.Write("dest.csv", "old");
  FaultyFileStore counting(SystemFileStore());
  ASSERT_TRUE(WriteBlocks(counting, file).ok());
  for (std::size_t i = 0; i < counting.calls.size(); ++i) {
    if (counting.calls[i].rfind("WriteSome", 0) != 0) continue;
    FaultyFileStore interrupted(SystemFileStore());
    interrupted.fail_at = i + 1;
    interrupted.fail_error = EINTR;
    EXPECT_TRUE(WriteBlocks(interrupted, file).ok());
    EXPECT_TRUE(ReadBytes(file) == kNewBytes);
  }
}

TEST(ReplaceFile, WhatCannotBeReplaced) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "folder");
  EXPECT_EQ(ReplaceFileWith(SystemFileStore(), dir.File("folder"), "x").errnum, EISDIR);
  EXPECT_EQ(ReplaceFileWith(SystemFileStore(), "", "x").errnum, ENOENT);
  EXPECT_EQ(ReplaceFileWith(SystemFileStore(), dir.File("missing/dest.csv"), "x").errnum, ENOENT);
  EXPECT_EQ(Names(dir), std::set<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
}

TEST(ReplaceFile, ANonRegularTargetIsWrittenDirectly) {
  ReplaceFile out(SystemFileStore(), "/dev/null");
  EXPECT_TRUE(out.direct());
  EXPECT_TRUE(out.Append("bytes").ok());
  EXPECT_TRUE(out.Commit().ok());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  MemoryFileStore memory;
  memory.others["/pipe"] = "";
  ASSERT_TRUE(ReplaceFileWith(memory, "/pipe", "line\r\n").ok());
  EXPECT_EQ(memory.others["/pipe"], "line\r\n");
  EXPECT_TRUE(memory.files.empty());
}

// The new file is created exclusively and never through a link planted
// under its name: the file the link names is left alone.
TEST(ReplaceFile, NeverCreatesThroughALink) {
  ScratchDir dir;
  const std::string victim = dir.Write("victim", "keep");
  fs::create_symlink(victim, dir.path() / "planted");
  FileHandle file = -1;
  EXPECT_EQ(SystemFileStore().CreateNew(dir.File("planted"), 0600, &file), EEXIST);
  EXPECT_EQ(ReadBytes(victim), "keep");

  // A taken scratch name is passed over for another.
  MemoryFileStore memory;
  memory.files["/d/f"] = "old";
  int taken = 0;
  struct TakenFirst : MemoryFileStore {
    int* taken;
    int CreateNew(const std::string& name, unsigned mode, FileHandle* handle) override {
      if ((*taken)++ == 0) files[name] = "planted";
      return MemoryFileStore::CreateNew(name, mode, handle);
    }
  } store;
  store.taken = &taken;
  store.files["/d/f"] = "old";
  ASSERT_TRUE(ReplaceFileWith(store, "/d/f", "new").ok());
  EXPECT_EQ(store.files["/d/f"], "new");
  EXPECT_EQ(taken, 2);
  std::size_t planted = 0;
  for (const auto& [name, bytes] : store.files) planted += bytes == "planted";
  EXPECT_EQ(planted, 1u);
}

TEST(LinkRule, FollowsOnlyWhereNoOtherUserCouldHavePlantedIt) {
  constexpr unsigned kUser = 1000, kOther = 1001, kOwner = 1002;
  const struct {
    unsigned link_owner;
    unsigned directory_owner;
    unsigned directory_mode;
    bool followed;
  } cases[] = {
      {kOther, kOwner, 0755, true},    // no one else can write the folder
      {kOther, kUser, 0700, true},
      {kOther, kOwner, 01777, false},  // a shared sticky folder
      {kOther, kOwner, 0777, false},
      {kOther, kOwner, 0775, false},   // the group may write
      {kUser, kOwner, 01777, true},    // the user's own link
      {0, kOwner, 01777, true},        // root's
      {kOwner, kOwner, 01777, true},   // the folder owner's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MayFollowLink(c.link_owner, c.directory_owner, c.directory_mode, kUser), c.followed)
        << c.link_owner << " in a folder of " << c.directory_owner << " mode " << std::oct
        << c.directory_mode;
  }
}

// A link another user planted where others can write is not followed, at
// the destination or dangling; the file it names is left alone. Planting it
// as another user needs root.
TEST(ReplaceFile, ALinkAnotherUserPlantedIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  ScratchDir dir;
  const std::string victim = dir.Write("victim", "keep");
  const fs::path shared = dir.path() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  const struct {
    const char* name;
    std::string points_to;
  } links[] = {{"to-victim", victim}, {"dangling", dir.File("created-elsewhere")}};
  for (const auto& link : links) {
    SCOPED_TRACE(link.name);
    const fs::path at = shared / link.name;
    fs::create_symlink(link.points_to, at);
    ASSERT_EQ(::lchown(at.c_str(), 54321, 54321), 0);
    EXPECT_EQ(ReplaceFileWith(SystemFileStore(), at.string(), "new").code,
              FileErrorCode::kUntrustedLink);
    EXPECT_TRUE(fs::is_symlink(at));
    EXPECT_EQ(ReadBytes(victim), "keep");
    EXPECT_FALSE(fs::exists(dir.File("created-elsewhere")));
    // The user's own link in the same place is followed.
    ASSERT_EQ(::lchown(at.c_str(), 0, 0), 0);
    EXPECT_TRUE(ReplaceFileWith(SystemFileStore(), at.string(), "mine").ok());
    EXPECT_EQ(ReadBytes(link.points_to), "mine");
    dir.Write("victim", "keep");
  }
  EXPECT_EQ(FileErrorOf(kUntrustedLink).Japanese(),
            "ほかのユーザーが書き込めるフォルダーにある、ほかのユーザーのシンボリックリンクです。");
}

// Replacing the name itself: a link or a FIFO there becomes the new file,
// and what the link named is left alone.
TEST(ReplaceFile, ReplacingTheNameNeverWritesThroughIt) {
  ScratchDir dir;
  const std::string victim = dir.Write("victim", "keep");
  fs::create_symlink(victim, dir.path() / "Mirn.ini.bak");
  ASSERT_TRUE(ReplaceFileWith(SystemFileStore(), dir.File("Mirn.ini.bak"), "backup",
                              LinkHandling::kReplaceName)
                  .ok());
  EXPECT_FALSE(fs::is_symlink(dir.path() / "Mirn.ini.bak"));
  EXPECT_EQ(ReadBytes(dir.File("Mirn.ini.bak")), "backup");
  EXPECT_EQ(ReadBytes(victim), "keep");
  EXPECT_EQ(ModeOf(dir.File("Mirn.ini.bak")), 0600u);

  ASSERT_EQ(::mkfifo(dir.File("fifo.bak").c_str(), 0600), 0);
  ASSERT_TRUE(
      ReplaceFileWith(SystemFileStore(), dir.File("fifo.bak"), "b", LinkHandling::kReplaceName)
          .ok());
  EXPECT_TRUE(fs::is_regular_file(dir.File("fifo.bak")));
}

// A FIFO is refused at once, never waited on; a device is written directly.
TEST(ReplaceFile, AFifoIsRefused) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  fs::create_symlink(dir.File("fifo"), dir.path() / "to-fifo");
  for (const char* name : {"fifo", "to-fifo"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReplaceFileWith(SystemFileStore(), dir.File(name), "x").code,
              FileErrorCode::kNotRegularFile);
  }
  EXPECT_EQ(Names(dir), (std::set<std::string>{"fifo", "to-fifo"}));
}

// The new files killed runs left in the folder are removed by the next
// replacement there, of any target: only the program's own pattern, only
// the user's, only older ones, and none a running conversion still writes
// (it holds the new file's lock).
TEST(ReplaceFile, StaleNewFilesOfAKilledRunAreRemoved) {
  MemoryFileStore store;
  store.directories.insert("/d");
  store.files["/d/list.mrs"] = "old";
  store.process = {1000, 500};
  const struct {
    const char* name;
    Ownership owner;
    bool removed;
  } files[] = {
      {"/d/.list.mrs.0a1b2c3d.new", {1000, 100}, true},
      {"/d/.list.mrs.zzzzzzzz.new", {1000, 499}, true},
      {"/d/.other.mrs.0a1b2c3d.new", {1000, 100}, true},     // another target's
      {"/d/.Mirn.ini.bak.0a1b2c3d.new", {1000, 100}, true},
      {"/d/.list.mrs.0a1b2c3d.new.keep", {1000, 100}, false},  // not the pattern
      {"/d/.list.mrs.0A1B2C3D.new", {1000, 100}, false},
      {"/d/.list.mrs.0a1b2c3.new", {1000, 100}, false},
      {"/d/..0a1b2c3d.new", {1000, 100}, false},
      {"/d/list.mrs.0a1b2c3d.new", {1000, 100}, false},
      {"/d/.list.mrs.9a1b2c3d.new", {1001, 100}, false},      // another user's
      {"/d/.list.mrs.8a1b2c3d.new", {1000, 500}, false},      // no older than this run
      {"/d/.list.mrs.7a1b2c3d.new", {1000, 100, true}, false},  // a link
      {"/d/.big.csv.6a1b2c3d.new", {1000, 100}, false},       // a running conversion's
  };
  for (const auto& f : files) {
    store.files[f.name] = "stale";
    store.owners[f.name] = f.owner;
  }
  store.running.insert("/d/.big.csv.6a1b2c3d.new");
  ASSERT_TRUE(ReplaceFileWith(store, "/d/list.mrs", "new").ok());
  EXPECT_EQ(store.files["/d/list.mrs"], "new");
  for (const auto& f : files) {
    EXPECT_EQ(store.files.count(f.name) == 0, f.removed) << f.name;
  }
}

// On disk: a new file a running replacement holds is left by another
// replacement's clean-up, whatever its age; once that one is done (or was
// killed), its lock is gone and the file goes at the next replacement.
TEST(ReplaceFile, TheCleanUpLeavesWhatARunningReplacementWrites) {
  ScratchDir dir;
  const std::string big = dir.Write("big.mrs", "old");
  ReplaceFile running(SystemFileStore(), big);
  ASSERT_TRUE(running.Append("half").ok());
  const std::string scratch = running.scratch_path();
  ASSERT_FALSE(scratch.empty());
  // As old as a killed run's, as a stalled write would leave it.
  const struct timespec long_ago[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, scratch.c_str(), long_ago, AT_SYMLINK_NOFOLLOW), 0);
  // A file left by a run killed (kill -9) while it wrote: its lock went
  // with it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReplaceFile killed_run(SystemFileStore(), dir.File("list.mrs"));
    killed_run.Append("half of a large file");
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::string killed;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".list.mrs.")) killed = entry.path().string();
  }
  ASSERT_FALSE(killed.empty()) << "the killed run left its new file";
  ASSERT_EQ(::utimensat(AT_FDCWD, killed.c_str(), long_ago, AT_SYMLINK_NOFOLLOW), 0);
  ASSERT_TRUE(ReplaceFileWith(SystemFileStore(), dir.File("other.mrs"), "x").ok());
  EXPECT_TRUE(fs::exists(scratch)) << "the running replacement's file stays";
  EXPECT_FALSE(fs::exists(killed));
  ASSERT_TRUE(running.Commit().ok());
  EXPECT_EQ(ReadBytes(big), "half");
}

TEST(ReplaceFile, AbandonedOrDestroyedLeavesNothing) {
  MemoryFileStore memory;
  memory.files["/d/f"] = "old";
  memory.modes["/d/f"] = 0640;
  {
    ReplaceFile out(memory, "/d/f");
    out.Append("half");
    EXPECT_EQ(memory.files.size(), 2u);
  }
  EXPECT_EQ(memory.files, (std::map<std::string, std::string>{{"/d/f", "old"}}));
  ASSERT_TRUE(ReplaceFileWith(memory, "/d/f", "new").ok());
  EXPECT_EQ(memory.ModeOf("/d/f"), 0640u);
}

}  // namespace
}  // namespace mirn

namespace mirn {
namespace {

// The disk is asked to take a large file's bytes while it is written, on a
// thread of its own, and each request is waited for there; every such
// request is over before the file is synced or closed (a handle closed
// under it could name another file next).
TEST(ReplaceFile, TheWritebackOfALargeFileEndsBeforeItsHandleIsClosed) {
  struct Recording : MemoryFileStore {
    void StartWriteback(FileHandle file, std::uint64_t offset, std::uint64_t size) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::lock_guard<std::mutex> lock(mutex);
      log.push_back("writeback " + std::to_string(file) + " " + std::to_string(offset) + "+" +
                    std::to_string(size));
    }
    int SettleWriteback(FileHandle file) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Record("settle " + std::to_string(file));
      return 0;
    }
    int Sync(FileHandle file) override {
      Record("sync " + std::to_string(file));
      return MemoryFileStore::Sync(file);
    }
    int Close(FileHandle file) override {
      Record("close " + std::to_string(file));
      return MemoryFileStore::Close(file);
    }
    void Record(std::string text) {
      std::lock_guard<std::mutex> lock(mutex);
      log.push_back(std::move(text));
    }
    std::mutex mutex;
    std::vector<std::string> log;
  };
  const std::string piece(1 << 20, 'x');
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "abandoned");
    Recording files;
    files.directories.insert("/d");
    {
      ReplaceFile out(files, "/d/big");
      for (int i = 0; i < 40; ++i) ASSERT_TRUE(out.Append(piece).ok());
      if (commit) {
        EXPECT_TRUE(out.Commit().ok());
      }
    }
    ASSERT_FALSE(files.log.empty());
    const std::string& last = files.log.back();
    EXPECT_EQ(last.rfind("close ", 0), 0u) << last;
    std::size_t writebacks = 0;
    std::size_t settles = 0;
    std::uint64_t covered = 0;
    for (std::size_t i = 0; i + 1 < files.log.size(); ++i) {
      const std::string& entry = files.log[i];
      if (entry.rfind("settle ", 0) == 0) ++settles;
      if (entry.rfind("writeback ", 0) != 0) continue;
      ++writebacks;
      const std::size_t plus = entry.find('+');
      const std::size_t space = entry.rfind(' ', plus);
      EXPECT_EQ(std::stoull(entry.substr(space + 1, plus - space - 1)), covered)
          << "the requests follow one another";
      covered += std::stoull(entry.substr(plus + 1));
    }
    EXPECT_GE(writebacks, 1u);
    EXPECT_EQ(settles, writebacks) << "each request is waited for";
    EXPECT_LE(covered, 40u << 20);
    if (commit) {
      EXPECT_EQ(files.files.at("/d/big").size(), std::size_t{40} << 20);
    }
  }
}

// A write that fails while the disk takes a large file's bytes on the
// writeback's thread is told there alone (the system tells it once): the
// commit fails with it, and the old file stays.
TEST(ReplaceFile, AWriteFailureMetByTheWritebackFailsTheCommit) {
  struct FailingDisk : MemoryFileStore {
    int SettleWriteback(FileHandle) override { return EIO; }
  };
  FailingDisk files;
  files.directories.insert("/d");
  files.files["/d/big"] = "old";
  ReplaceFile out(files, "/d/big");
  const std::string piece(1 << 20, 'x');
  for (int i = 0; i < 40; ++i) out.Append(piece);
  const FileError error = out.Commit();
  EXPECT_TRUE(error.Is(EIO)) << error.English();
  EXPECT_EQ(files.files, (std::map<std::string, std::string>{{"/d/big", "old"}}));
}

}  // namespace
}  // namespace mirn
