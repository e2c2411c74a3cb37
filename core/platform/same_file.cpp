#include "core/platform/same_file.h"

#include <filesystem>

namespace mirn {
namespace {

std::string ResolvedPath(FileStore& files, const std::string& name) {
  std::string target;
  if (files.ResolveLinks(name, &target) != 0) target = name;
  // A relative name is taken from the current directory; when the system
  // does not tell it, the names are compared as they are written.
  if (!target.empty() && target.front() != '/') {
    const std::string directory = CurrentDirectoryName(files);
    if (!directory.empty()) target = directory + (directory.ends_with('/') ? "" : "/") + target;
  }
  return std::filesystem::path(target).lexically_normal().string();
}

}  // namespace

bool IsSameFile(FileStore& files, const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  FileStatus status_a;
  FileStatus status_b;
  if (files.Status(a, &status_a) == 0 && files.Status(b, &status_b) == 0 &&
      status_a.device == status_b.device && status_a.inode == status_b.inode) {
    return true;
  }
  return ResolvedPath(files, a) == ResolvedPath(files, b);
}

}  // namespace mirn
