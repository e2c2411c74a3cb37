#include "core/platform/file_store.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/platform/lock_file.h"
#include "core/platform/mapped_file.h"

namespace mirn {
namespace {

// Sockets count as pipes, devices as kOther. A symbolic link would be kOther too, which is why
// LinkStatus sets its kind itself.
FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return FileKind::kPipe;
  return FileKind::kOther;
}

// When the program started, taken as it starts.
const std::int64_t kProgramStart = static_cast<std::int64_t>(::time(nullptr));
// Standard input as the program was started with it, taken before anything
// is opened: once the shell closed it (<&-), any file opened later may take
// its number. -1 when it was closed.
const int kStandardInput = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
// Standard output and standard error likewise, for writing.
const int kStandardOutput = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
const int kStandardError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);

// One write, a closed pipe told as EPIPE rather than by the signal that would
// end the program: SIGPIPE is held back in this thread while it writes, and
// the one the write raised is taken away before it is let through again. A
// pipe whose reader goes while a write waits raises it with the part that
// was taken, so a short write is looked at too. A SIGPIPE comes to the
// thread that wrote, at once where it is not held back: none is pending
// beforehand unless it was held back already, and there it is left alone.
ssize_t WriteWithoutPipeSignal(int fd, const char* bytes, std::size_t size) {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t before;
  if (::pthread_sigmask(SIG_BLOCK, &pipe_signal, &before) != 0) return ::write(fd, bytes, size);
  const ssize_t n = ::write(fd, bytes, size);
  const int error = errno;
  sigset_t pending;
  if ((n < 0 ? error == EPIPE : static_cast<std::size_t>(n) < size) &&
      !sigismember(&before, SIGPIPE) && ::sigpending(&pending) == 0 &&
      sigismember(&pending, SIGPIPE)) {
    const struct timespec now {0, 0};
    while (::sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return n;
}

// How long Lock waits for another program, in pauses of 50 ms.
constexpr int kLockSteps = 100;
constexpr long kLockPauseNanoseconds = 50'000'000;

// What a sync that failed with `error` answers: a terminal or a pipe cannot
// be synced, and need not be.
int SyncRefusal(int error) { return error == EINVAL || error == EROFS ? 0 : error; }

// The mask keeps the permission, set-id and sticky bits and drops the file type, which `kind`
// already holds: 0100644 becomes 0644.
FileStatus StatusOf(const struct stat& st) {
  FileStatus status;
  status.kind = KindOf(st.st_mode);
  status.mode = static_cast<unsigned>(st.st_mode & 07777);
  status.size = static_cast<std::uint64_t>(st.st_size);
  status.device = static_cast<std::uint64_t>(st.st_dev);
  status.inode = static_cast<std::uint64_t>(st.st_ino);
  status.owner = static_cast<unsigned>(st.st_uid);
  return status;
}

// The system calls of taking a lock file (core/platform/lock_file.h).
class PosixLockCalls : public LockCalls {
 public:
  int Open(const std::string& name, bool create, FileHandle* file) override {
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
    const int fd = ::open(name.c_str(), flags, 0644);
    if (fd < 0) return errno;
    *file = fd;
    return 0;
  }
  int MakeReadable(FileHandle file) override { return ::fchmod(file, 0644) == 0 ? 0 : errno; }
  int OpenStatus(FileHandle file, FileStatus* status) override {
    struct stat st {};
    if (::fstat(file, &st) != 0) return errno;
    *status = StatusOf(st);
    return 0;
  }
  int NameStatus(const std::string& name, FileStatus* status) override {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return errno;
    *status = StatusOf(st);
    if (S_ISLNK(st.st_mode)) status->kind = FileKind::kLink;
    return 0;
  }
  int TryLock(FileHandle file) override {
    while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) return errno;
    }
    return 0;
  }
  int Remove(const std::string& name) override { return ::unlink(name.c_str()) == 0 ? 0 : errno; }
  void Close(FileHandle file) override { ::close(file); }
  void Pause() override {
    const struct timespec pause {0, kLockPauseNanoseconds};
    ::nanosleep(&pause, nullptr);
  }
};

