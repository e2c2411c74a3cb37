// Only one instance of the program runs at a time. The running instance holds
// a lock file in the user's runtime directory; a holder that crashed or was
// killed leaves a stale lock, which the next start takes over.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

#include "core/desktop.h"

namespace mirn {

inline constexpr const char* kSecondInstanceMessage = "二重に起動されました。終了します。";

class InstanceLock {
 public:
  // `path` defaults to "mirn.lock" in the runtime directory.
  explicit InstanceLock(const QString& path = DefaultPath());

  // True when this process now holds the lock (or already did).
  bool TryAcquire();

  static QString DefaultPath();

 private:
  std::unique_ptr<QLockFile> lock_;
  bool held_ = false;
};

// The first step of the program's start: false (after the message, with its
// exclamation icon, OK and title "Mirn") when another instance runs.
bool CheckSingleInstance(InstanceLock& lock, Desktop& desktop);

}  // namespace mirn
