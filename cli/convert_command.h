// mirn-convert: a conversion without windows, through the same writer as the
// confirm button of the field assignment window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/platform/file_store.h"

namespace mirn {

// Exit statuses.
inline constexpr int kExitOk = 0;          // written, nothing reported
inline constexpr int kExitWarnings = 1;    // written, with values left empty or 〓 reported
inline constexpr int kExitNotWritten = 2;  // nothing written; an old destination is untouched
inline constexpr int kExitUsage = kExitNotWritten;  // a wrong command line

// `args` are the arguments after the program name.
int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The same with every file call going through `files` (the tests fail them).
int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      FileStore& files);

}  // namespace mirn
