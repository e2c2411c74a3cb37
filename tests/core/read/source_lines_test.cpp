#include "core/read/source_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/read/join_quoted_lines.h"
#include "tests/support/reference_lines.h"

namespace mirn {
namespace {

using testing::ReferenceRecords;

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
    EXPECT_EQ(lines.quoted_line_break(), testing::ReferenceQuotedLineBreak(bytes));
  }
}

}  // namespace
}  // namespace mirn
