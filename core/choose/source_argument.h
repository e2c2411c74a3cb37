// `mirn FILE`: the source named on the command line (the desktop file's
// "open with" passes one), to convert as a dropped file is.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mirn {

// The arguments after the program name that are not options (after "--"
// every argument is a name), in order, each made absolute against
// `current_dir` so that it still names the file once the program has made
// its own directory the current one.
std::vector<std::string> SourceArguments(const std::vector<std::string>& args,
                                         const std::string& current_dir);

}  // namespace mirn
