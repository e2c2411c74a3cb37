// The --version answer both programs give.
#pragma once

#include <string>
#include <vector>

namespace mirn {

// True when `args` (the arguments after the program name) hold "--version"
// before a "--" that ends the options.
bool VersionRequested(const std::vector<std::string>& args);

// "<program> (Mirn) <version>\n", the version from the build.
std::string VersionText(const std::string& program);

}  // namespace mirn
