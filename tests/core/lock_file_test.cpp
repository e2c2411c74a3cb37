#include "core/platform/lock_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>

#include "core/settings/settings_file.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
namespace fs = std::filesystem;

// A FIFO at the lock's name is refused at once: no save waits on it for
// ever. (A run that hangs is ended by opening the FIFO's other end.)
TEST(LockFile, AFifoIsRefusedWithoutWaiting) {
  ScratchDir dir;
  const std::string name = dir.File("Mirn.ini.lock");
  ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
  auto lock = std::async(std::launch::async, [&name] {
    FileHandle handle = -1;
    return SystemFileStore().Lock(name, &handle);
  });
  if (lock.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
    ADD_FAILURE() << "the lock waits on the FIFO";
    const int writer = ::open(name.c_str(), O_WRONLY);
    lock.wait();
    ::close(writer);
    return;
  }
  EXPECT_EQ(lock.get(), kNotRegularFile);
  // And the settings save that would take it fails with that error.
  const FileError error = UpdateSettingsFile(
      SystemFileStore(), dir.File("Mirn.ini"),
      [](const std::optional<std::string>&, std::optional<std::string>* bytes) {
        *bytes = "[Mirn]\r\n";
        return FileError();
      });
  EXPECT_EQ(error.code, FileErrorCode::kNotRegularFile);
  EXPECT_EQ(error.file, name) << "the message names the lock file";
  EXPECT_FALSE(fs::exists(dir.File("Mirn.ini")));
}

// A link at the name is never followed: the file it names stays as it was.
TEST(LockFile, ALinkIsNotFollowed) {
  ScratchDir dir;
  const std::string target = dir.Write("notes.txt", "mine");
  const std::string name = dir.File("Mirn.ini.lock");
  ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
  FileHandle handle = -1;
  EXPECT_EQ(SystemFileStore().Lock(name, &handle), ELOOP);
  EXPECT_EQ(ReadBytes(target), "mine");
  EXPECT_TRUE(fs::is_symlink(name));
}

// A new lock file can be read by every user, whatever the umask: whoever
// may write the settings file may take its lock.
TEST(LockFile, ANewLockFileIsReadableByEveryone) {
  ScratchDir dir;
  const std::string name = dir.File("Mirn.ini.lock");
  const mode_t umask_before = ::umask(077);
  FileHandle handle = -1;
  const int error = SystemFileStore().Lock(name, &handle);
  ::umask(umask_before);
  ASSERT_EQ(error, 0);
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  SystemFileStore().Unlock(name, handle);
  EXPECT_FALSE(fs::exists(name));
}

