// Every file operation of the core, behind one interface, so that the tests
// can fail any single call and see what is left on disk. The program uses
// SystemFileStore(); the tests wrap it, or use an in-memory store.
//
// Each call returns 0, or the errno of the failure. The calls are the
// system's own, one each: loops (retrying an interrupted write, reading to
// the end) belong to the callers, so that a test can fail the third write of
// a file and nothing else.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/file_error.h"

namespace mirn {

class MappedFile;

// A file is reached through a handle the store hands out.
using FileHandle = int;

// other: a terminal or another device; a pipe: a FIFO or a socket, which
// waits for the program at its other end; a link: a symbolic link, seen only
// where links are not followed (LinkStatus).
enum class FileKind { kRegular, kDirectory, kOther, kPipe, kLink };

struct FileStatus {
  FileKind kind = FileKind::kOther;
  unsigned mode = 0;  // permission bits (07777)
  std::uint64_t size = 0;
  // Which file it is: two names with the same device and inode are one file.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  unsigned owner = 0;  // the user it belongs to
};

// A file that a caller wants regular and is not (a FIFO, a device, a
// directory): not an errno of the system, so it cannot be mistaken for one.
inline constexpr int kNotRegularFile = StoreCodeOf(FileErrorCode::kNotRegularFile);
// A symbolic link that another user may have planted: it lies in a directory
// that others can write, and neither the user, root nor the directory's owner
// owns it. Not followed, as the kernel's protected links are not.
inline constexpr int kUntrustedLink = StoreCodeOf(FileErrorCode::kUntrustedLink);
// Another program holds a lock, and still did after a wait.
inline constexpr int kLockHeld = StoreCodeOf(FileErrorCode::kLockHeld);
// Another user's folder where one of the user's own was wanted.
inline constexpr int kNotOwnFolder = StoreCodeOf(FileErrorCode::kNotOwnFolder);

struct DirectoryEntry {
  std::string name;
  FileKind kind = FileKind::kOther;  // of what a link points to; a broken link is kOther
};

struct Ownership {
  unsigned user = 0;
  std::int64_t time = 0;  // seconds since 1970
  bool link = false;      // the name is a symbolic link
};

class FileStore {
 public:
  virtual ~FileStore() = default;

  // What `name` is, following links. A missing file gives ENOENT.
  virtual int Status(const std::string& name, FileStatus* status) = 0;
  // The file a chain of symbolic links at `name` ends in: `name` itself when
  // it is no link (or is missing). A relative link is taken from the
  // directory of the link. A link that MayFollowLink refuses gives
  // kUntrustedLink.
  virtual int ResolveLinks(const std::string& name, std::string* target) = 0;

  // Opens `name` for reading. With `regular_only` anything but a regular file
  // is refused (kNotRegularFile) without waiting on it, as a FIFO would make
  // a plain open wait. A directory is always refused (EISDIR).
  virtual int OpenForReading(const std::string& name, bool regular_only, FileHandle* file) = 0;
  // One read of at most `size` bytes into `buffer`; *got is 0 at the end.
  virtual int ReadSome(FileHandle file, char* buffer, std::size_t size, std::size_t* got) = 0;
  // One read of at most `size` bytes at `offset`, leaving the position of
  // ReadSome as it was, so that several threads can read one file at once;
  // *got is 0 at the end. A handle that cannot be read at an offset (a pipe)
  // gives ESPIPE.
  virtual int ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size,
                     std::size_t* got) = 0;
  // A stream the program was started with, at `descriptor` (0: standard
  // input), as a handle of its own: read with ReadSome from where the stream
  // stands (ReadAt gives ESPIPE on a pipe, and would read a file from its
  // start), let go with Close, the stream itself left open. A stream that
  // was closed when the program started reads as EBADF: a source that cannot
  // be read to its end, like a file whose read fails.
  virtual int OpenStream(int descriptor, FileHandle* file) = 0;
  // The same stream for writing: a handle of its own, written with WriteSome
  // where the stream stands (a file opened for appending keeps what it
  // held, a file is never truncated), let go with Close, the stream itself
  // left open. A write into a pipe whose reader has gone fails with EPIPE,
  // it does not end the program. A stream that was closed when the program
  // started gives EBADF here, and nothing of the program's own, opened
  // since, is written in its place.
  virtual int OpenOutputStream(int descriptor, FileHandle* file) = 0;
  // Maps the open regular file `file`, as large as it is now and not empty,
  // for reading (see core/mapped_file.h); the mapping outlives the handle.
  // ENOSYS from a store that cannot, whose callers then read the file.
  virtual int MapForReading(FileHandle, std::unique_ptr<MappedFile>*) { return ENOSYS; }

