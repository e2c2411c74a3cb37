// A folder of the user's own that no one else may write: where the program
// keeps what only this user's runs read and write (the single-instance lock,
// the state file), so that another user can neither plant a link there nor
// read or replace what is kept.
#pragma once

#include <string>

#include "core/platform/file_store.h"

namespace mirn {

enum class PrivateDirState {
  kUsable,        // a directory of the user's own (closed to others, once made)
  kMissing,       // nothing at the name (CheckPrivateDirectory only)
  kNotDirectory,  // a symbolic link, a file, ... in its place: never followed
  kOtherUsers,    // another user's directory: never written into
  kFailed,        // a call failed: `error`
};

struct PrivateDir {
  PrivateDirState state = PrivateDirState::kUsable;
  int error = 0;  // of the call that failed
  bool usable() const { return state == PrivateDirState::kUsable; }
  // The state as a FileStore result: 0, ENOENT, ENOTDIR, kNotOwnFolder or
  // the error.
  int StoreResult() const;
};

// What `dir` is as it stands (a symbolic link is not followed) for `user`.
PrivateDir CheckPrivateDirectory(FileStore& files, const std::string& dir, unsigned user);

// Makes `dir` (mode 0700) when missing and checks it as above; one of the
// user's own that others may reach is closed to them (0700). Nothing is
// written into a folder that is refused.
PrivateDir MakePrivateDirectory(FileStore& files, const std::string& dir, unsigned user);

}  // namespace mirn
