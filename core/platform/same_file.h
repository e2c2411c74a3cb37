// Whether two names reach one file: the destination named as the source
// itself, through a symbolic link, a second hard link or another spelling of
// its path.
#pragma once

#include <string>

#include "core/platform/file_store.h"

namespace mirn {

// True when `a` and `b` are one file: both exist with the same device and
// inode, or their paths come to the same one once links are followed and
// "." and ".." are taken out (relative paths taken from the current
// directory).
bool IsSameFile(FileStore& files, const std::string& a, const std::string& b);

}  // namespace mirn
