// Where the program lies, and whether it runs as installed for the whole
// system. An installed program keeps no files of its own beside itself, even
// when its directory could be written (run by root, say): its settings
// belong to the user.
#pragma once

#include <string>

#include "core/platform/file_store.h"

namespace mirn {

// The directory of the running program, as the system names it (links
// followed), in the file system's bytes; "" when the system does not tell.
std::string ProgramDirectory(FileStore& files = SystemFileStore());

// True when `program_dir` is the build's install directory of programs
// (kInstalledBinDir), also when one of them is reached through a symbolic
// link (/bin on a system whose /bin leads to /usr/bin). A directory whose
// status cannot be learnt is not that one.
bool IsInstalledProgramDir(const std::string& program_dir, FileStore& files = SystemFileStore());

}  // namespace mirn