class PosixFileStore : public FileStore {
 public:
  // Follows links, so it describes the file at the end of them; LinkStatus describes the link
  // itself.
  int Status(const std::string& name, FileStatus* status) override {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return errno;
    *status = StatusOf(st);
    return 0;
  }

  // Walks the chain one link at a time, because each link's owner has to pass MayFollowLink before
  // its target is used. `target` is set only when the walk succeeds, and may name a file that does
  // not exist yet.
  int ResolveLinks(const std::string& name, std::string* target) override {
    std::string path = name;
    // As many links as the system follows itself before ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) break;  // a missing file (or a dangling link's target) is created
        return errno;
      }
      if (!S_ISLNK(st.st_mode)) break;
      const std::string dir = DirectoryOf(path);
      struct stat dir_st {};
      if (::stat(dir.c_str(), &dir_st) != 0) return errno;
      if (!MayFollowLink(st.st_uid, dir_st.st_uid, dir_st.st_mode & 07777, ::geteuid())) {
        return kUntrustedLink;
      }
      char link[PATH_MAX];
      const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
      if (n < 0) return errno;
      // readlink cuts a long text without saying so; a full buffer may hold only part of the
      // target.
      if (static_cast<std::size_t>(n) == sizeof link) return ENAMETOOLONG;
      std::string next(link, static_cast<std::size_t>(n));
      if (next.empty()) return ENOENT;
      // A relative target counts from the link's own folder: /srv/a pointing to b gives /srv/b.
      // The root is special so that /a gives /b and not //b.
      if (next.front() != '/') next = (dir == "/" ? dir : dir + "/") + next;
      path = std::move(next);
      // Links that form a circle end here. Leaving the loop by its condition instead would return
      // a path that may still be a link.
      if (hops == 39) return ELOOP;
    }
    *target = path;
    return 0;
  }

  int OpenForReading(const std::string& name, bool regular_only, FileHandle* file) override {
    if (name.empty()) return ENOENT;
    // Non-blocking first: opening a FIFO would otherwise wait for a writer.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      // Saved first, since close may overwrite errno.
      const int error = errno;
      ::close(fd);
      return error;
    }
    // Opening a directory read-only succeeds, so it is refused here even when `regular_only` is
    // false, rather than at the first read.
    if (S_ISDIR(st.st_mode) || (regular_only && !S_ISREG(st.st_mode))) {
      ::close(fd);
      return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    }
    if (regular_only) {
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    *file = fd;
    return 0;
  }

  // May give fewer bytes than asked for; success with `got` at 0 means the end of the file, for a
  // nonzero `size`.
  int ReadSome(FileHandle file, char* buffer, std::size_t size, std::size_t* got) override {
    const ssize_t n = ::read(file, buffer, size);
    if (n < 0) return errno;
    *got = static_cast<std::size_t>(n);
    return 0;
  }

  // Leaves the file's position alone, so it does not disturb ReadSome on the same handle. A pipe
  // has no offsets and fails with ESPIPE.
  int ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size,
             std::size_t* got) override {
    const ssize_t n = ::pread(file, buffer, size, static_cast<off_t>(offset));
    if (n < 0) return errno;
    *got = static_cast<std::size_t>(n);
    return 0;
  }

  // Hands out a duplicate, so closing it leaves the program's own stream open. The 3 is the lowest
  // number allowed, which keeps the copy off the standard streams. The answer is 0 even when
  // duplicating failed: the handle is then -1 and the failure shows when it is used.
  int OpenStream(int descriptor, FileHandle* file) override {
    const int from = descriptor == STDIN_FILENO ? kStandardInput : descriptor;
    // A closed stream's handle fails every read.
    *file = from < 0 ? -1 : ::fcntl(from, F_DUPFD_CLOEXEC, 3);
    return 0;
  }

  int OpenOutputStream(int descriptor, FileHandle* file) override {
    const int from = descriptor == STDIN_FILENO    ? kStandardInput
                     : descriptor == STDOUT_FILENO ? kStandardOutput
                     : descriptor == STDERR_FILENO ? kStandardError
                                                   : descriptor;
    if (from < 0) return EBADF;
    const int fd = ::fcntl(from, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return errno;
    *file = fd;
    return 0;
  }

  // The size is taken here, at the moment of mapping; growth of the file afterwards is not
  // covered.
  int MapForReading(FileHandle file, std::unique_ptr<MappedFile>* mapping) override {
    struct stat st {};
    if (::fstat(file, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return kNotRegularFile;
    return MappedFile::Map(file, static_cast<std::uint64_t>(st.st_size), mapping);
  }

  int CreateNew(const std::string& name, unsigned mode, FileHandle* file) override {
    // O_EXCL makes an existing name fail with EEXIST, a symbolic link included, so nothing is
    // overwritten. The umask may take bits away from `mode`; SetMode sets them exactly.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd < 0) return errno;
    *file = fd;
    return 0;
  }

  int OpenForWriting(const std::string& name, FileHandle* file) override {
    if (name.empty()) return ENOENT;
    // Non-blocking: a FIFO without a reader fails at once instead of waiting.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *file = fd;
    return 0;
  }

  int WriteSome(FileHandle file, const char* bytes, std::size_t size,
                std::size_t* written) override {
    const ssize_t n = WriteWithoutPipeSignal(file, bytes, size);
    if (n < 0) return errno;
    *written = static_cast<std::size_t>(n);
    return 0;
  }

  int SetMode(FileHandle file, unsigned mode) override {
    return ::fchmod(file, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
  }

  // Only starts the disk's work and reports nothing; SettleWriteback waits for it.
  void StartWriteback(FileHandle file, std::uint64_t offset, std::uint64_t size) override {
    ::sync_file_range(file, static_cast<off64_t>(offset), static_cast<off64_t>(size),
                      SYNC_FILE_RANGE_WRITE);
  }

  // Offset 0 with length 0 covers the whole file. The range call saves neither the file's size nor
  // the disk's cache, so fdatasync must still follow. EINVAL, ESPIPE and ENOSYS mean the range
  // call does not apply here, and fdatasync alone decides.
  int SettleWriteback(FileHandle file) override {
    // The bytes are waited for first, which no file system does while it
    // holds the file (some do in a sync): the sync that then empties the
    // disk's cache holds up the writes to the file as briefly as it can.
    if (::sync_file_range(file, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                              SYNC_FILE_RANGE_WAIT_AFTER) != 0 &&
        errno != EINVAL && errno != ESPIPE && errno != ENOSYS) {
      return errno;
    }
    return ::fdatasync(file) == 0 ? 0 : SyncRefusal(errno);
  }

  int Sync(FileHandle file) override { return ::fsync(file) == 0 ? 0 : SyncRefusal(errno); }

  // Not retried after EINTR: Linux has already freed the number, and a second close could hit a
  // file another thread just opened.
  int Close(FileHandle file) override {
    if (::close(file) == 0) return 0;
    return errno == EINTR ? 0 : errno;  // the descriptor is gone either way
  }

  // Replaces an existing `to` in one step, but only within one file system; across two it fails
  // with EXDEV.
  int Rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int Remove(const std::string& name) override {
    return ::unlink(name.c_str()) == 0 ? 0 : errno;
  }

  // Syncing a file does not save its name: a creation or rename is sure to outlast a crash only
  // once its directory is synced.
  int SyncDirectory(const std::string& directory) override {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    if (error == EINVAL) error = 0;  // a file system that cannot sync directories
    ::close(fd);
    return error;
  }

  int MakeDirectory(const std::string& name, unsigned mode) override {
    return ::mkdir(name.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
  }

  int MayCreateIn(const std::string& directory) override {
    if (directory.empty()) return ENOENT;
    // A new entry needs both write and search permission. AT_EACCESS asks for the effective user,
    // the one that creating the file would be judged by.
    return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
  }

  int ListDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries) override {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return errno;
    std::vector<DirectoryEntry> found;
    int error = 0;
    while (true) {
      // readdir returns null both at the end and on an error, and errno alone tells them apart. It
      // is cleared on each round because the fstatat below may have set it.
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) {
        error = errno;
        break;
      }
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      DirectoryEntry item{name, FileKind::kOther};
      struct stat st {};
      // Follows links, so an entry gets its target's kind; a dangling link stays kOther.
      if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0) item.kind = KindOf(st.st_mode);
      found.push_back(std::move(item));
    }
    ::closedir(dir);
    // A listing broken off by an error is dropped whole, and `entries` keeps what it had.
    if (error != 0) return error;
    *entries = std::move(found);
    return 0;
  }

  int LinkStatus(const std::string& name, FileStatus* status) override {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return errno;
    *status = StatusOf(st);
    if (S_ISLNK(st.st_mode)) status->kind = FileKind::kLink;
    return 0;
  }

  int ReadLink(const std::string& name, std::string* text) override {
    // A link as long as the buffer may have been cut: read again with more room.
    for (std::size_t room = 256;; room *= 2) {
      std::string link(room, '\0');
      const ssize_t n = ::readlink(name.c_str(), link.data(), link.size());
      if (n < 0) return errno;
      if (static_cast<std::size_t>(n) < room) {
        link.resize(static_cast<std::size_t>(n));
        *text = std::move(link);
        return 0;
      }
      // Stops the doubling at 1 MiB, so that the buffer cannot grow without end.
      if (room >= (std::size_t{1} << 20)) return ENAMETOOLONG;
    }
  }

  int ChangeMode(const std::string& name, unsigned mode) override {
    return ::chmod(name.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
  }

  int CurrentDirectory(std::string* directory) override {
    for (std::size_t room = PATH_MAX;; room *= 2) {
      std::string path(room, '\0');
      // getcwd ends the path with a NUL inside the buffer; the resize cuts off the padding behind
      // it. ERANGE means too little room and is the one error that leads to another round.
      if (::getcwd(path.data(), path.size()) != nullptr) {
        path.resize(path.find('\0'));
        *directory = std::move(path);
        return 0;
      }
      if (errno != ERANGE || room >= (std::size_t{1} << 20)) return errno;
    }
  }

  int ChangeDirectory(const std::string& directory) override {
    if (directory.empty()) return ENOENT;
    return ::chdir(directory.c_str()) == 0 ? 0 : errno;
  }

  int Lock(const std::string& name, FileHandle* lock) override {
    static PosixLockCalls calls;
    return TakeLockFile(calls, name, kLockSteps, lock);
  }

  // The name goes while the lock is still held. Closing first would let another program lock the
  // file and then lose its name to this unlink.
  void Unlock(const std::string& name, FileHandle lock) override {
    ::unlink(name.c_str());
    ::close(lock);
  }

  int LockHandle(FileHandle file) override {
    while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) return errno;
    }
    return 0;
  }

  int OwnershipOf(const std::string& name, Ownership* ownership) override {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return errno;
    ownership->user = st.st_uid;
    ownership->time = static_cast<std::int64_t>(st.st_mtime);
    ownership->link = S_ISLNK(st.st_mode);
    return 0;
  }

  // The same pair as OwnershipOf gives for a file, here the effective user and the program's
  // start, so that the two can be compared.
  Ownership Process() override { return {::geteuid(), kProgramStart}; }
};

}  // namespace