// Another user's lock file of mode 600 left in a shared folder (by a killed
// program, made before lock files were readable): the save of an ordinary
// user waits for it as for a lock held, then takes it as left behind,
// removes it and saves. Run as another user in a child process.
TEST(LockFile, AnotherUsersUnreadableLockLeftBehindIsReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ScratchDir dir;
  fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
  fs::create_directory(dir.path() / "shared");
  fs::permissions(dir.path() / "shared", fs::perms::all);
  const std::string ini = dir.File("shared/Mirn.ini");
  const std::string lock = SettingsLockName(ini);
  ASSERT_EQ(::close(::open(lock.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    const FileError error = UpdateSettingsFile(
        SystemFileStore(), ini,
        [](const std::optional<std::string>&, std::optional<std::string>* bytes) {
          *bytes = "[Mirn]\r\ntitles=00\r\n";
          return FileError();
        });
    ::_exit(error.ok() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes(ini), "[Mirn]\r\ntitles=00\r\n");
  EXPECT_FALSE(fs::exists(lock)) << "the new lock went with the save";
}

// The calls of a lock file of the tests' making: `unreadable` stands for
// another user's file of mode 600 for so many opens, then its holder
// removes it (or never, with -1); `held_polls` for a lock another program
// holds for so many tries.
class FakeLockCalls : public LockCalls {
 public:
  bool exists = false;
  bool fifo = false;
  int unreadable = 0;
  int held_polls = 0;
  int remove_error = 0;
  int removes = 0;
  int made_readable = 0;
  int pauses = 0;
  std::uint64_t inode = 1;

  int Open(const std::string&, bool create, FileHandle* file) override {
    if (exists && unreadable != 0) {
      if (unreadable > 0 && --unreadable == 0) exists = false;  // its holder is done
      return EACCES;
    }
    if (create) {
      if (exists) return EEXIST;
      exists = true;
      ++inode;
    } else if (!exists) {
      return ENOENT;
    }
    *file = 7;
    return 0;
  }
  int MakeReadable(FileHandle) override {
    ++made_readable;
    return 0;
  }
  int OpenStatus(FileHandle, FileStatus* status) override {
    status->kind = fifo ? FileKind::kPipe : FileKind::kRegular;
    status->inode = inode;
    return 0;
  }
  int NameStatus(const std::string&, FileStatus* status) override {
    if (!exists) return ENOENT;
    status->kind = fifo ? FileKind::kPipe : FileKind::kRegular;
    status->inode = inode;
    return 0;
  }
  int TryLock(FileHandle) override {
    if (held_polls == 0) return 0;
    if (held_polls > 0) --held_polls;
    return EWOULDBLOCK;
  }
  int Remove(const std::string&) override {
    ++removes;
    if (remove_error != 0) return remove_error;
    exists = false;
    unreadable = 0;
    return 0;
  }
  void Close(FileHandle) override {}
  void Pause() override { ++pauses; }
};

TEST(LockFile, AnUnreadableLockFileIsWaitedForThenReplacedOnce) {
  constexpr int kSteps = 10;
  struct Case {
    const char* what;
    int unreadable;     // opens it stays unreadable; -1 for ever
    int remove_error;
    int expected;
    int removes;
  };
  const Case cases[] = {
      {"its holder finishes within the wait", 4, 0, 0, 0},
      {"left behind: replaced", -1, 0, 0, 1},
      {"left behind where it cannot be removed", -1, EPERM, EACCES, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLockCalls calls;
    calls.exists = true;
    calls.unreadable = c.unreadable;
    calls.remove_error = c.remove_error;
    FileHandle lock = -1;
    EXPECT_EQ(TakeLockFile(calls, "/shared/Mirn.ini.lock", kSteps, &lock), c.expected);
    EXPECT_EQ(calls.removes, c.removes);
    EXPECT_LE(calls.pauses, 2 * kSteps + 2) << "the wait is bounded";
    if (c.expected == 0) {
      EXPECT_EQ(lock, 7);
      EXPECT_EQ(calls.made_readable, 1) << "the new file is made readable";
    }
  }
}

// A readable lock another program holds is never removed: after the wait
// it is still held (kLockHeld); a FIFO is refused at the first try.
TEST(LockFile, AHeldLockIsWaitedForAndNeverRemoved) {
  FakeLockCalls held;
  held.exists = true;
  held.held_polls = -1;
  FileHandle lock = -1;
  EXPECT_EQ(TakeLockFile(held, "/d/Mirn.ini.lock", 5, &lock), kLockHeld);
  EXPECT_EQ(held.removes, 0);
  EXPECT_EQ(held.pauses, 5);

  FakeLockCalls soon;
  soon.exists = true;
  soon.held_polls = 3;
  EXPECT_EQ(TakeLockFile(soon, "/d/Mirn.ini.lock", 5, &lock), 0);
  EXPECT_EQ(soon.made_readable, 0) << "an existing file is left as it is";

  FakeLockCalls fifo;
  fifo.exists = true;
  fifo.fifo = true;
  EXPECT_EQ(TakeLockFile(fifo, "/d/Mirn.ini.lock", 5, &lock), kNotRegularFile);
  EXPECT_EQ(fifo.pauses, 0);
}

}  // namespace
}  // namespace mirn
