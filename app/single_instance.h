// Only one instance of the program runs at a time. The running instance holds
// a lock file in a directory of the user's own (see core/instance_lock_dir.h);
// a holder that crashed or was killed leaves a stale lock, which the next
// start takes over.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>
#include <string>

#include "core/platform/desktop.h"

namespace mirn {

inline constexpr const char* kSecondInstanceMessage = "二重に起動されました。終了します。";

// The first line of the message shown when the lock cannot be used at all;
// the reason and the lock's path follow on lines of their own.
inline constexpr const char* kLockUnusableMessage =
    "二重起動を確かめるロックファイルが使えません。このまま起動します。";

enum class LockState {
  kHeld,           // this process holds the lock
  kOtherInstance,  // another running instance holds it
  kUnusable,       // no lock could be taken: see problem()
};

class InstanceLock {
 public:
  // "mirn.lock" in the directory ChooseInstanceLockDir gives for this process.
  InstanceLock();
  explicit InstanceLock(const QString& path);

  LockState Acquire();
  // True when this process now holds the lock (or already did).
  bool TryAcquire() { return Acquire() == LockState::kHeld; }

  // Why the lock is unusable, in Japanese, with the path concerned (UTF-8).
  const std::string& problem() const { return problem_; }
  // The lock file's path; empty when there is no place for one.
  const QString& path() const { return path_; }

 private:
  std::unique_ptr<QLockFile> lock_;
  QString path_;
  std::string problem_;
  bool held_ = false;
};

// The first step of the program's start. False (after the message, with its
// exclamation icon, OK and title "Mirn") when another instance runs. A lock
// that cannot be used for any other reason is reported as what it is, and the
// start goes on.
bool CheckSingleInstance(InstanceLock& lock, Desktop& desktop);

}  // namespace mirn
