/*
 * Builds small .xlsx and .ods archives in memory, reads them back and compares the records, notes
 * and errors with what a spreadsheet would show. SourceKindOf tells the kind from the bytes,
 * ReadWorkbookSheet hands the chosen sheet's cells to a TableBuilder, Finish moves the CP932
 * records out, and SplitTable turns them into UTF-8 rows to compare. The first tests drive
 * TableBuilder and the cell formatting directly, the middle ones the two workbook readers and
 * their limits, and the last one ReadSourceFile with a scripted desktop. A builder serves one
 * table, because Finish consumes it.
 */
#include "core/sheets/workbook.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/sheets/cell_values.h"
#include "core/sheets/sheet_places.h"
#include "core/text/cp932.h"
#include "core/commands/read_source_file.h"
#include "core/convert/shared_data.h"
#include "core/read/source_kind.h"
#include "core/commands/table_source.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/split_values.h"
#include "tests/support/workbook_files.h"

namespace mirn {
namespace {

using testing::LineValues;
using testing::OdsBytes;
using testing::RecordingDesktop;
using testing::XlsxBytes;
using testing::ZipBytes;
using Rows = std::vector<std::vector<std::string>>;

// Every record of `text` split as the conversion mode splits it, as UTF-8.
Rows SplitTable(const ByteBuffer& bytes, bool comma_mode) {
  // A view, not a copy, so `bytes` has to outlive the loop; the returned rows own their strings.
  // Fields are split while still CP932 and converted one by one afterwards.
  const std::string_view text(bytes.data(), bytes.size());
  Rows rows;
  std::size_t begin = 0;
  while (begin < text.size()) {
    // Relies on every record, the last included, ending in '\n'. LineValues gets the record
    // without that byte, and an empty table gives no rows at all.
    const std::size_t end = text.find('\n', begin);
    std::vector<std::string> row;
    for (const std::string& field :
         LineValues(text.substr(begin, end - begin), comma_mode ? ',' : '\t')) {
      row.push_back(Utf8FromCp932(field));
    }
    rows.push_back(row);
    begin = end + 1;
  }
  return rows;
}

// One SetCell call, with row and column counted from 0, so {1, 0, "d"} is the spreadsheet's A2.
struct Cell {
  std::size_t row, column;
  std::string text;
};

// Round trip: whatever the builder escapes or pads, the splitter must undo. Since rows come back
// padded to the widest one, the expected tables are rectangles. In the single-column case the last
// cell is empty text at row 2, and only two records are expected, so empty text does not lengthen
// the table.
TEST(TableBuilder, TheSplitterGivesEveryCellBack) {
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    Rows expected;
  };
  const Case cases[] = {
      {"rows padded to the widest", {{0, 0, "a"}, {0, 2, "c"}, {1, 0, "d"}},
       {{"a", "", "c"}, {"d", "", ""}}},
      {"an empty row between others stays, trailing ones are none",
       {{0, 0, "a"}, {0, 1, "b"}, {2, 1, "x"}}, {{"a", "b"}, {"", ""}, {"", "x"}}},
      {"leading empty rows and columns keep their places", {{1, 1, "b"}}, {{"", ""}, {"", "b"}}},
      {"commas and quotes are data", {{0, 0, "\"a,b\""}, {0, 1, "x\",y"}},
       {{"\"a,b\"", "x\",y"}}},
      {"one column: commas and quotes kept", {{0, 0, "a,b"}, {1, 0, "say \"hi\""}, {2, 0, ""}},
       {{"a,b"}, {"say \"hi\""}}},
      {"one column, an empty row between", {{0, 0, "a"}, {2, 0, "b"}}, {{"a"}, {""}, {"b"}}},
      {"line breaks and TABs become one space", {{0, 0, "1\r\n2\n3\r4\t5"}, {0, 1, "x"}},
       {{"1 2 3 4 5", "x"}}},
      {"Japanese text", {{0, 0, "山田"}, {0, 1, "東京都"}}, {{"山田", "東京都"}}},
  };
  // Both modes must give the same table: a comma inside a value matters only when fields are split
  // at commas, and a TAB inside a value only when they are split at TABs.
  for (const bool comma_mode : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (comma_mode ? " (comma)" : " (TAB)"));
      TableBuilder table(comma_mode);
      // The list order of the cells is the order of the calls, which is what the tests of
      // unordered cells rely on.
      for (const Cell& cell : c.cells) table.SetCell(cell.row, cell.column, cell.text);
      const TableText text = std::move(table).Finish();
      EXPECT_EQ(SplitTable(text.bytes, comma_mode), c.expected);
      // The builder's own record count has to agree with the number of line ends in the bytes, or
      // callers that trust the count would be off.
      EXPECT_EQ(text.rows, c.expected.size());
    }
  }
  // The one value no comma rule gives back (`",` in a single column) is
  // followed by an empty field instead of being changed.
  TableBuilder table(true);
  // The value is a",b in the only column. The split gives two fields, the value untouched and an
  // empty one after it, so a one-column table can come back two fields wide here.
  table.SetCell(0, 0, "a\",b");
  EXPECT_EQ(SplitTable(std::move(table).Finish().bytes, true), (Rows{{"a\",b", ""}}));
}

