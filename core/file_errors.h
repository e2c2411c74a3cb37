// Japanese descriptions of the system's file errors, for the messages that
// report a failed write. An error without a description of ours falls back
// to the system's own text.
#pragma once

#include <string>

namespace mirn {

std::string DescribeFileError(int errnum);

}  // namespace mirn
