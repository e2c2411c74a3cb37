#include "core/platform/installed_program.h"

#include <filesystem>
#include <system_error>

#include "core/platform/build_info.h"

namespace mirn {

bool IsInstalledProgramDir(const std::string& program_dir) {
  if (program_dir.empty()) return false;
  if (program_dir == kInstalledBinDir) return true;
  std::error_code error;
  return std::filesystem::equivalent(program_dir, kInstalledBinDir, error) && !error;
}

}  // namespace mirn