// Sheets may name their cells in any order, so the builder may not assume that rows or columns
// only grow. Each case also checks the reported size and the count of overwritten cells.
TEST(TableBuilder, CellsInAnyOrderArePlacedAndTheLastOfTwoAtOnePlaceStands) {
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    Rows expected;
    // How many non-empty cells were overwritten. In "a row given again" place (0, 0) gets "a",
    // then "x", then "y": two values are lost, so 2.
    std::size_t replaced;
  };
  const Case cases[] = {
      {"a row from right to left", {{0, 2, "c"}, {0, 1, "b"}, {0, 0, "a"}}, {{"a", "b", "c"}}, 0},
      {"rows from the last to the first", {{2, 0, "r3"}, {1, 1, "r2"}, {0, 0, "r1"}},
       {{"r1", ""}, {"", "r2"}, {"r3", ""}}, 0},
      {"a cell of an earlier row, wider than all", {{0, 0, "a"}, {3, 0, "d"}, {1, 4, "e"}},
       {{"a", "", "", "", ""}, {"", "", "", "", "e"}, {"", "", "", "", ""}, {"d", "", "", "", ""}},
       0},
      {"into an empty row between others", {{0, 0, "a"}, {2, 0, "c"}, {1, 1, "b"}},
       {{"a", ""}, {"", "b"}, {"c", ""}}, 0},
      {"twice at one place in a row", {{0, 0, "first"}, {0, 0, "second"}, {0, 1, "b"}},
       {{"second", "b"}}, 1},
      {"a row given again", {{0, 0, "a"}, {0, 1, "b"}, {1, 0, "c"}, {0, 0, "x"}, {0, 0, "y"}},
       {{"y", "b"}, {"c", ""}}, 2},
      {"an empty text sets nothing, in any order", {{1, 0, "b"}, {0, 0, ""}}, {{""}, {"b"}}, 0},
  };
  for (const bool comma_mode : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (comma_mode ? " (comma)" : " (TAB)"));
      TableBuilder table(comma_mode);
      for (const Cell& cell : c.cells) table.SetCell(cell.row, cell.column, cell.text);
      // Has to be asked before Finish, which moves the table away. It is an upper bound, not the
      // exact size: the finished bytes may be fewer but never more, so a caller can refuse a table
      // before building it.
      const std::uint64_t most = table.FinishedBytes();
      const TableText text = std::move(table).Finish();
      EXPECT_EQ(SplitTable(text.bytes, comma_mode), c.expected);
      EXPECT_EQ(text.rows, c.expected.size());
      // The first row stands for all of them, since SplitTable has just shown every row padded to
      // the same width.
      EXPECT_EQ(text.columns, c.expected[0].size());
      EXPECT_LE(text.bytes.size(), most);
      // No OnReplaced callback is set in this loop, yet each overwritten cell is still counted and
      // still leaves a note.
      EXPECT_EQ(text.left_out_count, c.replaced);
      EXPECT_EQ(text.left_out.size(), c.replaced);
    }
  }
  // The note names the place as the reader says it; a character CP932
  // cannot hold is marked where the cell ends up.
  TableBuilder table(true);
  // The builder knows only positions counted from 0; the callback turns them into the note's
  // wording. Here it passes the bare numbers on, so the test sees exactly which place was
  // reported.
  table.OnReplaced([](std::size_t row, std::size_t column) {
    return LeftOutNote{LeftOutKind::kPlaceReplaced, {std::to_string(row), std::to_string(column)}};
  });
  // Row 1 is filled first, then row 0, then row 1 again. "x" is lost, so the note says row 1,
  // column 0. The unmappable character arrives second but ends up in the first record, and is
  // reported at row 0, column 3.
  table.SetCell(1, 0, "x");
  table.SetCell(0, 3, "𠮷");
  table.SetCell(1, 0, "y");
  const TableText text = std::move(table).Finish();
  EXPECT_EQ(text.left_out, (std::vector<LeftOutNote>{{LeftOutKind::kPlaceReplaced, {"1", "0"}}}));
  EXPECT_EQ(text.first_unmapped, (std::vector<UnmappedCell>{{0, 3, U'\U00020BB7'}}));
  EXPECT_EQ(SplitTable(text.bytes, true), (Rows{{"", "", "", "〓"}, {"y", "", "", ""}}));
}

// A character outside CP932 becomes 〓, and its original code point is kept beside the cell's
// position. Two of them in one cell are two entries with the same position.
TEST(TableBuilder, CharactersCp932CannotHoldAreMarkedWhereTheyStand) {
  TableBuilder table(true);
  table.SetCell(0, 0, "a");
  table.SetCell(1, 2, "𠮷野家😀");
  table.SetCell(1, 3, "〜−");  // JIS forms take their CP932 bytes
  const TableText text = std::move(table).Finish();
  EXPECT_EQ(text.unmapped_count, 2u);
  EXPECT_EQ(text.first_unmapped,
            (std::vector<UnmappedCell>{{1, 2, U'\U00020BB7'}, {1, 2, U'\U0001F600'}}));
  EXPECT_EQ(SplitTable(text.bytes, true)[1][2], "〓野家〓");
  // The two JIS forms sit in the last field of the last record, so the final five bytes are two
  // double-byte characters and the line end. They are not counted as unmapped.
  EXPECT_EQ(std::string(text.bytes.end() - 5, text.bytes.end()), "\x81\x60\x81\x7C\n");
}

