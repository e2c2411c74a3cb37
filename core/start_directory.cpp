#include "core/start_directory.h"

#include <unistd.h>

namespace mirn {

bool IsWritableDirectory(const std::string& directory) {
  return !directory.empty() && ::access(directory.c_str(), W_OK | X_OK) == 0;
}

std::string StartDirectory(const std::string& app_dir, const std::string& started_in,
                           const std::function<bool(const std::string&)>& writable,
                           const std::function<bool(const std::string&)>& installed) {
  return !installed(app_dir) && writable(app_dir) ? app_dir : started_in;
}

}  // namespace mirn
