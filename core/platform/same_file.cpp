#include "core/platform/same_file.h"

#include <filesystem>
#include <system_error>

namespace mirn {
namespace {

std::string ResolvedPath(FileStore& files, const std::string& name) {
  std::string target;
  if (files.ResolveLinks(name, &target) != 0) target = name;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(target, error);
  return (error ? std::filesystem::path(target) : absolute).lexically_normal().string();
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
