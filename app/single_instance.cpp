/*
 * Turns a QLockFile into the decision whether the program may start. Constructing an InstanceLock
 * only settles the path, or records why there is none; Acquire does the locking and remembers
 * success. CheckSingleInstance reports the other outcomes, and only a lock held elsewhere stops
 * the start.
 */
#include "app/single_instance.h"

#include <QDir>
#include <QFileInfo>

#include "core/platform/instance_lock_dir.h"
#include "widgets/cp932_text.h"

namespace mirn {

InstanceLock::InstanceLock() {
  const LockDirChoice choice = ChooseInstanceLockDir(LockDirEnvironmentOfProcess());
  if (!choice.problem.empty()) {
    problem_ = choice.problem;
    if (!choice.dir.empty()) problem_ += "\n" + FromFileName(choice.dir).toStdString();
    return;
  }
  path_ = FromFileName(choice.dir) + "/mirn.lock";
  lock_ = std::make_unique<QLockFile>(path_);
  // A lock whose process is gone is stale at once: a crash never blocks a start.
  lock_->setStaleLockTime(0);
}

InstanceLock::InstanceLock(const QString& path)
    : lock_(std::make_unique<QLockFile>(path)), path_(path) {
  // Zero turns off expiry by age, so a long-running holder keeps its lock.
  lock_->setStaleLockTime(0);
}

LockState InstanceLock::Acquire() {
  // StartMirn can come here three times in one start; a lock already held must not be tried again.
  if (held_) return LockState::kHeld;
  // Without a directory there is no lock object, and the constructor has already set problem_.
  if (!lock_) return LockState::kUnusable;
  held_ = lock_->tryLock(0);
  if (held_) return LockState::kHeld;
  switch (lock_->error()) {
    case QLockFile::LockFailedError:
      return LockState::kOtherInstance;
    case QLockFile::PermissionError:
      problem_ = "ロックファイルを作る権限がありません。";
      break;
    default:
      problem_ = QFileInfo(path_).dir().exists() ? "ロックファイルを作れません。"
                                                   : "ロックファイルのディレクトリがありません。";
      break;
  }
  // Each case above assigns problem_ afresh, so repeated failures do not pile up paths.
  problem_ += "\n" + path_.toStdString();
  return LockState::kUnusable;
}

bool CheckSingleInstance(InstanceLock& lock, Desktop& desktop) {
  switch (lock.Acquire()) {
    case LockState::kHeld:
      return true;
    case LockState::kOtherInstance:
      desktop.ShowMessage(kSecondInstanceMessage, MessageIcon::kExclamation, MessageButtons::kOk);
      return false;
    case LockState::kUnusable:
      desktop.ShowMessage(std::string(kLockUnusableMessage) + "\n" + lock.problem(),
                          MessageIcon::kExclamation, MessageButtons::kOk);
      return true;
  }
  return true;
}

}  // namespace mirn
