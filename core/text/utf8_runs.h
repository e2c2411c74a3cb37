// File names and messages built from them may be UTF-8 (a Linux name) or
// not (a CP932 name from old media). These functions tell the two apart by
// the bytes alone, so that the windows can show either legibly while the
// bytes themselves are kept for the open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirn {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// A piece of a text that is either well-formed UTF-8 or not.
struct TextRun {
  std::string bytes;
  bool utf8 = true;
};

// Splits `bytes` into alternating runs: the longest well-formed UTF-8 pieces
// and, between them, the bytes that are not (a CP932 name inside a UTF-8
// message). Joining the runs gives `bytes` back.
std::vector<TextRun> SplitUtf8Runs(std::string_view bytes);

}  // namespace mirn
