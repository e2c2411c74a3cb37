/*
 * Chooses the working directory at start.
 */
#include "core/choose/start_directory.h"

#include "core/platform/installed_program.h"

namespace mirn {

std::string StartDirectory(const std::string& app_dir, const std::string& started_in,
                           FileStore& files) {
  // The empty test comes first, so the file store is not asked about a missing path; MayCreateIn
  // reports permission as 0.
  const bool usable = !app_dir.empty() && !IsInstalledProgramDir(app_dir, files) &&
                      files.MayCreateIn(app_dir) == 0;
  return usable ? app_dir : started_in;
}

}  // namespace mirn
