/*
 * One left-to-right scan, decided by the first "--" or "--version" it meets, and the line that
 * answers it.
 */
#include "core/version_text.h"

#include "core/build_info.h"

namespace mirn {

bool VersionRequested(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--version") return true;
  }
  return false;
}

std::string VersionText(const std::string& program) {
  return program + " (Mirn) " + kMirnVersion + "\n";
}

}  // namespace mirn
