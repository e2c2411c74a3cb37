// Where the single-instance lock file lives: a place of this user's own,
// never a directory other users can write, so that nobody else's lock (or a
// file planted there) can stop the program from starting.
#pragma once

#include <string>
#include <sys/types.h>

#include "core/platform/file_store.h"

namespace mirn {

// The environment the choice depends on (empty strings for unset variables).
struct LockDirEnvironment {
  std::string runtime_dir;  // XDG_RUNTIME_DIR
  std::string cache_home;   // XDG_CACHE_HOME
  std::string home;         // HOME
  uid_t uid = 0;            // the user the directory must belong to
};

LockDirEnvironment LockDirEnvironmentOfProcess();

// `dir` is usable when `problem` is empty; otherwise `problem` says in
// Japanese why no directory could be used and `dir` names the one tried.
struct LockDirChoice {
  std::string dir;
  std::string problem;
};

// XDG_RUNTIME_DIR when it is an absolute path to a directory owned by the
// user and closed to everyone else; otherwise "mirn" in the user's cache
// directory (XDG_CACHE_HOME, else ~/.cache), created with mode 0700 (the
// cache directory too when missing) and closed to others when it was not.
// A "mirn" that is not a directory of the user's own is refused, not used,
// and so is one `files` cannot make, tell or close (with the reason).
LockDirChoice ChooseInstanceLockDir(const LockDirEnvironment& env,
                                    FileStore& files = SystemFileStore());

}  // namespace mirn
