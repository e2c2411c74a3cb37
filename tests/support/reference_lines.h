// The line rules one byte at a time, written apart from the program's own, to
// check the indexes built in parts and pieces against: CR LF, a lone LF or a
// lone CR ends a line, a last line without a terminator is still a record,
// and one 0x1A at the very end is dropped.
#pragma once

#include <string_view>
#include <vector>

namespace mirn::testing {

inline std::vector<std::string_view> ReferenceRecords(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  std::vector<std::string_view> records;
  std::size_t start = 0;
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      records.push_back(bytes.substr(start, i - start));
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    } else {
      open = true;
    }
  }
  if (open) records.push_back(bytes.substr(start));
  return records;
}

// True when a line of `bytes` holds an odd number of double quotes and
// another line follows it (not only a final 0x1A), one byte at a time.
inline bool ReferenceQuotedLineBreak(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.size() - (!bytes.empty() && bytes.back() == '\x1A'));
  bool odd = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '"') {
      odd = !odd;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      if (odd && i + 1 < bytes.size()) return true;
      odd = false;
    }
  }
  return false;
}

}  // namespace mirn::testing
