/*
 * Chooses between the program's own directory and the one it was started in.
 */
#include "core/start_directory.h"

namespace mirn {

std::string StartDirectory(const std::string& app_dir, const std::string& started_in,
                           FileStore& files,
                           const std::function<bool(const std::string&)>& installed) {
  // An empty app_dir is settled first, so neither later check is given an empty path.
  return !app_dir.empty() && !installed(app_dir) && files.MayCreateIn(app_dir) == 0 ? app_dir
                                                                                    : started_in;
}

}  // namespace mirn
