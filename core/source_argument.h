// `mirn FILE`: the source named on the command line (the desktop file's
// "open with" passes one), to convert as a dropped file is.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mirn {

// The first argument after the program name that is not an option (after
// "--" every argument is a name), made absolute against `current_dir` so
// that it still names the file once the program has made its own directory
// the current one. Nothing when no file is named.
std::optional<std::string> SourceArgument(const std::vector<std::string>& args,
                                          const std::string& current_dir);

}  // namespace mirn
