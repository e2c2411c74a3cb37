// Whether the program runs as installed for the whole system. An installed
// program keeps no files of its own beside itself, even when its directory
// could be written (run by root, say): its settings belong to the user.
#pragma once

#include <string>

namespace mirn {

// True when `program_dir` is the build's install directory of programs
// (kInstalledBinDir), also when one of them is reached through a symbolic
// link (/bin on a system whose /bin leads to /usr/bin).
bool IsInstalledProgramDir(const std::string& program_dir);

}  // namespace mirn