// GeneralNumber mimics the General format, and IsoDateText writes dates in one fixed order
// whatever the order in the cell's format.
TEST(CellValues, NumbersDatesAndTimesAsTheSpreadsheetShowsThem) {
  EXPECT_EQ(GeneralNumber(42.0), "42");
  EXPECT_EQ(GeneralNumber(1.5), "1.5");
  // The sum is 0.30000000000000004 as a double; the digits past what a spreadsheet shows are
  // rounded away.
  EXPECT_EQ(GeneralNumber(0.1 + 0.2), "0.3");
  EXPECT_EQ(GeneralNumber(-3.25), "-3.25");
  EXPECT_EQ(GeneralNumber(9012345678.0), "9012345678");
  // Large whole numbers keep their digits at first, as 9012345678 does above, and switch to
  // exponent form when they grow too long for it.
  EXPECT_EQ(GeneralNumber(1e20), "1E+20");
  // The parts a cell's format shows pick what of an ISO date the cell shows.
  struct Case {
    const char* format;
    const char* shown;
  };
  // The format decides only whether date, time and seconds appear. "m/d/yy" still gives year,
  // month, day with a four-digit year, the era format gives a western year, and "mm:ss" brings the
  // hour along, since minutes without it would be ambiguous.
  const Case cases[] = {
      {"yyyy/m/d", "2024/01/05"},
      {"yyyy\"年\"m\"月\"d\"日\"", "2024/01/05"},
      {"[$-411]ggge\"年\"m\"月\"d\"日\"", "2024/01/05"},
      {"h:mm", "10:30"},
      {"h:mm AM/PM", "10:30"},
      {"h:mm:ss", "10:30:05"},
      {"mm:ss", "10:30:05"},
      {"yyyy/m/d h:mm", "2024/01/05 10:30"},
      {"m/d/yy", "2024/01/05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(IsoDateText("2024-01-05T10:30:05", DatePartsOfFormat(c.format)), c.shown);
  }
  // Formats that hold letters or brackets also found in date formats, such as the "e" in General,
  // the "d" in [Red], the exponent's "E" and the -411 locale tag. Taking one for a date would turn
  // plain amounts into dates.
  for (const char* number_format : {"General", "\"¥\"General", "0.00", "0_);[Red](0)", "#,##0",
                                    "0.00E+00", "[Red]0.0", "@",
                                    "\"¥\"#,##0", "[$¥-411]#,##0"}) {
    SCOPED_TRACE(number_format);
    EXPECT_FALSE(DatePartsOfFormat(number_format).any());
  }
  // With no parts picked the text itself decides: no time means the date alone, and a time whose
  // seconds are 00 is shown without them.
  EXPECT_EQ(IsoDateText("2024-01-05", {}), "2024/01/05");
  EXPECT_EQ(IsoDateText("2024-01-05T10:30:00", {}), "2024/01/05 10:30");
  EXPECT_EQ(IsoDurationText("PT10H30M00S", false), "10:30");
}

// Both workbook kinds are zip archives, so the first bytes alone cannot separate them. For a vCard
// a UTF-8 byte order mark, a blank line and small letters are accepted before or in the opening
// line, but a cut-off "BEGIN:VCAR" is plain text, as is empty input.
TEST(SourceKind, ToldByTheContent) {
  const std::string ods = OdsBytes({{"S", ""}});
  const std::string xlsx = XlsxBytes({{"S", ""}});
  EXPECT_EQ(SourceKindOf(xlsx), SourceKind::kXlsx);
  EXPECT_EQ(SourceKindOf(ods), SourceKind::kOds);
  EXPECT_EQ(SourceKindOf(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest"),
            SourceKind::kXls);
  EXPECT_EQ(SourceKindOf("BEGIN:VCARD\r\nVERSION:3.0\r\n"), SourceKind::kVcard);
  EXPECT_EQ(SourceKindOf("\xEF\xBB\xBF\r\nbegin:vcard\r\n"), SourceKind::kVcard);
  EXPECT_EQ(SourceKindOf("a,b,c\r\n"), SourceKind::kText);
  EXPECT_EQ(SourceKindOf("BEGIN:VCAR"), SourceKind::kText);
  EXPECT_EQ(SourceKindOf(""), SourceKind::kText);
}

// Reads one sheet that is expected to succeed, the first unless told otherwise. It uses EXPECT_EQ
// because the ASSERT macros can only be used in functions returning void; after an error it goes
// on with whatever the table holds.
Rows ReadSheet(const std::string& bytes, std::size_t sheet = 0, bool comma_mode = true) {
  TableBuilder table(comma_mode);
  const WorkbookError error = ReadWorkbookSheet(bytes, SourceKindOf(bytes), sheet, table);
  EXPECT_EQ(error, WorkbookError::kNone);
  return SplitTable(std::move(table).Finish().bytes, comma_mode);
}

TEST(Xlsx, CellsAsTheSpreadsheetShowsThem) {
  // Styles: xf 0 general, 1 a built-in date, 2 a custom date-time, 3 text.
  const std::string styles =
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd\\ hh:mm\"/>"
      "</numFmts><cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
      "<xf numFmtId=\"164\"/><xf numFmtId=\"49\"/></cellXfs>";
  // Cells name these by index from 0. Index 1 is rich text in two runs whose phonetic reading must
  // stay out of the value, index 3 holds an escaped carriage return before its line feed, which
  // together become one space, and index 4 is an XML entity to be decoded.
  const std::vector<std::string> shared = {"氏名",
                                           "<si><r><t>山</t></r><r><rPr><b/></rPr><t>田</t></"
                                           "r><rPh sb=\"0\" eb=\"2\"><t>ヤマダ</t></rPh></si>",
                                           "0123", "1行目_x000D_\n2行目", "A&amp;B"};
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>4</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>42.0</v></c>"
      "<c r=\"C2\" s=\"3\" t=\"s\"><v>2</v></c><c r=\"D2\" s=\"1\"><v>45296</v></c>"
      "<c r=\"E2\" s=\"2\"><v>45296.4375</v></c><c r=\"F2\" t=\"b\"><v>1</v></c>"
      "<c r=\"G2\" t=\"e\"><f>NA()</f><v>#N/A</v></c></row>"
      "<row r=\"4\"><c r=\"A4\" t=\"str\"><f>A1&amp;\"!\"</f><v>氏名!</v></c>"
      "<c r=\"B4\" t=\"inlineStr\"><is><t>インライン</t></is></c><c r=\"C4\" t=\"s\"><v>3</v></c>"
      "<c r=\"D4\"><v>0.30000000000000004</v></c><c r=\"E4\" s=\"3\"/></row>"
      "<row r=\"6\"><c r=\"A6\" s=\"1\"/></row>";
  // Row 3 is absent from the sheet and comes back as an empty record; row 6 has only a styled cell
  // without a value and gives none. G2 sets the width of seven. E2 is 45296.4375, and 0.4375 of a
  // day is 10.5 hours, hence 10:30. The text "0123" keeps its leading zero.
  EXPECT_EQ(ReadSheet(XlsxBytes({{"名簿", rows}}, shared, styles)),
            (Rows{{"氏名", "", "A&B", "", "", "", ""},
                  {"山田", "42", "0123", "2024/1/5", "2024/01/05 10:30", "TRUE", "#N/A"},
                  {"", "", "", "", "", "", ""},
                  {"氏名!", "インライン", "1行目 2行目", "0.3", "", "", ""}}));
}

// Neither rows nor cells carry a position here, so both are counted: the first cell of a row is
// column A, and each row is one below the last.
TEST(Xlsx, CellsWithoutReferencesFollowEachOther) {
  EXPECT_EQ(ReadSheet(XlsxBytes({{"S", "<row><c t=\"inlineStr\"><is><t>a</t></is></c>"
                                       "<c t=\"inlineStr\"><is><t>b</t></is></c></row>"
                                       "<row><c><v>1</v></c></row>"}})),
            (Rows{{"a", "b"}, {"1", ""}}));
}

// A sheet read with the notes of what it could not keep.
struct NotedSheet {
  // When this is not kNone the other fields keep their defaults, so a test checks it before
  // anything else.
  WorkbookError error = WorkbookError::kNone;
  Rows rows;
  // Kept apart from `rows`, which stays empty when the caller asks not to split the records.
  std::size_t row_count = 0;
  std::vector<std::string> notes;
  std::size_t note_count = 0;
};

// Reads the first sheet in comma mode. Pass false for `keep_rows` when the sheet is a million
// records deep and only its count and notes matter, which spares splitting and converting each
// record.
NotedSheet ReadNoted(const std::string& bytes, const WorkbookLimits& limits = {},
                     bool keep_rows = true) {
  TableBuilder table(true);
  NotedSheet read;
  read.error = ReadWorkbookSheet(bytes, SourceKindOf(bytes), 0, table, limits);
  if (read.error != WorkbookError::kNone) return read;
  const TableText text = std::move(table).Finish();
  if (keep_rows) read.rows = SplitTable(text.bytes, true);
  read.row_count = text.rows;
  read.notes = JapaneseTexts(text.left_out);
  read.note_count = text.left_out_count;
  return read;
}

// A null reference leaves the attribute out altogether, which is how a cell that follows the one
// before is written. The text goes in unescaped, so it has to be valid XML already.
std::string InlineCell(const char* reference, const std::string& text) {
  const std::string r = reference != nullptr ? std::string(" r=\"") + reference + "\"" : "";
  return "<c" + r + " t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

TEST(Xlsx, CellsArePlacedByTheirReferencesAsTheSpreadsheetPlacesThem) {
  // What LibreOffice shows of each sheet (Excel places them alike), and a
  // note for every cell that holds something and has no place.
  const auto c = InlineCell;
  const std::string s = "シート「Sheet1」 ";
  const std::string replaced = ": 同じ場所のセルがもう一つあります。後のものを読みました";
  struct Case {
    const char* name;
    std::string rows;
    Rows expected;
    std::vector<std::string> notes;
  };
  // Trace of the cell without a reference: "b" is at B1, so "n" lands at C1; "a" is at A1, so "n2"
  // lands at B1 and replaces "b", with one note. With A3 inside row 1, the next cell takes column
  // B but stays in row 1. An unreadable row number gives one note for the row, not one per cell,
  // while its A3 still finds its place. The shared index 18446744073709551616 is 2^64 and must not
  // wrap round to string 0. Cells that hold nothing cause no notes.
  const Case cases[] = {
      {"a row from right to left",
       "<row r=\"1\">" + c("C1", "c") + c("B1", "b") + c("A1", "a") + "</row>", {{"a", "b", "c"}},
       {}},
      {"rows from the last to the first",
       "<row r=\"2\">" + c("A2", "r2") + "</row><row r=\"1\">" + c("A1", "r1") + "</row>",
       {{"r1"}, {"r2"}}, {}},
      {"the last of two cells at one place",
       "<row r=\"1\">" + c("A1", "first") + c("A1", "second") + c("B1", "b") + "</row>",
       {{"second", "b"}}, {s + "1 行 A 列" + replaced}},
      {"a row given twice",
       "<row r=\"1\">" + c("A1", "a") + c("B1", "b") + "</row><row r=\"1\">" + c("A1", "x") +
           "</row>",
       {{"x", "b"}}, {s + "1 行 A 列" + replaced}},
      {"a cell without a reference follows the one before",
       "<row r=\"1\">" + c("B1", "b") + c(nullptr, "n") + c("A1", "a") + c(nullptr, "n2") +
           "</row>",
       {{"a", "n2", "n"}}, {s + "1 行 B 列" + replaced}},
      {"a cell's reference names its row",
       "<row r=\"1\">" + c("A3", "a3") + c(nullptr, "next") + "</row><row>" + c(nullptr, "after") +
           "</row>",
       {{"", "next"}, {"after", ""}, {"a3", ""}}, {}},
      {"rows without numbers follow the row before",
       "<row r=\"5\">" + c("A5", "a5") + "</row><row>" + c(nullptr, "nx") + "</row><row r=\"3\">" +
           c("A3", "a3") + "</row><row>" + c(nullptr, "after3") + "</row>",
       {{""}, {""}, {"a3"}, {"after3"}, {"a5"}, {"nx"}}, {}},
      {"references in small letters", "<row r=\"1\">" + c("b1", "lowb") + c("a1", "lowa") + "</row>",
       {{"lowa", "lowb"}}, {}},
      {"references that name no cell",
       "<row r=\"1\">" + c("A0", "zero") + c("B1", "b") + "</row><row r=\"2\">" + c("A-1", "neg") +
           c("B2", "b2") + c("$C$2", "d") + c("C2x", "t") + c("C", "l") + c("3", "n") +
           "<c r=\"A0\"/></row>",
       {{"", "b"}, {"", "b2"}},
       {s + "セル「A0」: セル番地が読めません", s + "セル「A-1」: セル番地が読めません",
        s + "セル「$C$2」: セル番地が読めません", s + "セル「C2x」: セル番地が読めません",
        s + "セル「C」: セル番地が読めません", s + "セル「3」: セル番地が読めません"}},
      {"a row number that cannot be read",
       "<row r=\"0\">" + c(nullptr, "r0") + c(nullptr, "r0b") + c("A3", "a3") + "</row>" +
           "<row r=\"-1\"><c r=\"B1\"/></row>",
       {{""}, {""}, {"a3"}},
       {s + "行番号「0」: 行番号が読めないため、この行のセルは読み込めません"}},
      {"shared strings that are not there",
       "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>99999</v></c><c r=\"B1\" t=\"s\"><v>-1</v></c>"
       "<c r=\"C1\" t=\"s\"><v>18446744073709551616</v></c><c r=\"D1\" t=\"s\"><v></v></c>"
       "<c r=\"E1\" t=\"s\"><v>0</v></c><c r=\"F1\" t=\"s\"><v>1.5</v></c>"
       "<c r=\"G1\" t=\"s\"><v> 1 </v></c><c r=\"H1\" t=\"s\"/></row>",
       {{"", "", "", "", "s0", "", "s1"}},
       {s + "1 行 A 列: 共有文字列 99999 がありません",
        s + "1 行 B 列: 共有文字列の番号「-1」が読めません",
        s + "1 行 C 列: 共有文字列 18446744073709551616 がありません",
        s + "1 行 D 列: 共有文字列の番号がありません",
        s + "1 行 F 列: 共有文字列の番号「1.5」が読めません"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Two shared strings, so indexes 0 and 1 are the valid ones in every case.
    const NotedSheet read = ReadNoted(XlsxBytes({{"Sheet1", k.rows}}, {"s0", "s1"}));
    ASSERT_EQ(read.error, WorkbookError::kNone);
    EXPECT_EQ(read.rows, k.expected);
    EXPECT_EQ(read.notes, k.notes);
    // The count is kept separately from the list of notes, so both have to agree.
    EXPECT_EQ(read.note_count, k.notes.size());
  }
}

// XFD is column 24 * 676 + 6 * 26 + 4 = 16384, the last one. A cell beyond it must cost nothing
// but its note, and the rows after it must still be read.
TEST(Xlsx, CellsPastColumnXfdOrRow1048576AreLeftOutAndNamed) {
  const auto c = InlineCell;
  const std::string s = "シート「Sheet1」 ";
  // The cell without a reference follows XFE1 and is therefore XFF, so counting goes on beyond the
  // edge. Its note gives row and column, while a cell with a reference is quoted as written. The
  // last reference has far more letters than any column number could hold and still has to be seen
  // as too far right.
  const NotedSheet wide = ReadNoted(XlsxBytes(
      {{"Sheet1", "<row r=\"1\">" + c("A1", "a") + c("XFD1", "xfd") + c("XFE1", "xfe") +
                      c(nullptr, "next") + c("ZZZZZZZZZZZZZZZZ1", "far") + "</row><row r=\"2\">" +
                      c("A2", "a2") + "</row>"}}));
  ASSERT_EQ(wide.error, WorkbookError::kNone);
  ASSERT_EQ(wide.rows.size(), 2u);
  EXPECT_EQ(wide.rows[0].size(), kSheetColumns);
  EXPECT_EQ(wide.rows[0].front(), "a");
  EXPECT_EQ(wide.rows[0].back(), "xfd");
  EXPECT_EQ(wide.rows[1].front(), "a2");
  EXPECT_EQ(wide.notes, (std::vector<std::string>{
                            s + "セル「XFE1」: XFD 列より右のセルは読み込めません",
                            s + "1 行 XFF 列: XFD 列より右のセルは読み込めません",
                            s + "セル「ZZZZZZZZZZZZZZZZ1」: XFD 列より右のセルは読み込めません"}));

  // Row 1048576 is the last one kept. The unnumbered row after 1048577 is counted as 1048578, so
  // its note names the place it would have had.
  const NotedSheet deep = ReadNoted(
      XlsxBytes({{"Sheet1", "<row r=\"1\">" + c("A1", "a") + "</row><row r=\"1048576\">" +
                                c("A1048576", "last") + "</row><row r=\"1048577\">" +
                                c("A1048577", "past") + c(nullptr, "nx") + "</row><row>" +
                                c(nullptr, "after") + "</row>"}}),
      {}, false);
  ASSERT_EQ(deep.error, WorkbookError::kNone);
  EXPECT_EQ(deep.row_count, kSheetRows);
  EXPECT_EQ(deep.notes, (std::vector<std::string>{
                            s + "セル「A1048577」: 1,048,576 行より下のセルは読み込めません",
                            s + "1048577 行 B 列: 1,048,576 行より下のセルは読み込めません",
                            s + "1048578 行 A 列: 1,048,576 行より下のセルは読み込めません"}));
}

// Rows outside the sheet must be turned away before any gap is filled with records.
TEST(Xlsx, AHugeRowNumberMakesNoRecordsForTheGap) {
  // An archive of a few hundred bytes once made a terabyte of empty records.
  const std::string bytes = XlsxBytes(
      {{"Sheet1", "<row r=\"1099511627776\"><c><v>1</v></c><c t=\"s\"><v>0</v></c></row>"
                  "<row r=\"99999999999999999999999\"><c><v>2</v></c></row>"}},
      {"s0"});
  const NotedSheet read = ReadNoted(bytes);
  ASSERT_EQ(read.error, WorkbookError::kNone);
  EXPECT_EQ(read.row_count, 0u);
  // Two notes from the first row, which has two cells, and one from the second. The second row
  // number does not fit in 64 bits, so its note has to repeat the digits from the file instead of
  // a parsed value.
  ASSERT_EQ(read.note_count, 3u);
  EXPECT_EQ(read.notes[0],
            "シート「Sheet1」 1099511627776 行 A 列: 1,048,576 行より下のセルは読み込めません");
  EXPECT_EQ(read.notes[2], "シート「Sheet1」 99999999999999999999999 行 A 列: 1,048,576 "
                           "行より下のセルは読み込めません");
  // A few cells far apart within the bounds would pad the rows to gigabytes:
  // refused as an oversized workbook, as a zip bomb is.
  TableBuilder table(true);
  // Both cells are valid places, so the sheet's bounds do not help. Padded to a rectangle they
  // make 16384 * 1048576 = 2^34 fields, and at one separator or line end each that is 16 GiB
  // before any text.
  EXPECT_EQ(ReadWorkbookSheet(XlsxBytes({{"Sheet1", "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c>"
                                                    "</row><row r=\"1048576\"><c r=\"A1048576\">"
                                                    "<v>1</v></c></row>"}}),
                              SourceKind::kXlsx, 0, table),
            WorkbookError::kTooLarge);
}

// In the 1904 date system serial 0 is January 1, 1904. The workbook's own setting has to reach the
// date formatting, or every date would be years off.
TEST(Xlsx, Date1904Workbooks) {
  const std::string styles = "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
  EXPECT_EQ(ReadSheet(XlsxBytes({{"S", "<row><c r=\"A1\" s=\"1\"><v>0</v></c></row>"}}, {},
                                styles, true)),
            (Rows{{"1904/1/1"}}));
}

// Both formats hold the same two sheets, so one loop can demand the same answers from either
// reader. Names come back with their entities decoded, since they are shown to the user and
// compared with what the user typed.
TEST(Workbooks, SheetNamesAndTheSheetChosen) {
  const std::string xlsx = XlsxBytes({{"一覧", "<row><c><v>1</v></c></row>"},
                                      {"Sheet &amp; 2", "<row><c><v>2</v></c></row>"}});
  const std::string ods = OdsBytes(
      {{"一覧", "<table:table-row><table:table-cell office:value-type=\"float\" "
               "office:value=\"1\"><text:p>1</text:p></table:table-cell></table:table-row>"},
       {"Sheet &amp; 2", "<table:table-row><table:table-cell office:value-type=\"float\" "
                         "office:value=\"2\"><text:p>2</text:p></table:table-cell>"
                         "</table:table-row>"}});
  for (const std::string& bytes : {xlsx, ods}) {
    const SheetNames names = WorkbookSheetNames(bytes, SourceKindOf(bytes));
    EXPECT_EQ(names.error, WorkbookError::kNone);
    EXPECT_EQ(names.names, (std::vector<std::string>{"一覧", "Sheet & 2"}));
    EXPECT_EQ(ReadSheet(bytes, 1), Rows{{"2"}});
    TableBuilder table(true);
    // Sheets are counted from 0 here, so index 2 is the first one past the end.
    EXPECT_EQ(ReadWorkbookSheet(bytes, SourceKindOf(bytes), 2, table), WorkbookError::kNoSheet);
  }
  // An exact name is tried first; otherwise the text is a number counted from 1. So "2" finds
  // index 1, and in {"2", "1"} the text "1" finds the sheet with that name at index 1, not the
  // first sheet. Zero and numbers past the end find nothing.
  EXPECT_EQ(SheetIndex("Sheet & 2", {"一覧", "Sheet & 2"}), 1u);
  EXPECT_EQ(SheetIndex("2", {"一覧", "Sheet & 2"}), 1u);
  EXPECT_EQ(SheetIndex("1", {"2", "1"}), 1u);  // a name before a number
  EXPECT_EQ(SheetIndex("3", {"a", "b"}), std::nullopt);
  EXPECT_EQ(SheetIndex("0", {"a", "b"}), std::nullopt);
}

// The paragraph text, when there is one, wins over the stored value: 42 is shown as "42.00" and
// the date in its own format. Without a paragraph the value attribute is used, as for 42.5 and the
// last string. Comments on a cell stay out, two paragraphs are joined by one space, and a counted
// space element gives that many spaces.
TEST(Ods, CellsAsTheSpreadsheetShowsThem) {
  const std::string rows =
      "<table:table-column table:number-columns-repeated=\"1024\"/>"
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>氏名</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"42.5\"/>"
      "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"string\" "
      "office:string-value=\"\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p>"
      "</table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p>メモ</text:p></table:table-cell>"
      "<table:table-cell table:number-columns-repeated=\"1020\"/></table:table-row>"
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>山<text:span>田"
      "</text:span><text:s text:c=\"2\"/>太郎</text:p><office:annotation><text:p>注記</text:p>"
      "</office:annotation></table:table-cell>"
      "<table:table-cell office:value-type=\"float\" office:value=\"42\"><text:p>42.00</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"date\" "
      "office:date-value=\"2024-01-05\"><text:p>05/01/24</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p>1行目</text:p><text:p>2行目</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"boolean\" "
      "office:boolean-value=\"false\"><text:p>FALSE</text:p></table:table-cell>"
      "<table:table-cell table:formula=\"of:=NA()\"><text:p>#N/A</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\" office:string-value=\"属性\"/>"
      "</table:table-row>"
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
      "office:value-type=\"time\" office:time-value=\"PT10H30M00S\"><text:p>10:30</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>0123</text:p>"
      "</table:table-cell></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
      "table:number-columns-repeated=\"1024\"/></table:table-row>";
  // The two empty rows in the middle are kept because filled rows follow them, and the 1048570 at
  // the end are dropped. The 1020 repeated empty cells add no width either: the seven columns come
  // from the second row.
  EXPECT_EQ(ReadSheet(OdsBytes({{"S", rows}})),
            (Rows{{"氏名", "42.5", "#DIV/0!", "メモ", "", "", ""},
                  {"山田  太郎", "42.00", "05/01/24", "1行目 2行目", "FALSE", "#N/A", "属性"},
                  {"", "", "", "", "", "", ""},
                  {"", "", "", "", "", "", ""},
                  {"10:30", "0123", "", "", "", "", ""},
                  {"10:30", "0123", "", "", "", "", ""}}));
}

// Repeats are 64-bit so that a test can ask for far more rows than a sheet has. The attribute is
// left out for a single row, as a plain file would have it.
std::string OdsRow(const std::string& cells, std::uint64_t repeats = 1) {
  return "<table:table-row" +
         (repeats > 1 ? " table:number-rows-repeated=\"" + std::to_string(repeats) + "\"" : "") +
         ">" + cells + "</table:table-row>";
}

// Writes no value type, so the reader has to take the text from the paragraph alone. Empty text
// makes a cell with no content, which counts for position but not as data.
std::string OdsCell(const std::string& text, std::uint64_t repeats = 1) {
  return "<table:table-cell" +
         (repeats > 1 ? " table:number-columns-repeated=\"" + std::to_string(repeats) + "\""
                      : "") +
         (text.empty() ? "/>" : "><text:p>" + text + "</text:p></table:table-cell>");
}

TEST(Ods, RepeatsStopAtTheSheetsBoundsAndWhatLiesBeyondIsNamed) {
  const std::string s = "シート「S」 ";
  const std::string rows_beyond = ": 1,048,576 行より下のセルは読み込めません";
  // Repeated rows that hold something fill the sheet to its last row.
  const NotedSheet filled = ReadNoted(
      OdsBytes({{"S", OdsRow(OdsCell(""), kSheetRows - 1) + OdsRow(OdsCell("y"), 3) +
                          OdsRow(OdsCell("z"))}}),
      {}, false);
  ASSERT_EQ(filled.error, WorkbookError::kNone);
  EXPECT_EQ(filled.row_count, kSheetRows);
  EXPECT_EQ(filled.notes, (std::vector<std::string>{s + "1048577 行 A 列" + rows_beyond,
                                                    s + "1048579 行 A 列" + rows_beyond}));
  // Empty rows repeated past any sheet are no records; what follows them
  // lies beyond.
  const NotedSheet far = ReadNoted(OdsBytes(
      {{"S", OdsRow(OdsCell("a")) + OdsRow(OdsCell("", 1024), 1099511627776) +
                 OdsRow(OdsCell("") + OdsCell("z"))}}));
  ASSERT_EQ(far.error, WorkbookError::kNone);
  EXPECT_EQ(far.rows, Rows{{"a"}});
  EXPECT_EQ(far.notes, (std::vector<std::string>{s + "1099511627778 行 B 列" + rows_beyond}));
  // Repeated cells fill the row to XFD.
  const NotedSheet wide = ReadNoted(OdsBytes(
      {{"S", OdsRow(OdsCell("", kSheetColumns - 4) + OdsCell("w", 10) + OdsCell("v")) +
                 OdsRow(OdsCell("b"))}}));
  ASSERT_EQ(wide.error, WorkbookError::kNone);
  ASSERT_EQ(wide.rows.size(), 2u);
  ASSERT_EQ(wide.rows[0].size(), kSheetColumns);
  EXPECT_EQ(wide.rows[0][kSheetColumns - 5], "");
  EXPECT_EQ(wide.rows[0][kSheetColumns - 4], "w");
  EXPECT_EQ(wide.rows[0][kSheetColumns - 1], "w");
  EXPECT_EQ(wide.rows[1][0], "b");
  EXPECT_EQ(wide.notes,
            (std::vector<std::string>{s + "1 行 XFE 列: XFD 列より右のセルは読み込めません"}));
}

// The rows and cells of the inner table use the same element names as the sheet's own. They must
// neither end the outer cell nor move the column count, so "b" still lands in the second column.
TEST(Ods, ATableInsideACellAddsNothingToIt) {
  const std::string inner =
      "<table:table table:name=\"inner\"><table:table-row><table:table-cell "
      "office:value-type=\"string\"><text:p>inner</text:p></table:table-cell>"
      "</table:table-row></table:table>";
  EXPECT_EQ(ReadSheet(OdsBytes({{"S", OdsRow("<table:table-cell office:value-type=\"string\">"
                                             "<text:p>outer</text:p>" + inner +
                                             "</table:table-cell>" + OdsCell("b"))}})),
            (Rows{{"outer", "b"}}));
}

TEST(Ods, RepeatsThatWouldPassTheLimitOfTheRecordsAreRefused) {
  WorkbookLimits limits;
  // The XML of both sheets is only a few kilobytes, far below this 1 MiB, so a refusal can only
  // come from measuring the text as it expands.
  limits.max_entry_bytes = 1 << 20;
  std::string spaces;
  // Each element stands for 1048576 spaces, so a hundred of them put 100 MiB into one cell.
  for (int i = 0; i < 100; ++i) spaces += "<text:s text:c=\"1048576\"/>";
  const std::string many_spaces = OdsBytes({{"S", OdsRow(OdsCell("a" + spaces))}});
  // 4096 bytes times 100000 rows is about 390 MiB, while the row count alone is well inside the
  // sheet.
  const std::string long_rows =
      OdsBytes({{"S", OdsRow(OdsCell(std::string(4096, 'x')), 100000)}});
  for (const std::string& bytes : {many_spaces, long_rows}) {
    TableBuilder table(true);
    EXPECT_EQ(ReadWorkbookSheet(bytes, SourceKind::kOds, 0, table, limits),
              WorkbookError::kTooLarge);
  }
}

// ReadWorkbookSheetAndNames does in one go what listing the names and then reading a sheet do in
// two. It must give the same error, names, records and notes, for failing input as well.
TEST(Workbooks, ASheetReadAsItsNamesAreListedIsTheSheetReadAfterThem) {
  std::ifstream in(std::string(MIRN_TEST_DATA_DIR) + "/sheetjs_meibo.ods", std::ios::binary);
  const std::string written_elsewhere((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
  // A data file that cannot be opened reads as an empty string, which would otherwise pass as one
  // more equal pair.
  ASSERT_FALSE(written_elsewhere.empty());
  // The second sheet runs past XFD (16380 blanks, then ten copies), so there are left-out notes to
  // compare too.
  const std::string two_tables = OdsBytes(
      {{"一", OdsRow(OdsCell("a") + OdsCell("b")) + OdsRow(OdsCell("c"), 3)},
       {"二", OdsRow(OdsCell("", 16380) + OdsCell("d", 10))}});
  const std::string broken_after = OdsBytes({{"S", OdsRow(OdsCell("a"))}}).substr(0, 150);
  const std::string none = OdsBytes({});
  const std::string xlsx = XlsxBytes({{"S", "<row><c><v>1</v></c></row>"}, {"T", ""}});
  for (const std::string& bytes : {written_elsewhere, two_tables, broken_after, none, xlsx}) {
    // Goes past the last sheet on purpose, so the missing-sheet error is compared as well.
    for (std::size_t sheet = 0; sheet < 3; ++sheet) {
      SCOPED_TRACE(sheet);
      TableBuilder once(true), twice(true);
      const SheetNames read = ReadWorkbookSheetAndNames(bytes, SourceKindOf(bytes), sheet, once);
      SheetNames listed = WorkbookSheetNames(bytes, SourceKindOf(bytes));
      // The sheet is read only when its names could be listed; otherwise `twice` stays empty, and
      // the combined read has to leave `once` just as empty.
      if (listed.error == WorkbookError::kNone) {
        listed.error = ReadWorkbookSheet(bytes, SourceKindOf(bytes), sheet, twice);
      }
      EXPECT_EQ(read.error, listed.error);
      EXPECT_EQ(read.names, listed.names);
      const TableText a = std::move(once).Finish(), b = std::move(twice).Finish();
      EXPECT_EQ(std::string(a.bytes.begin(), a.bytes.end()),
                std::string(b.bytes.begin(), b.bytes.end()));
      EXPECT_EQ(a.left_out, b.left_out);
    }
  }
}

// A workbook comes from outside, so each kind of bad input needs an error that says what is wrong,
// and the limits have to act before memory is used up.
TEST(Workbooks, DamagedEncryptedAndOversizedArchivesAreRefused) {
  const std::string sheet = "<row><c><v>1</v></c></row>";
  const std::string good = XlsxBytes({{"S", sheet}});
  // A zip keeps its directory at the end, so half of the archive has lost it.
  std::string cut = good.substr(0, good.size() / 2);
  // XOR with a value other than zero changes every byte it touches, so the data is sure to differ
  // from the good archive.
  std::string flipped = good;
  // The deflated sheet is the first member: break its data.
  for (std::size_t i = 60; i < 90; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  // A sheet of 32 MiB of blanks: it deflates a thousandfold.
  const std::string bomb = ZipBytes(
      {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\" "
                           "xmlns:r=\"r\"/></sheets></workbook>"},
       {"xl/worksheets/sheet1.xml",
        "<worksheet><sheetData>" + std::string(32 << 20, ' ') + "</sheetData></worksheet>"}});
  const std::string not_xml = ZipBytes({{"xl/workbook.xml", "<workbook><sheets>"}});
  const std::string packed_encrypted =
      ZipBytes({{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}});
  // Small in every entry, but its repeated cells would make billions.
  const std::string repeated = OdsBytes(
      {{"S", "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
             "table:number-columns-repeated=\"16000\" office:value-type=\"string\">"
             "<text:p>x</text:p></table:table-cell></table:table-row>"}});
  const std::string ods_encrypted = OdsBytes(
      {{"S", ""}}, "<manifest:encryption-data manifest:checksum-type=\"SHA1\"/>");
  // The thousandfold packed sheet goes far beyond a ratio of 100.
  WorkbookLimits limits;
  limits.ratio_floor_bytes = 1 << 20;
  limits.max_ratio = 100;
  struct Case {
    const char* name;
    std::string bytes;
    WorkbookError expected;
  };
  const Case cases[] = {
      {"cut short", cut, WorkbookError::kDamaged},
      {"broken deflate data", flipped, WorkbookError::kDamaged},
      {"a zip bomb", bomb, WorkbookError::kTooLarge},
      {"XML that is not well formed", not_xml, WorkbookError::kDamaged},
      {"packed from an encrypted workbook", packed_encrypted, WorkbookError::kEncrypted},
      {"an encrypted .ods", ods_encrypted, WorkbookError::kEncrypted},
      {"repeated cells beyond measure", repeated, WorkbookError::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableBuilder table(true);
    // The names are listed first, as a caller would do, so the expected error may come from either
    // step. The sheet is read only if the listing found nothing wrong.
    WorkbookError error = WorkbookSheetNames(c.bytes, SourceKindOf(c.bytes), limits).error;
    if (error == WorkbookError::kNone) {
      error = ReadWorkbookSheet(c.bytes, SourceKindOf(c.bytes), 0, table, limits);
    }
    EXPECT_EQ(error, c.expected);
  }
  // A long shared string named by many small cells: the records would grow
  // past the limit though no entry does.
  std::string cells;
  // 2000 cells naming a string of 4096 bytes make about 8 MB of records, while the sheet itself
  // takes only 64000 bytes and the string is stored once.
  for (int i = 0; i < 2000; ++i) cells += "<row><c t=\"s\"><v>0</v></c></row>";
  WorkbookLimits small;
  small.max_entry_bytes = 1 << 20;
  TableBuilder named(true);
  EXPECT_EQ(ReadWorkbookSheet(XlsxBytes({{"S", cells}}, {std::string(4096, 'x')}),
                              SourceKind::kXlsx, 0, named, small),
            WorkbookError::kTooLarge);
  // Counted as it inflates, not as declared: the limits hold while reading.
  WorkbookLimits tight;
  // Only the size limit is lowered here; the others keep their defaults. 32 MiB of blanks has to
  // stop at 1 MiB.
  tight.max_entry_bytes = 1 << 20;
  TableBuilder table(true);
  EXPECT_EQ(ReadWorkbookSheet(bomb, SourceKind::kXlsx, 0, table, tight), WorkbookError::kTooLarge);
}

// The whole way from a stored file to the records in SharedData, with the sheet question answered
// by a scripted desktop.
TEST(ReadSourceFile, AWorkbookBecomesTheRecords) {
  testing::MemoryFileStore files;
  const std::string shared_heading = "<row><c t=\"inlineStr\"><is><t>氏名</t></is></c>"
                                     "<c t=\"inlineStr\"><is><t>電話</t></is></c></row>";
  files.files["/m.xlsx"] = XlsxBytes(
      {{"表1", shared_heading + "<row><c t=\"inlineStr\"><is><t>𠮷田</t></is></c>"
                               "<c><v>312345678</v></c></row>"},
       {"表2", "<row><c><v>2</v></c></row>"}});
  // With a heading the first record is counted apart, so the same sheet gives one data record
  // instead of two.
  for (const bool heading : {false, true}) {
    SCOPED_TRACE(heading);
    SharedData data;
    data.SrcReading.heading = heading;
    data.SrcReading.ask_sheet = true;
    RecordingDesktop desktop;
    // The answer is an index into the entries shown, counted from 0, so this picks the first
    // sheet.
    desktop.entry_answers.push_back(0);
    ASSERT_TRUE(ReadSourceFile(data, "/m.xlsx", desktop, files));
    ASSERT_EQ(desktop.entry_requests.size(), 1u);
    EXPECT_EQ(desktop.entry_requests[0].text, kSheetQuestion);
    EXPECT_EQ(desktop.entry_requests[0].entries, (std::vector<std::string>{"表1", "表2"}));
    EXPECT_EQ(data.SrcReading.kind, SourceKind::kXlsx);
    EXPECT_EQ(data.SrcReading.sheet_name, "表1");
    ASSERT_EQ(data.SrcLineCount(), heading ? 1u : 2u);
    // The record number equals the count because data records are counted from 1, in both rounds
    // the row after the heading texts. The values are compared as raw CP932 bytes, with the
    // unmappable first character already replaced by its mark.
    EXPECT_EQ(LineValues(data.SrcLines[data.SrcLineCount()], ','),
              (std::vector<std::string>{"\x81\xAC\x93\x63", "312345678"}));
    EXPECT_EQ(data.SrcReading.has_heading, heading);
    // The report of what CP932 cannot hold counts records as the window does.
    ASSERT_EQ(data.SrcReading.unmapped.size(), 1u);
    // Record and column are both counted from 1 here, unlike the positions TableBuilder gives. The
    // row is record 1 when the heading is set apart and record 2 when it is not.
    EXPECT_EQ(data.SrcReading.unmapped[0],
              (UnmappedCharacter{heading ? 1u : 2u, 1, U'\U00020BB7'}));
    ASSERT_EQ(desktop.messages.size(), 1u);
  }
  // キャンセル in the sheet list reads nothing and keeps the records.
  SharedData data;
  data.SrcReading.ask_sheet = true;
  RecordingDesktop desktop;
  // An empty answer stands for the dialog being cancelled. The read reports failure through its
  // result and SrcOpenFailed, but shows no message, since the user chose to stop.
  desktop.entry_answers.push_back(std::nullopt);
  EXPECT_FALSE(ReadSourceFile(data, "/m.xlsx", desktop, files));
  EXPECT_TRUE(data.SrcOpenFailed);
  EXPECT_TRUE(desktop.messages.empty());
  // A damaged workbook is refused with its reason and the file name.
  files.files["/bad.xlsx"] = files.files["/m.xlsx"].substr(0, 200);
  EXPECT_FALSE(ReadSourceFile(data, "/bad.xlsx", desktop, files));
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            WorkbookErrorMessage(WorkbookError::kDamaged) + "\n/bad.xlsx");
  EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kExclamation);
}

}  // namespace
}  // namespace mirn
