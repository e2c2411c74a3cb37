#include "core/platform/lock_file.h"

#include <cerrno>

namespace mirn {
namespace {

bool SameInode(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

// Opens the lock file, making it when missing: 0, EACCES for a file this
// user may not read, or another error.
int OpenOrMake(LockCalls& calls, const std::string& name, FileHandle* file) {
  while (true) {
    int error = calls.Open(name, false, file);
    if (error != ENOENT) return error;
    error = calls.Open(name, true, file);
    if (error == EEXIST) continue;  // another program made it meanwhile
    if (error != 0) return error;
    // The umask may have taken the others' bits away.
    calls.MakeReadable(*file);
    return 0;
  }
}

}  // namespace

int TakeLockFile(LockCalls& calls, const std::string& name, int steps, FileHandle* lock) {
  bool removed_unreadable = false;
  FileStatus unreadable{};  // the unreadable file first met, while it stays
  bool unreadable_seen = false;
  for (int step = 0;; ++step) {
    FileHandle file = -1;
    int error = OpenOrMake(calls, name, &file);
    if (error == EACCES) {
      FileStatus now;
      const bool there = calls.NameStatus(name, &now) == 0;
      if (!there || !unreadable_seen || !SameInode(now, unreadable)) {
        unreadable_seen = there;
        if (there) unreadable = now;
      } else if (step >= steps && !removed_unreadable && now.kind == FileKind::kRegular) {
        // The same file all along the wait: its holder is gone.
        removed_unreadable = true;
        if (const int removal = calls.Remove(name); removal != 0 && removal != ENOENT) {
          return EACCES;
        }
        step = 0;
        unreadable_seen = false;
        continue;
      }
      if (step >= steps) return removed_unreadable ? EACCES : kLockHeld;
      calls.Pause();
      continue;
    }
    if (error != 0) return error;
    FileStatus held;
    error = calls.OpenStatus(file, &held);
    if (error == 0 && held.kind != FileKind::kRegular) error = kNotRegularFile;
    if (error == 0) error = calls.TryLock(file);
    if (error == 0) {
      // The holder before may have removed the file while this waited: a
      // lock of a file no longer at the name locks nothing.
      FileStatus now;
      if (calls.NameStatus(name, &now) == 0 && SameInode(now, held)) {
        *lock = file;
        return 0;
      }
      error = EWOULDBLOCK;
    }
    calls.Close(file);
    if (error != EWOULDBLOCK) return error;
    if (step >= steps) return kLockHeld;
    calls.Pause();
  }
}

}  // namespace mirn
