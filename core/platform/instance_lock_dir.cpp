#include "core/platform/instance_lock_dir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "core/platform/file_error.h"

namespace mirn {
namespace {

constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsPrivateDirectory(const std::string& path, uid_t uid) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
         (st.st_mode & kOthersBits) == 0;
}

LockDirChoice Refused(const std::string& dir, const std::string& reason) {
  return {dir, reason};
}

}  // namespace

LockDirEnvironment LockDirEnvironmentOfProcess() {
  return {Getenv("XDG_RUNTIME_DIR"), Getenv("XDG_CACHE_HOME"), Getenv("HOME"), ::getuid()};
}

LockDirChoice ChooseInstanceLockDir(const LockDirEnvironment& env) {
  if (IsAbsolute(env.runtime_dir) && IsPrivateDirectory(env.runtime_dir, env.uid)) {
    return {env.runtime_dir, ""};
  }

  std::string cache = env.cache_home;
  if (!IsAbsolute(cache)) {
    if (!IsAbsolute(env.home)) {
      return Refused("", "ホームディレクトリが分かりません（HOME が設定されていません）。");
    }
    cache = env.home + "/.cache";
  }
  if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) {
    return Refused(cache, FileErrorOf(errno).Japanese());
  }

  const std::string dir = cache + "/mirn";
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return Refused(dir, FileErrorOf(errno).Japanese());
  }
  // lstat: a symbolic link planted in place of the directory is not followed.
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return Refused(dir, FileErrorOf(errno).Japanese());
  if (!S_ISDIR(st.st_mode)) return Refused(dir, "ディレクトリではありません。");
  if (st.st_uid != env.uid) return Refused(dir, "ほかのユーザーのディレクトリです。");
  if ((st.st_mode & kOthersBits) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return Refused(dir, FileErrorOf(errno).Japanese());
  }
  return {dir, ""};
}

}  // namespace mirn
