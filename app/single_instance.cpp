#include "app/single_instance.h"

#include <QDir>
#include <QStandardPaths>

namespace mirn {

InstanceLock::InstanceLock(const QString& path) : lock_(std::make_unique<QLockFile>(path)) {
  // A lock whose process is gone is stale at once: a crash never blocks a start.
  lock_->setStaleLockTime(0);
}

QString InstanceLock::DefaultPath() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir + "/mirn.lock";
}

bool InstanceLock::TryAcquire() {
  if (!held_) held_ = lock_->tryLock(0);
  return held_;
}

bool CheckSingleInstance(InstanceLock& lock, Desktop& desktop) {
  if (lock.TryAcquire()) return true;
  desktop.ShowMessage(kSecondInstanceMessage, MessageIcon::kExclamation, MessageButtons::kOk);
  return false;
}

}  // namespace mirn
