#include "core/source_lines.h"

#include <cstring>

namespace mirn {

SourceLines SourceLines::FromBytes(std::string bytes) {
  SourceLines lines;
  std::size_t size = bytes.size();
  if (size > 0 && bytes[size - 1] == '\x1A') --size;

  const char* data = bytes.data();
  std::size_t start = 0;
  while (start < size) {
    // memchr-like scan for the next CR or LF; both are rare in a record.
    std::size_t end = start;
    while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
    lines.spans_.push_back({start, end});
    if (end >= size) {
      start = size;
      break;
    }
    start = end + 1;
    if (data[end] == '\r' && start < size && data[start] == '\n') ++start;
  }
  lines.bytes_ = std::move(bytes);
  return lines;
}

}  // namespace mirn
