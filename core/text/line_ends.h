// Where a line ends, the one rule for every reader of lines and records: the
// window's index, the batch blocks, the writer's split of a record found by
// its end, the joins and the first line.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/text/byte_scan.h"

namespace mirn {

// A line ends at CR LF, a lone LF or a lone CR: the units (bytes, or UTF-16
// units) the line end that begins with `first` takes, `next` being the unit
// after it (0 when there is none); 0 when `first` ends no line.
constexpr std::size_t LineEndUnits(char32_t first, char32_t next) {
  if (first == '\n') return 1;
  if (first != '\r') return 0;
  return next == '\n' ? 2 : 1;
}

// The same for the byte at `i` of `text`.
constexpr std::size_t LineEndLength(std::string_view text, std::size_t i) {
  return LineEndUnits(static_cast<unsigned char>(text[i]),
                      i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0);
}

// The first unit of a line end (CR or LF) among the bytes [from, end), or
// `end`.
inline const char* LineEndIn(const char* from, const char* end) {
  return FindEither(from, end, '\r', '\n');
}

// Where the line that begins at `from` of `text` ends (before its line end).
inline std::size_t LineEndFrom(std::string_view text, std::size_t from) {
  if (from >= text.size()) return text.size();
  const char* begin = text.data();
  return static_cast<std::size_t>(LineEndIn(begin + from, begin + text.size()) - begin);
}

}  // namespace mirn
