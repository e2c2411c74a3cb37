// mirn-convert: a conversion without windows, through the same writer as the
// confirm button of the field assignment window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/file_store.h"

namespace mirn {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // an error was reported; the file is still written
inline constexpr int kExitUsage = 2;

// `args` are the arguments after the program name.
int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The same with every file call going through `files` (the tests fail them).
int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      FileStore& files);

}  // namespace mirn
