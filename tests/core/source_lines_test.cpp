#include "core/source_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace mirn {
namespace {

// The line rules one byte at a time, to check the index built in parts.
std::vector<std::string_view> ReferenceRecords(std::string_view bytes) {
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


// Large buffers are indexed in parts on several cores; dense, mixed
// terminators put CR LF pairs, lone CRs and empty lines across the part
// boundaries, wherever they fall.
TEST(SourceLines, ALargeBufferIndexedInPartsHasTheRecordsOfTheLineRules) {
  std::mt19937 random(12);
  const char* const pieces[] = {"\r\n", "\n", "\r", "abcdefgh", "bc", "\x93\x8C", ",\"x\"", "\x1A"};
  for (std::size_t size : {std::size_t{9} << 20, (std::size_t{13} << 20) + 3}) {
    SCOPED_TRACE(size);
    std::string bytes;
    bytes.reserve(size + 2);
    while (bytes.size() < size) bytes += pieces[random() % 8];
    if (size % 2 == 1) bytes += "tail";  // one ends without a terminator

    const SourceLines lines = SourceLines::FromBytes(bytes);

    const std::vector<std::string_view> expected = ReferenceRecords(bytes);
    ASSERT_EQ(lines.count(), expected.size());
    std::size_t differing = 0;
    for (std::size_t i = 1; i <= lines.count(); ++i) differing += lines[i] != expected[i - 1];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(lines.byte_count(), bytes.size() - (bytes.back() == '\x1A' ? 1 : 0));
  }
}

}  // namespace
}  // namespace mirn
