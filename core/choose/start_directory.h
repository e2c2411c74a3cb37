// The directory the program works in from its start. A program kept in a
// folder of its own (as on Windows) works in that folder, where its settings
// file lives; an installed program sits in a system directory the user cannot
// write, so it stays in the directory it was started in, where the file
// chooser then opens.
#pragma once

#include <string>

#include "core/platform/file_store.h"

namespace mirn {

// `app_dir` when this process may create files there and it is not the
// install directory of programs (the rule the settings file's place
// follows, core/ini_file_name.h: root may write to /usr/bin, and still an
// installed program never works there), otherwise `started_in`.
std::string StartDirectory(const std::string& app_dir, const std::string& started_in,
                           FileStore& files = SystemFileStore());

}  // namespace mirn
