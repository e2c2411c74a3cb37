/*
 * Tries two places in turn. The runtime directory is used only as it stands, and one that fails
 * the check is passed over without a message. The fallback in the cache directory may be created
 * and closed to others through MakePrivateDirectory, and a failure there ends the choice with its
 * reason.
 */
#include "core/platform/instance_lock_dir.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "core/platform/file_error.h"
#include "core/platform/private_dir.h"

namespace mirn {
namespace {

constexpr unsigned kOthersBits = 077;

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// An unset variable comes back as null, which std::string cannot be built from, so it becomes "",
// the same as an empty one.
std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Status follows links, so a link to such a directory passes. Mode 0700 passes; 0750 does not, as
// 0750 & 077 leaves 050.
bool IsPrivateDirectory(FileStore& files, const std::string& path, uid_t uid) {
  FileStatus status;
  return files.Status(path, &status) == 0 && status.kind == FileKind::kDirectory &&
         status.owner == uid && (status.mode & kOthersBits) == 0;
}

LockDirChoice Refused(const std::string& dir, const std::string& reason) {
  return {dir, reason};
}

}  // namespace

LockDirEnvironment LockDirEnvironmentOfProcess() {
  return {Getenv("XDG_RUNTIME_DIR"), Getenv("XDG_CACHE_HOME"), Getenv("HOME"), ::getuid()};
}

LockDirChoice ChooseInstanceLockDir(const LockDirEnvironment& env, FileStore& files) {
  if (IsAbsolute(env.runtime_dir) && IsPrivateDirectory(files, env.runtime_dir, env.uid)) {
    return {env.runtime_dir, ""};
  }

  std::string cache = env.cache_home;
  // A relative value counts as unset, since it would lead elsewhere with each current directory.
  if (!IsAbsolute(cache)) {
    if (!IsAbsolute(env.home)) {
      return Refused("", "ホームディレクトリが分かりません（HOME が設定されていません）。");
    }
    cache = env.home + "/.cache";
  }
  // Makes one level only: if the parent is missing too, ENOENT is reported with the cache path.
  int error = files.MakeDirectory(cache, 0700);
  if (error != 0 && error != EEXIST) return Refused(cache, FileErrorOf(error).Japanese());

  const std::string dir = cache + "/mirn";
  // A symbolic link planted in place of the directory is told, not followed.
  const PrivateDir made = MakePrivateDirectory(files, dir, env.uid);
  switch (made.state) {
    case PrivateDirState::kUsable: break;
    case PrivateDirState::kNotDirectory: return Refused(dir, "ディレクトリではありません。");
    case PrivateDirState::kOtherUsers: return Refused(dir, "ほかのユーザーのディレクトリです。");
    case PrivateDirState::kMissing:
    case PrivateDirState::kFailed: return Refused(dir, FileErrorOf(made.error).Japanese());
  }
  return {dir, ""};
}

}  // namespace mirn
