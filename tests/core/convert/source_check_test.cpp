/*
 * Exercises the checks made on a source before conversion: whether it holds records, which field a
 * byte offset falls in, and what CheckSource finds for a list of assigned columns. Most tests
 * build a SharedData from literal bytes with DataOf, pass it to CheckSource and look at the counts
 * and the first places kept, some going on to the text CheckReportLines makes of them. Records,
 * fields and columns are numbered from 1; record 0 stands for the heading line and column 0 for an
 * item without a column. The last test covers the step before, where PlanFromItems turns
 * destination items into that list of columns.
 */
#include "core/convert/column_plan.h"
#include "core/convert/source_check.h"

#include <gtest/gtest.h>

#include "core/assignment/heading_choice.h"
#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/fields/field_position.h"
#include "core/sheets/sheet_places.h"
#include "core/sheets/table_builder.h"
#include "core/convert/shared_data.h"

namespace mirn {
namespace {

// Sets only the mode and the lines, so SrcReading keeps its defaults; a test about the encoding,
// unmapped characters or left-out cells must fill that in itself.
SharedData DataOf(const std::string& bytes, ConvMode mode = kCommaMode) {
  SharedData data;
  data.ConvMode = mode;
  data.SrcLines = SourceLines::FromBytes(bytes);
  return data;
}

// The window opens no assignment for a source without records, and says so.
TEST(NoRecordsMessage, NamesTheSourceWithoutRecords) {
  struct Case {
    const char* name;
    std::string bytes;
    bool heading;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"an empty file", "", false, "変換元ファイルにレコードがありません．/d/meibo.csv"},
      {"a record", "a,b\r\n", false, std::nullopt},
      {"an empty line is a record", "\r\n", false, std::nullopt},
      {"the only line taken as the headings", "a,b\r\n", true,
       "変換元ファイルにレコードがありません．/d/meibo.csv"},
      {"a record under the headings", "a,b\r\nc,d\r\n", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedData data = DataOf(c.bytes);
    data.SrcFileName = "/d/meibo.csv";
    // Comes after the lines are set, since it takes its heading from them: with "a,b" as the only
    // line, no record is left and the message is due.
    if (c.heading) SetHeadingTaken(data, true);
    EXPECT_EQ(NoRecordsMessage(data), c.message);
  }
}

TEST(FieldAtOffset, FollowsTheSplittingRules) {
  struct Case {
    std::string line;
    std::size_t offset;
    char separator;
    std::size_t field;
  };
  // Offsets count bytes from 0 and fields from 1. In "a,b",c the bytes 0 to 4 are the quoted
  // value, 5 is the separator and 6 is c, hence field 2. The last case shows that in TAB mode an
  // opening quote does not hide the TAB after it.
  const Case cases[] = {
      {"a,b,c", 0, ',', 1},
      {"a,b,c", 1, ',', 1},       // the comma ends field 1
      {"a,b,c", 2, ',', 2},
      {"a,b,c", 4, ',', 3},
      {"\"a,b\",c", 3, ',', 1},   // a comma inside quotes is data
      {"\"a,b\",c", 6, ',', 2},
      {"\"a\",\"b\"", 5, ',', 2},  // the quote that opens field 2
      {"ab\"c,d", 5, ',', 1},     // a quote in mid-field keeps the comma as data
      {"\"ab\" ,c", 6, ',', 1},   // a space after the closing quote keeps the field open
      {"a\tb,c", 4, ',', 2},      // a TAB line is split at TABs in comma mode
      {"a\t\"b\tc", 5, '\t', 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldAtOffset(c.line, c.offset, c.separator), c.field)
        << c.line << " @" << c.offset;
  }
}

TEST(CheckSource, FieldCountsAndOtherWidths) {
  const SharedData data = DataOf("a,b,c\r\nd,e,f\r\ng\r\nh,i,j,k\r\nl,m,n\r\n");
  // The widths are 3, 3, 1, 4, 3, so 3 is the common one and records 3 and 4 differ; each place
  // pairs the record with its own field count. With no column assigned nothing can be short, so
  // the source is not Clean but still Safe.
  const SourceCheck check = CheckSource(data, {});
  EXPECT_EQ(check.record_count, 5u);
  EXPECT_EQ(check.least_fields, 1u);
  EXPECT_EQ(check.common_fields, 3u);
  EXPECT_EQ(check.most_fields, 4u);
  EXPECT_EQ(check.other_width.count, 2u);
  EXPECT_EQ(check.other_width.first, (std::vector<RecordPlace>{{3, 1}, {4, 4}}));
  EXPECT_FALSE(check.Clean());
  EXPECT_TRUE(check.Safe());
}

TEST(CheckSource, AnEmptyValueAtTheLineEndCountsForTheWidth) {
  // "d,e," has three fields, the last one empty. The comma within "h," is data, which leaves
  // record 4 with two fields and makes it the only odd one.
  const SharedData data = DataOf("a,b,c\r\nd,e,\r\n\"f\",\"g\",\r\n\"h,\",i\r\n");
  const SourceCheck check = CheckSource(data, {});
  EXPECT_EQ(check.least_fields, 2u);
  EXPECT_EQ(check.common_fields, 3u);
  EXPECT_EQ(check.other_width.first, (std::vector<RecordPlace>{{4, 2}}));
}

TEST(CheckSource, RecordsShortOfAnAssignedColumn) {
  // Column 3 of a 2-field record is the column just past its fields: empty,
  // not short. Column 4 of it is short; column 5 of the 1-field record too.
  const SharedData data = DataOf("a,b,c,d\r\na,b\r\na\r\n");
  // Each short record is listed once: record 3 has one field and lacks both columns 3 and 4, yet
  // appears only with column 3. The 0 asks for no column and is never short.
  const SourceCheck check = CheckSource(data, {1, 0, 3, 4});
  EXPECT_EQ(check.short_records.count, 2u);
  EXPECT_EQ(check.short_records.first, (std::vector<RecordPlace>{{2, 4}, {3, 3}}));
  EXPECT_FALSE(check.Safe());
  EXPECT_EQ(CheckSource(data, {1, 2}).short_records.count, 0u);
}

TEST(CheckSource, OddQuotesNameTheRecordAndField) {
  // A line break inside quotes still ends the record, so the first value leaves one quote in
  // record 1 and one in record 2. Record 3 has four quotes in its first field, an even number, and
  // is not listed.
  const SharedData data = DataOf("a,\"b\r\nc\",d\r\n\"e\"\"f\",g\r\n");
  const SourceCheck check = CheckSource(data, {});
  EXPECT_EQ(check.odd_quotes.count, 2u);
  EXPECT_EQ(check.odd_quotes.first, (std::vector<RecordPlace>{{1, 2}, {2, 1}}));
}

TEST(CheckSource, KeepsTheFirstTenAndCountsAll) {
  std::string bytes;
  for (int i = 0; i < 25; ++i) bytes += "\"x\r\n";
  const SourceCheck check = CheckSource(DataOf(bytes), {});
  EXPECT_EQ(check.odd_quotes.count, 25u);
  // ASSERT, because back() on an empty list is undefined.
  ASSERT_EQ(check.odd_quotes.first.size(), kFirstShownCount);
  EXPECT_EQ(check.odd_quotes.first.back().record, 10u);
  const std::vector<std::string> lines = CheckReportLines(check, false);
  ASSERT_FALSE(lines.empty());
  // 25 found less the 10 shown leaves 15 for the closing line.
  EXPECT_EQ(lines.back(), "  ほか 15 件");
}

TEST(CheckSource, ReportOfACleanSource) {
  const SourceCheck check = CheckSource(DataOf("a,b\r\nc,d\r\n"), {1, 2});
  EXPECT_TRUE(check.Clean());
  // With false the report holds findings only, so it is empty here; true adds the summary lines.
  EXPECT_TRUE(CheckReportLines(check, false).empty());
  EXPECT_EQ(CheckReportLines(check, true),
            (std::vector<std::string>{"文字コード: シフトJIS (CP932)", "レコード数: 2",
                                      "項目数: 最少 2、最も多いのは 2、最大 2", "問題はありません。"}));
}

TEST(CheckSource, ReportNamesUnmappedCharacters) {
  SharedData data = DataOf("a,b\r\n");
  data.SrcReading.found = SourceEncoding::kUtf8;
  // The count is set apart from the list: 12 characters with two places given leave 10 for the
  // last line. The record text holds neither character, so the report rests on SrcReading alone.
  data.SrcReading.unmapped_count = 12;
  data.SrcReading.unmapped = {{1, 2, 0x20BB7}, {0, 1, 0xE9}};
  const SourceCheck check = CheckSource(data, {});
  EXPECT_FALSE(check.Safe());
  const std::vector<std::string> lines = CheckReportLines(check, false);
  EXPECT_EQ(lines, (std::vector<std::string>{"シフトJIS にない文字 (〓 に置き換え): 12",
                                             "  1 件目 2 列目 𠮷 (U+20BB7)",
                                             "  見出し行 1 列目 é (U+00E9)", "  ほか 10 文字"}));
}

// What a workbook's or cards' reader left out makes the reading unsafe: the
// window's check shows it and the batch command exits 1.
TEST(CheckSource, ReportNamesWhatTheReaderLeftOut) {
  TableBuilder table(true);
  table.SetCell(0, 0, "a");
  for (std::size_t i = 0; i < kMostLeftOutNotes + 3; ++i) {
    table.NoteLeftOut(CellNote(LeftOutKind::kCellUnreadable, "Sheet1", i, 0));
  }
  TableText text = std::move(table).Finish();
  SharedData data = DataOf("a\r\n");
  // Finish takes the builder as an rvalue, so the table is not used after it. The list is capped
  // and the count is not, which is why both are handed over.
  data.SrcReading.left_out = std::move(text.left_out);
  data.SrcReading.left_out_count = text.left_out_count;
  const SourceCheck check = CheckSource(data, {});
  EXPECT_FALSE(check.Safe());
  const std::vector<std::string> lines = CheckReportLines(check, false);
  // One line for the total, one for each note kept and one for the three beyond the cap.
  ASSERT_EQ(lines.size(), kMostLeftOutNotes + 2);
  EXPECT_EQ(lines.front(), "読み取れなかった、またはそのままでは読めなかった箇所: 23");
  EXPECT_EQ(lines[1], "  シート「Sheet1」 1 行 A 列: セルの値を読めないため空にしました");
  EXPECT_EQ(lines.back(), "  ほか 3 件");
}

TEST(AssignedColumns, ReadsTheDestinationItems) {
  VectorTextList items;
  items.Append(DestItemText("a", 3, "x"));
  items.Append(std::string(kNewItemText));
  items.Append(DestItemText("b", 12, "y"));
  items.Append(std::string(kEndMarker));
  // A new item yet without a column gives 0 and keeps its position in the plan; the end marker
  // gives no entry.
  EXPECT_EQ(PlanFromItems(items).columns, (std::vector<std::size_t>{3, 0, 12}));
}

}  // namespace
}  // namespace mirn
