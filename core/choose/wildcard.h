// Matching file names against a wildcard pattern of the file list, the way
// Windows does: letters match without regard to case (a file DATA.CSV is
// listed under "*.csv"), "*" stands for any run of bytes, "?" for one byte,
// and a pattern ending in ".*" also takes a name without any "." ("*.*"
// lists every file). Only ASCII letters are folded; other bytes must be equal.
#pragma once

#include <string_view>

namespace mirn {

bool MatchesWildcard(std::string_view name, std::string_view pattern);

// The order of names in the lists: without regard to the case of ASCII
// letters, names that differ only in case in byte order.
bool FileNameLess(std::string_view a, std::string_view b);

}  // namespace mirn
