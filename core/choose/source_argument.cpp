/*
 * Picks the file names out of the command line and makes each absolute, starting after the program
 * name.
 */
#include "core/choose/source_argument.h"

#include "core/settings/recent_sources.h"

namespace mirn {

std::vector<std::string> SourceArguments(const std::vector<std::string>& args,
                                         const std::string& current_dir) {
  std::vector<std::string> names;
  bool names_only = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the first "--" is a switch; a later one is taken as a name.
    if (!names_only && arg == "--") {
      names_only = true;
      continue;
    }
    if (arg.empty() || (!names_only && arg[0] == '-')) continue;
    names.push_back(AbsoluteSourceName(arg, current_dir));
  }
  return names;
}

}  // namespace mirn
