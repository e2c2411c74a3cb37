// Taking the advisory lock of a lock file (the settings file's
// "Mirn.ini.lock"): the steps of FileStore::Lock of the real file system,
// over the system calls they make, so that a test can answer each call as a
// FIFO, a link or another user's file would.
//
// The file is opened for reading (a lock taken on a descriptor opened for
// reading is a whole lock), never through a symbolic link and never waiting
// (a FIFO opens at once and is refused as no regular file). A new lock file
// is made readable by everyone (0644, whatever the umask), so that whoever
// may write the settings file may also take its lock. Its holder removes it
// when done; one that another user made unreadable (an older program, a
// umask of 077) and that is still there after the whole wait was left by a
// program that was killed: it is removed once and made anew.
#pragma once

#include <string>

#include "core/platform/file_store.h"

namespace mirn {

// The calls, one system call each.
class LockCalls {
 public:
  virtual ~LockCalls() = default;
  // open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC), with
  // O_CREAT | O_EXCL (mode 0644) when `create`.
  virtual int Open(const std::string& name, bool create, FileHandle* file) = 0;
  // fchmod(file, 0644).
  virtual int MakeReadable(FileHandle file) = 0;
  // fstat of the open file.
  virtual int OpenStatus(FileHandle file, FileStatus* status) = 0;
  // lstat of the name.
  virtual int NameStatus(const std::string& name, FileStatus* status) = 0;
  // flock(file, LOCK_EX | LOCK_NB): 0, or EWOULDBLOCK while another holds it.
  virtual int TryLock(FileHandle file) = 0;
  virtual int Remove(const std::string& name) = 0;
  virtual void Close(FileHandle file) = 0;
  // One step of the wait for another program.
  virtual void Pause() = 0;
};

// Takes the lock of `name`, waiting `steps` pauses at most for another
// program that holds it: 0 with *lock the open file, kLockHeld when another
// still holds it, kNotRegularFile for a FIFO or a device, ELOOP for a link,
// or the error of a call.
int TakeLockFile(LockCalls& calls, const std::string& name, int steps, FileHandle* lock);

}  // namespace mirn
