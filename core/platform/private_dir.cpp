/*
 * Checks or makes a directory for one user alone. Both ways look at the name itself through
 * LinkStatus, so a symbolic link counts as no directory. Making relies on the check: kind and
 * owner are judged before the mode is changed.
 */
#include "core/platform/private_dir.h"

#include <cerrno>

namespace mirn {
namespace {

constexpr unsigned kReachableByOthers = 077;

PrivateDir Failed(int error) { return {PrivateDirState::kFailed, error}; }

}  // namespace

int PrivateDir::StoreResult() const {
  switch (state) {
    case PrivateDirState::kUsable: return 0;
    case PrivateDirState::kMissing: return ENOENT;
    case PrivateDirState::kNotDirectory: return ENOTDIR;
    case PrivateDirState::kOtherUsers: return kNotOwnFolder;
    case PrivateDirState::kFailed: break;
  }
  return error;
}

// The mode is not judged: the user's own directory with 0755 is usable here.
PrivateDir CheckPrivateDirectory(FileStore& files, const std::string& dir, unsigned user) {
  FileStatus status;
  if (const int error = files.LinkStatus(dir, &status); error != 0) {
    return error == ENOENT ? PrivateDir{PrivateDirState::kMissing} : Failed(error);
  }
  if (status.kind != FileKind::kDirectory) return {PrivateDirState::kNotDirectory};
  if (status.owner != user) return {PrivateDirState::kOtherUsers};
  return {};
}

PrivateDir MakePrivateDirectory(FileStore& files, const std::string& dir, unsigned user) {
  // EEXIST passes, because the check below decides whether what is there will do.
  if (const int error = files.MakeDirectory(dir, 0700); error != 0 && error != EEXIST) {
    return Failed(error);
  }
  const PrivateDir found = CheckPrivateDirectory(files, dir, user);
  // Gone again since the call above, so it is told as a failure.
  if (found.state == PrivateDirState::kMissing) return Failed(ENOENT);
  if (!found.usable()) return found;
  FileStatus status;
  if (const int error = files.LinkStatus(dir, &status); error != 0) return Failed(error);
  // Meant for a directory that was there before: 0755 & 077 leaves 055, so it is set to 0700.
  if ((status.mode & kReachableByOthers) != 0) {
    if (const int error = files.ChangeMode(dir, 0700); error != 0) return Failed(error);
  }
  return {};
}

}  // namespace mirn
