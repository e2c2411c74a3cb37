// The number forms used in the program's texts:
//   "00"    two digits with a leading zero (7 -> "07")
//   "@@"    right-aligned in two positions (7 -> " 7")
//   "@@@@"  right-aligned in four positions (7 -> "   7")
//   "#,#"   the rounded number with its digits grouped by threes
// A number with more digits than positions is written in full.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirn {

std::string FormatTwoDigits(std::int64_t n);        // "00"
std::string FormatRightAligned(std::int64_t n, int width);  // "@@", "@@@@"
inline std::string FormatAt2(std::int64_t n) { return FormatRightAligned(n, 2); }
inline std::string FormatAt4(std::int64_t n) { return FormatRightAligned(n, 4); }

// "#,#": rounds half away from zero; a value that rounds to 0 gives "" (the
// form writes no digit at all then).
std::string FormatGrouped(double value);

// The numeric value of a short text the way the item texts and the settings
// values read numbers back: leading blanks skipped, then decimal digits as far
// as they go; no digit gives 0.
int ParseLeadingNumber(std::string_view text);

}  // namespace mirn
