#include "core/record_converter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/source_lines.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

struct Converted {
  std::string bytes;
  std::size_t records = 0;
  BlockReport report;
};

Converted Finished(RecordConverter& converter, ConvertedBlock& block) {
  converter.Finish(block);
  return {std::string(block.bytes.data(), block.used), block.records, block.report};
}

// The scan of a whole text, 64 bytes at a time, against each line split on
// its own: random lines of separators, quotes in every place, TABs, line
// ends of every kind across the 64-byte steps, for several plans.
TEST(RecordConverter, ATextScannedWholeGivesWhatItsLinesSplitOneByOneGive) {
  const std::vector<std::string> pieces = {
      "a", "bc", ",", ",", ",", "\"", "\"\"", "\",", ",\"", "\t", "\r", "\n", "\r\n", "\r\n",
      testing::Sjis("表"), " ", std::string(40, 'x'), "\x1A"};
  std::mt19937 random(64);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  const std::vector<std::vector<std::size_t>> plans = {{1}, {2, 1}, {3, 1, 0, 2, 5}, {7, 99}};
  for (int round = 0; round < 600; ++round) {
    std::string text;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 700)(random);
    while (text.size() < length) text += pieces[piece(random)];
    const char separator = round % 3 == 0 ? '\t' : ',';
    const std::vector<std::size_t>& columns = plans[round % plans.size()];
    const ColumnPlan plan =
        PlanFromColumns(std::vector<std::optional<std::size_t>>(columns.begin(), columns.end()));
    SCOPED_TRACE(::testing::PrintToString(text) + (separator == ',' ? " comma" : " TAB"));

    RecordConverter whole(separator, plan);
    ConvertedBlock whole_block;
    whole.Start(whole_block);
    whole.AddText(text);
    const Converted got = Finished(whole, whole_block);

    // The lines as the records held whole have them (a final 0x1A aside,
    // which the text here keeps as data of its last line).
    RecordConverter by_line(separator, plan);
    ConvertedBlock line_block;
    by_line.Start(line_block);
    const bool marker_last = !text.empty() && text.back() == '\x1A';
    const SourceLines lines = SourceLines::FromBytes(marker_last ? text + "\n" : text);
    for (std::size_t i = 1; i <= lines.count(); ++i) by_line.Add(lines[i]);
    const Converted want = Finished(by_line, line_block);

    ASSERT_EQ(got.bytes, want.bytes);
    EXPECT_EQ(got.records, want.records);
    EXPECT_EQ(got.report.missing_values, want.report.missing_values);
    EXPECT_EQ(got.report.short_records, want.report.short_records);
    EXPECT_EQ(got.report.first_missing.record, want.report.first_missing.record);
    EXPECT_EQ(got.report.first_missing.column, want.report.first_missing.column);
  }
}

}  // namespace
}  // namespace mirn
