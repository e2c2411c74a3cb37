/*
 * Tests a file name against a wildcard pattern byte by byte, ignoring case for ASCII letters only;
 * a pattern ending in ".*" gets a second try without that ending.
 */
#include "core/file_pattern.h"

#include <cstddef>

namespace mirn {
namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Wildcard match with backtracking to the last "*": linear in practice,
// never exponential.
bool Glob(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Let the last star take one more byte and retry after it: "abbd" against "*bd" fails at the
      // second b, then matches from there.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesFilePattern(std::string_view name, std::string_view pattern) {
  if (Glob(name, pattern)) return true;
  // So "*.*" also matches "README": the retry uses "*".
  if (pattern.ends_with(".*") && name.find('.') == std::string_view::npos) {
    return Glob(name, pattern.substr(0, pattern.size() - 2));
  }
  return false;
}

}  // namespace mirn
