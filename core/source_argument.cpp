/*
 * Scans the arguments once from left to right and stops at the first file name.
 */
#include "core/source_argument.h"

#include "core/recent_sources.h"

namespace mirn {

std::optional<std::string> SourceArgument(const std::vector<std::string>& args,
                                          const std::string& current_dir) {
  bool names_only = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!names_only && arg == "--") {
      names_only = true;
      continue;
    }
    // An empty argument is skipped even after "--"; a lone "-" counts as an option before it.
    if (arg.empty() || (!names_only && arg[0] == '-')) continue;
    return AbsoluteSourceName(arg, current_dir);
  }
  return std::nullopt;
}

}  // namespace mirn