  // Asks the system to start writing `size` bytes at `offset` of `file` to
  // the disk now, without waiting: a long write then leaves less for Sync to
  // wait on. Only a hint; a store that cannot does nothing.
  virtual void StartWriteback(FileHandle, std::uint64_t, std::uint64_t) {}
  // Waits until the bytes of `file` written so far are on the disk, out of
  // the disk's own cache too: done as a long write goes, it leaves Sync only
  // the last bytes to wait for, where the disk would otherwise take them all
  // at the end. A store that cannot does nothing. A failure is the file's:
  // the system tells a failed write once, here, and Sync may not tell it
  // again.
  virtual int SettleWriteback(FileHandle) { return 0; }

  // Creates `name` for writing; fails with EEXIST when anything is there,
  // a symbolic link included (never followed). `mode` before the umask.
  virtual int CreateNew(const std::string& name, unsigned mode, FileHandle* file) = 0;
  // Opens an existing `name` for writing without truncating it: for a
  // destination that is no regular file (a terminal, /dev/null, a stream).
  // Never waits: a FIFO without a reader gives ENXIO at once.
  virtual int OpenForWriting(const std::string& name, FileHandle* file) = 0;
  // One write of at most `size` bytes; *written may be less than asked.
  // An interrupted call gives EINTR.
  virtual int WriteSome(FileHandle file, const char* bytes, std::size_t size,
                        std::size_t* written) = 0;
  // Sets the permission bits, regardless of the umask.
  virtual int SetMode(FileHandle file, unsigned mode) = 0;
  // Flushes the file's bytes to the disk.
  virtual int Sync(FileHandle file) = 0;
  // Closes the handle; it is gone even when this fails.
  virtual int Close(FileHandle file) = 0;

  // Replaces `to` with `from` in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& name) = 0;
  // Flushes a directory's entries, so that a rename in it survives a crash.
  virtual int SyncDirectory(const std::string& directory) = 0;
  virtual int MakeDirectory(const std::string& name, unsigned mode) = 0;
  // Whether this process may create files in `directory`, as the system
  // judges it for the process's own rights: 0, or why not (EACCES, EROFS,
  // ENOENT, ...).
  virtual int MayCreateIn(const std::string& directory) = 0;
  // Every entry of `directory` but "." and "..", in the system's order.
  virtual int ListDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries) = 0;

  // What `name` itself is: a symbolic link is not followed but told
  // (kLink), so that a link planted in place of a directory is seen.
  virtual int LinkStatus(const std::string& name, FileStatus* status) = 0;
  // The text of the symbolic link `name`, as it was written (EINVAL when
  // `name` is no link).
  virtual int ReadLink(const std::string& name, std::string* text) = 0;
  // Sets the permission bits of `name`, following links, regardless of the umask.
  virtual int ChangeMode(const std::string& name, unsigned mode) = 0;
  // The process's current directory, from which relative names are taken.
  virtual int CurrentDirectory(std::string* directory) = 0;
  // Makes `directory` the process's current directory.
  virtual int ChangeDirectory(const std::string& directory) = 0;

  // Takes the advisory lock (flock) of the lock file `name`, created when
  // missing (readable by everyone), never through a symbolic link, never
  // waiting on a FIFO (kNotRegularFile), held until Unlock. Another
  // program that holds it is waited for a few seconds at most: kLockHeld
  // when it still holds it (core/platform/lock_file.h).
  virtual int Lock(const std::string& name, FileHandle* lock) = 0;
  // Removes the lock file and lets the lock go; a program waiting on the
  // removed file sees it gone and makes a new one.
  virtual void Unlock(const std::string& name, FileHandle lock) = 0;

  // Takes the advisory lock (flock) of the open file `file` without
  // waiting: 0, or EWOULDBLOCK while another open of the file holds it (a
  // run of the program still writing it). The lock goes with the handle. A
  // store that cannot lock answers 0.
  virtual int LockHandle(FileHandle) { return 0; }

  // Who owns `name` itself (a link is not followed) and when it was last
  // changed: a clean-up removes only files of the program's own making.
  virtual int OwnershipOf(const std::string& name, Ownership* ownership) = 0;
  // The user the program runs as, and when the program started.
  virtual Ownership Process() = 0;
};

// The real file system.
FileStore& SystemFileStore();

// Whether a symbolic link owned by `link_owner`, in a directory owned by
// `directory_owner` with the permission bits `directory_mode`, may be
// followed by `user`: always in a directory no one else can write; else
// only a link of the user's own, of root's or of the directory's owner.
bool MayFollowLink(unsigned link_owner, unsigned directory_owner, unsigned directory_mode,
                   unsigned user);

// The directory part of `path` ("." when it has none; "/" for a file in the root).
std::string DirectoryOf(const std::string& path);

// The process's current directory as `files` tells it; "" when it does not.
std::string CurrentDirectoryName(FileStore& files = SystemFileStore());

// Makes the absolute directory `dir` and its missing parents with `mode`;
// those that exist are left as they are. Returns 0 or the first error.
int MakeDirectories(FileStore& files, const std::string& dir, unsigned mode);

}  // namespace mirn
