// The --version answer both programs give, and the window program's --help.
#pragma once

#include <string>
#include <vector>

namespace mirn {

// True when `args` (the arguments after the program name) hold "--version"
// before a "--" that ends the options.
bool VersionRequested(const std::vector<std::string>& args);

// "<program> (Mirn) <version>\n", the version from the build.
std::string VersionText(const std::string& program);

// True when `args` hold "--help" or "-h" before a "--".
bool HelpRequested(const std::vector<std::string>& args);

// What `mirn --help` prints.
extern const char* const kMirnHelpText;

}  // namespace mirn