FileStore& SystemFileStore() {
  static PosixFileStore store;
  return store;
}

// A folder that neither group nor others can write passes any link. In a folder of root's with
// mode 01777, user 1000 may follow links of user 1000 or root, but not one of user 1001.
bool MayFollowLink(unsigned link_owner, unsigned directory_owner, unsigned directory_mode,
                   unsigned user) {
  const bool others_may_write = (directory_mode & 0022) != 0;
  return !others_may_write || link_owner == user || link_owner == 0 ||
         link_owner == directory_owner;
}

// Works on the text alone: "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// An empty string stands for failure; the reason is dropped.
std::string CurrentDirectoryName(FileStore& files) {
  std::string directory;
  return files.CurrentDirectory(&directory) == 0 ? directory : std::string();
}

// Makes each prefix in turn, parents first: "/a/b" tries "/a", then "/a/b". The search starts at 1
// to skip a leading slash. EEXIST is passed over so that existing parents do not stop it; after
// another error, the directories already made stay.
int MakeDirectories(FileStore& files, const std::string& dir, unsigned mode) {
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string prefix = dir.substr(0, slash);
    const int error = files.MakeDirectory(prefix, mode);
    if (error != 0 && error != EEXIST) return error;
    if (slash == std::string::npos) return 0;
  }
}

}  // namespace mirn
