#include "core/read/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/read/join_quoted_lines.h"
#include "core/read/source_lines.h"
#include "tests/support/each_instruction_set.h"
#include "tests/support/reference_lines.h"

namespace mirn {
namespace {

using testing::ReferenceRecords;

ByteBuffer Buffer(std::string_view bytes) { return ByteBuffer(bytes.begin(), bytes.end()); }

// Scans `bytes` cut into parts at `part_cuts` (ascending), each part in
// pieces of at most `piece` bytes, the parts in an order of their own (as
// threads would finish), then builds the index.
SourceLines ScanInPieces(std::string_view bytes, const std::vector<std::size_t>& part_cuts,
                         std::size_t piece, std::mt19937* shuffle = nullptr) {
  std::vector<std::size_t> bounds = {0};
  bounds.insert(bounds.end(), part_cuts.begin(), part_cuts.end());
  bounds.push_back(bytes.size());
  const std::size_t parts = bounds.size() - 1;
  ByteBuffer buffer = Buffer(bytes);
  LineScan scan(parts);
  std::vector<std::size_t> order(parts);
  for (std::size_t i = 0; i < parts; ++i) order[i] = parts - 1 - i;
  if (shuffle != nullptr) std::shuffle(order.begin(), order.end(), *shuffle);
  for (const std::size_t i : order) {
    for (std::size_t at = bounds[i]; at < bounds[i + 1];) {
      const std::size_t next = std::min(bounds[i + 1], at + piece);
      scan.Scan(i, buffer.data(), at, next);
      at = next;
    }
    if (bounds[i] == bounds[i + 1]) scan.Scan(i, buffer.data(), bounds[i], bounds[i]);
  }
  return SourceLines::FromScan(std::move(buffer), std::move(scan));
}

std::vector<std::string_view> Records(const SourceLines& lines) {
  std::vector<std::string_view> records;
  for (std::size_t i = 1; i <= lines.count(); ++i) records.push_back(lines[i]);
  return records;
}

// Where parts and pieces end matters only at line ends and quotes: a CR at
// the end of a part or piece with the LF after it, a CR at the very end,
// quotes on both sides of a cut.
TEST(LineScan, CutsAtLineEndsKeepTheLineRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::size_t> part_cuts;
  };
  const Case cases[] = {
      {"CR at the end of a part, LF at the start of the next", "ab\r\ncd\r\n", {3}},
      {"CR LF pair split in every part", "a\r\nb\r\nc\r\n", {2, 5, 8}},
      {"lone CR at the end of a part", "ab\rcd", {3}},
      {"lone CR at the very end", "ab\r", {3}},
      {"CR at the end of a part, then a CR", "a\r\rb", {2}},
      {"LF alone at the start of a part", "ab\ncd", {2}},
      {"end-of-file byte after a CR across parts", "a\"\r\x1A", {3}},
      {"end-of-file byte alone in the last part", "a\r\n\x1A", {3}},
      {"empty file", "", {}},
      {"empty parts", "a\r\nb", {0, 0, 2, 2}},
      {"one line without a terminator", "abcdef", {2, 4}},
      {"quoted line break across parts", "\"a\r\nb\",c\r\nd\r\n", {2, 4, 7}},
      {"odd quotes in the last line only", "a\r\n\"b\r\n", {4}},
      {"odd quotes in the last line before an end-of-file byte", "a\r\n\"b\r\n\x1A", {5}},
      {"odd quotes and a line after it", "a\r\n\"b\r\nc", {5}},
      {"odd quotes cut inside the line", "x\"y\"z\"\rw", {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{64}}) {
      SCOPED_TRACE(piece);
      const SourceLines lines = ScanInPieces(c.bytes, c.part_cuts, piece);
      EXPECT_EQ(Records(lines), ReferenceRecords(c.bytes));
      EXPECT_EQ(lines.quoted_line_break(), testing::ReferenceQuotedLineBreak(c.bytes));
      EXPECT_EQ(lines.byte_count(),
                c.bytes.size() - (!c.bytes.empty() && c.bytes.back() == '\x1A' ? 1 : 0));
    }
  }
}

// Random texts dense in line ends and quotes, cut anywhere into parts and
// pieces of every size around the 64-byte blocks of the scan, scanned with
// each set of instructions the scan is built for.
class LineScanWith : public testing::EachInstructionSet {};

TEST_P(LineScanWith, RandomCutsGiveTheRecordsAndQuotesOfOneByteAtATime) {
  const char* const bits[] = {"\r\n", "\n", "\r", "\"", "ab\"c", "text of a line", "\x93\x8C",
                              ",", "\x1A"};
  std::mt19937 random(7);
  std::size_t with_break = 0;
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const std::size_t size = random() % (round % 4 == 0 ? 5000 : 600);
    // Some texts without quotes but for an odd one, so that both answers come.
    const bool few_quotes = round % 2 == 0;
    while (bytes.size() < size) {
      const std::size_t pick = random() % 9;
      if (few_quotes && (pick == 3 || pick == 4) && random() % 64 != 0) continue;
      bytes += bits[pick];
    }
    std::vector<std::size_t> cuts;
    const std::size_t parts = random() % 6;
    for (std::size_t i = 0; i < parts; ++i) {
      cuts.push_back(bytes.empty() ? 0 : random() % bytes.size());
    }
    std::sort(cuts.begin(), cuts.end());
    const std::size_t piece = 1 + random() % (round % 3 == 0 ? 2000 : 150);
    SCOPED_TRACE(round);

    const SourceLines lines = ScanInPieces(bytes, cuts, piece, &random);

    ASSERT_EQ(Records(lines), ReferenceRecords(bytes));
    ASSERT_EQ(lines.quoted_line_break(), testing::ReferenceQuotedLineBreak(bytes));
    with_break += lines.quoted_line_break();
  }
  EXPECT_GT(with_break, 40u) << "both answers are tried";
  EXPECT_LT(with_break, 360u) << "both answers are tried";
}

INSTANTIATE_TEST_SUITE_P(EachSet, LineScanWith, testing::InstructionSets(),
                         testing::InstructionSetName);

// A scan whose parts leave a gap is not an index of the buffer: the buffer
// is indexed again, whole.
TEST(LineScan, AScanThatMissedBytesIsDoneAgain) {
  const std::string bytes = "a\r\nb\"\r\nc\r\n";
  ByteBuffer buffer = Buffer(bytes);
  LineScan scan(2);
  scan.Scan(0, buffer.data(), 0, 3);
  scan.Scan(1, buffer.data(), 5, bytes.size());
  const SourceLines lines = SourceLines::FromScan(std::move(buffer), std::move(scan));
  EXPECT_EQ(Records(lines), ReferenceRecords(bytes));
  EXPECT_TRUE(lines.quoted_line_break());
}

TEST(SourceLines, DroppingTheFirstRecordMovesTheOthersUp) {
  SourceLines lines = SourceLines::FromBytes(std::string_view("head\r\na\r\nb\x1A"));
  lines.DropFirstRecord();
  EXPECT_EQ(Records(lines), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_EQ(lines.byte_count(), 4u);

  SourceLines only = SourceLines::FromBytes(std::string_view("head\r\n"));
  only.DropFirstRecord();
  EXPECT_EQ(only.count(), 0u);
  EXPECT_EQ(only.byte_count(), 0u);
  only.DropFirstRecord();
  EXPECT_EQ(only.count(), 0u);
}

}  // namespace
}  // namespace mirn
