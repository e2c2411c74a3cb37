// Japanese descriptions of the system's file errors, for the messages that
// report a failed write. An error without a description of ours still gives
// a Japanese sentence, with the system's own text in it.
#pragma once

#include <string>

namespace mirn {

std::string DescribeFileError(int errnum);

}  // namespace mirn
