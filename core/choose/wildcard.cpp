/*
 * Matches and orders file names for the chooser's lists, with FoldAscii making both blind to ASCII
 * case. MatchesWildcard tries the whole pattern in Glob first and adds the rule for names without
 * a dot only when that fails.
 */
#include "core/choose/wildcard.h"

#include <algorithm>
#include <cstddef>

#include "core/text/ascii_case.h"

namespace mirn {
namespace {

// Wildcard match with backtracking to the last "*": linear in practice,
// never exponential.
bool Glob(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Let the last "*" take one more byte and retry after it: "a.b.csv" against "*.csv" fails at
      // "b", then the star grows to "a.b" and the rest matches.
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

bool FileNameLess(std::string_view a, std::string_view b) {
  const auto folded_less = [](char x, char y) {
    return static_cast<unsigned char>(FoldAscii(x)) < static_cast<unsigned char>(FoldAscii(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded_less)) {
    return true;
  }
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded_less)) {
    return false;
  }
  // Names equal after folding are ordered by their bytes, "A" before "a", so only identical names
  // tie in the sort.
  return a < b;
}

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  if (Glob(name, pattern)) return true;
  // "README" fails "*.*" for want of a dot, then matches the remaining "*".
  if (pattern.ends_with(".*") && name.find('.') == std::string_view::npos) {
    return Glob(name, pattern.substr(0, pattern.size() - 2));
  }
  return false;
}

}  // namespace mirn
