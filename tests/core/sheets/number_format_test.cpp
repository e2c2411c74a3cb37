/*
 * Pins how a number format code turns a value into shown text, in two stages. The NumberFormat
 * tests hand one value and one code to ShowNumber, or a text to ShowText, and compare the result
 * with tables of expected strings. The ShownValues tests send whole xlsx, xls and ods files
 * through ReadCells, so the formats are also found by way of each file's own styles. Cells come
 * back as CP932 records and are turned to UTF-8 before they are compared, and formats that cannot
 * be followed must leave a note in left_out as well as a plain value.
 */
#include "core/sheets/number_format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/read/source_kind.h"
#include "core/sheets/cell_values.h"
#include "core/sheets/table_builder.h"
#include "core/sheets/workbook.h"
#include "core/text/cp932.h"
#include "tests/support/split_values.h"
#include "tests/support/workbook_files.h"

namespace mirn {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// One row of a table: a code, a value and the text wanted. Whole-number constants may fill `value`
// inside the braces only when a double holds them exactly, which is why 123456789012345678.0 is
// written as a double.
struct Shown {
  const char* code;
  double value;
  const char* text;  // as LibreOffice Calc 7.4 shows it in a Japanese locale
};

// Runs a table with EXPECT checks, so a wrong row does not hide the rows after it. Dates count
// from the 1900 system here; the 1904 system needs a direct call to ShowNumber.
void ExpectShown(const std::vector<Shown>& cases) {
  for (const Shown& c : cases) {
    // The code is the part of the trace to search for: std::to_string keeps six decimals, so
    // 1.23e-05 prints as 0.000012 and -1e-20 as -0.000000.
    SCOPED_TRACE(std::string(c.code) + " with " + std::to_string(c.value));
    const ShownNumber shown = ShowNumber(c.value, c.code, false);
    EXPECT_EQ(shown.text, c.text);
    // Checked apart from the text because "understood" speaks of the code: a value out of a date
    // format's reach shows #FMT and still counts as understood.
    EXPECT_TRUE(shown.understood);
  }
}

// Digits fill the placeholders from the right: under 000-0000, 590497 is padded to 0590497 and the
// hyphen stays four digits from the end, giving 059-0497. At most 15 significant digits are kept,
// so 123456789012345678 ends in 346000. A comma after the last digit place divides by 1000:
// 987654.321 under "0.0," is 987.654, shown as 987.7.
TEST(NumberFormat, DigitsGroupingRoundingAndPercentAsTheSpreadsheetShowsThem) {
  // In the exponent rows, three integer places make the exponent a multiple of three: 0.4 becomes
  // 400.0E-3 and 4481 becomes 4.5E+3. Rounding can carry into the exponent, so 0.9999999 shows as
  // 1.00E+0 and not as 10.00E-1.
  ExpectShown({
      {"0000000", 590497, "0590497"},
      {"00000", 5437, "05437"},
      {"000-0000", 590497, "059-0497"},
      {"000-0000", 1234567.891, "123-4568"},
      {"#,##0", 3098086, "3,098,086"},
      {"#,##0", 0, "0"},
      {"#,##0", -1234.5, "-1,235"},
      {"0.00", 80389.227, "80389.23"},
      {"0.00", 1.005, "1.01"},  // rounded on the decimal digits, not the binary value
      {"0.00", 2.675, "2.68"},
      {"0.00", -0.001, "0.00"},  // no sign on a value that rounds to zero
      {"0", 0.5, "1"},
      {"0", -0.5, "-1"},
      {"0", 123456789012345678.0, "123456789012346000"},
      {"#.##", 43585, "43585"},
      {"#.##", 0.333333333333, ".33"},
      {"#.##", -0.4, "-.4"},
      {"?.??", 47186.9, "47186.9 "},
      {"0.0,", 987654.321, "987.7"},
      {"#,##0,", 123456789012345678.0, "123,456,789,012,346"},
      {"0.0%", 0.4758, "47.6%"},
      {"0.0%", 0.001, "0.1%"},
      {"0.00E+00", 590497, "5.90E+05"},
      {"0.00E+0", -0.001, "-1.00E-3"},
      {"0.00E+0", 0.9999999, "1.00E+0"},
      {"##0.0E+0", 0.4, "400.0E-3"},
      {"##0.0E+0", 4481, "4.5E+3"},
  });
}

// A "?" keeps its width with a space, the numerator padded on the left and the denominator on the
// right, so 0.5 under two places each is "  1/2 ". The nearest fraction wins even when it is far
// off: 0.0625 lies 0.0486 from 1/9 but 0.0625 from zero, so it shows 1/9. A denominator written in
// the code is kept as it is, hence 2/4 and not 1/2.
TEST(NumberFormat, FractionsAsTheSpreadsheetShowsThem) {
  // The \? in these literals is a plain question mark. Written bare, two question marks before a
  // slash form a trigraph, which older C++ modes read as a backslash.
  ExpectShown({
      {"# ?/?", 0.5, " 1/2"},
      {"# ?/?", 12.3456, "12 1/3"},
      {"# ?/?", 0.0625, " 1/9"},  // the nearest of the denominators up to 9
      {"# ?/?", 2.999, "3    "},  // no fraction: spaces in its place
      {"# ?/?", 0, "0    "},
      {"# ?/?", -0.5, "- 1/2"},
      {"# ?\?/?\?", 0.4758, " 39/82"},
      {"# ?\?/?\?", 0.5, "  1/2 "},
      {"# ?\?\?/?\?\?", 3.14159265, "3  16/113"},
      {"# ?\?\?/?\?\?", 0.001, "   1/999"},
      {"?/?", 12.3456, "37/3"},
      {"?/?", 5, "5/1"},
      {"0 ?/?", 0.333333, "0 1/3"},
      {"# ?/4", 0.5, " 2/4"},
      {"# ?/8", 0.0625, "0   "},  // half of an eighth: the smaller numerator
      {"# ?/8", 12.3456, "12 3/8"},
  });
}

// Numbers are spelt with units, in groups of four digits. DBNum1 leaves out the one before 十 and 百
// but writes it before 千, 万 and 兆: 105 is 百五, 1010 is 一千十. With decimals, the places after the
// point are read digit by digit, as is a yyyy year, while months and days are spelt as numbers.
// Grouping commas leave no trace, and DBNum3 just swaps in full-width digits.
TEST(NumberFormat, KanjiNumeralsAsTheSpreadsheetShowsThem) {
  ExpectShown({
      {"[DBNum1]0", 45647, "四万五千六百四十七"},
      {"[DBNum1]0", 1234567, "百二十三万四千五百六十七"},
      {"[DBNum1]0", 105, "百五"},
      {"[DBNum1]0", 1010, "一千十"},
      {"[DBNum1]0", 10000, "一万"},
      {"[DBNum1]0", 0.4758, "〇"},
      {"[DBNum1]0", -12, "−十二"},
      {"[DBNum1]0", 1e15, "一千兆"},
      {"[DBNum1]#,##0", 45647, "四万五千六百四十七"},
      {"[DBNum1]0.00", -0.5, "−〇・五〇"},
      {"[DBNum2]0", 45647, "四萬伍阡六百四拾七"},
      {"[DBNum2]0", 1010, "壱阡拾"},
      {"[DBNum3]0", -0.5, "－１"},
      {"[DBNum3]0", 45647, "４５６４７"},
      {"[DBNum1]ggge\"年\"m\"月\"d\"日\"", 45647, "令和六年十二月二十一日"},
      {"[DBNum1]ggge\"年\"m\"月\"d\"日\"", 43586, "令和元年五月一日"},  // here 元年
      {"[DBNum1]ggge\"年\"m\"月\"d\"日\"", 1, "明治三十二年十二月三十一日"},
      {"[DBNum1]yyyy\"年\"m\"月\"d\"日\"", 45647, "二〇二四年十二月二十一日"},
      // The same numerals told by the locale's top byte, as LibreOffice writes them.
      {"[$-1B030411]ggge\\年m\\月d\\日", 43586, "令和元年五月一日"},
      {"[$-1D000411]0", 45647, "４５６４７"},
  });
}

// The section is chosen by the value before rounding: 99.5 fails [>=100] and then shows as
// small100, and 0.001 takes the first section and shows 0, not "zero". A section picked for
// negative values gets no sign of its own, so a minus has to be written in it: -0.4 under
// "0;-0;;@" gives -0. An empty section shows nothing, as zero does there.
TEST(NumberFormat, CurrencyLiteralsSectionsAndConditions) {
  ExpectShown({
      {"[$￥-411]#,##0", 643782, "￥643,782"},
      {"¥#,##0", -1234.5, "-¥1,235"},
      {"\"￥\"#,##0", 643782, "￥643,782"},
      {"\\¥#,##0;\"-¥\"#,##0", -1234.5, "-¥1,235"},
      {"\"TEL \"0", -1234.5, "-TEL 1235"},  // the sign before everything
      {"\\#0\\#", 5437, "#5437#"},
      {"0_);(0)", 590497, "590497 "},
      {"0_);(0)", -1234.5, "(1235)"},
      {"*-0", 5437, "5437"},  // a fill character fills no width
      {"#,##0;[Red]-#,##0", -1234.5, "-1,235"},
      {"0;\"neg \"0;\"zero\"", -1234.5, "neg 1235"},
      {"0;\"neg \"0;\"zero\"", 0, "zero"},
      {"0;\"neg \"0;\"zero\"", 0.001, "0"},
      {"0;-0;;@", -0.4, "-0"},
      {"0;-0;;@", 0, ""},
      {"[>=100]\"big\"0;\"small\"0", 99.5, "small100"},
      {"[>=100]\"big\"0;\"small\"0", -1234.5, "small1235"},
      {"[>=100]\"big\"0;\"small\"0", 100, "big100"},
      {"0.0%;[Red]-0.0%", -1e-20, "-0.0%"},
      {"#,##0.00_ ;[Red]\\-#,##0.00\\ ", -0.001, "-0.00 "},
      {"\"¥\"General", -0.4, "-¥0.4"},
      {"\"TEL \"@", 43585, "43585"},  // a number under a text format
  });
  // Texts take another path than numbers: ShowText uses the section with "@" and puts the text in
  // its place.
  const NumberFormat tel("\"TEL \"@");
  EXPECT_EQ(tel.ShowText("abc"), "TEL abc");
  EXPECT_TRUE(tel.changes_text());
  // Here the text section is the fourth, behind an empty one for zero, so the empty section must
  // still be counted.
  const NumberFormat sections("0;-0;;\"(\"@\")\"");
  EXPECT_EQ(sections.ShowText("abc"), "(abc)");
  // A code without a text section hands the text back as it came.
  EXPECT_EQ(NumberFormat("0.00").ShowText("abc"), "abc");
  // A lone "@" would give back the same text, so it does not count as changing it.
  EXPECT_FALSE(NumberFormat("@").changes_text());
}

// The count starts at 1899-12-30 for day 0, so day 33 is 1900-02-01. The code decides how a value
// just short of midnight falls: 0.9999999 stays on 1899/12/30 as a date alone, but with a time
// beside the date it is rounded and carries over to 1899/12/31 00:00. Decimals of a second are
// rounded too: 0.9999 is 86391.36 seconds, shown as 23:59:51.4.
TEST(NumberFormat, JapaneseDatesErasAndTimes) {
  // "mm" means minutes next to hours or seconds and months elsewhere; "yyyy/mm/dd hh:mm" has both.
  // In brackets, hours or minutes are not wrapped at a day: 61.25 days are 1470 hours.
  ExpectShown({
      {"yyyy\"年\"m\"月\"d\"日\"", 25000.5, "1968年6月11日"},
      {"ggge\"年\"m\"月\"d\"日\"", 45647, "令和6年12月21日"},
      {"[$-411]ggge\"年\"m\"月\"d\"日\"", 34932, "平成7年8月21日"},
      {"[$-1030411]ggge\\年m\\月d\\日", 34932, "平成7年8月21日"},
      // The first day of each era, and the day before; the first year is 1,
      // not 元年, as the spreadsheet shows it.
      {"ggge\"年\"m\"月\"d\"日\"", 43585, "平成31年4月30日"},
      {"ggge\"年\"m\"月\"d\"日\"", 43586, "令和1年5月1日"},
      {"ggge\"年\"m\"月\"d\"日\"", 32515, "昭和64年1月7日"},
      {"ggge\"年\"m\"月\"d\"日\"", 32516, "平成1年1月8日"},
      {"ggge\"年\"m\"月\"d\"日\"", 4481, "明治45年4月7日"},
      {"ggge\"年\"m\"月\"d\"日\"", 9496, "大正14年12月30日"},
      {"gge", 32515, "昭64"},
      {"ge", 43586, "R1"},
      {"ee\"年\"", 43586, "01年"},
      {"[$-411]ge.m.d", 10597, "S4.1.4"},
      {"yyyy/m/d", 10597, "1929/1/4"},
      {"yyyy/mm/dd", 10597, "1929/01/04"},
      {"yy/mm/dd", 33, "00/02/01"},
      {"m/d", 1, "12/31"},  // day 1 is 1899-12-31, as the spreadsheet counts
      {"mmm", 46674, "10月"},
      {"mmmm", 46674, "十月"},
      {"mmmmm", 46674, "十"},
      {"ddd", 43585, "火"},
      {"aaaa", 43585, "火曜日"},
      {"[$-F800]dddd, mmmm dd, yyyy", 43585, "2019年04月30日（火曜日）"},
      {"yyyy/mm/dd", 0.9999999, "1899/12/30"},
      {"yyyy/mm/dd", -0.001, "1899/12/29"},
      {"h:mm:ss", 80389.227, "5:26:52"},  // a time of day is cut, not rounded
      {"h:mm:ss", 0.75, "18:00:00"},
      {"h:mm AM/PM", 0.9999999, "11:59 午後"},
      {"AM/PM h:mm", 0.75, "午後 6:00"},
      {"[$-409]AM/PM h:mm", 0.75, "PM 6:00"},
      {"A/P h:mm", 0.1, "a 2:24"},
      {"[$-F400]h:mm:ss AM/PM", 0.1, "02:24:00"},  // the system's long time
      {"mm:ss", 0.9999999, "59:59"},
      {"h:mm:ss.00", 1.23e-05, "0:00:01.06"},
      {"hh:mm:ss.0", 0.9999, "23:59:51.4"},
      {"[h]:mm", 61.25, "1470:00"},
      {"[h]:mm:ss", 0.9999999, "24:00:00"},  // elapsed time rounds
      {"[h]:mm:ss", -0.001, "-0:01:26"},
      {"[mm]:ss", 2.675, "3852:00"},
      {"[h]:mm", 590497, "#FMT"},
      {"yyyy/mm/dd hh:mm", 0.9999999, "1899/12/31 00:00"},
      {"yyyy/mm/dd hh:mm", -0.001, "1899/12/29 23:58"},
      {"yyyy/mm/dd hh:mm:ss", 2.675, "1900/01/01 16:12:00"},
      {"yyyy/mm/dd", 1e15, "#FMT"},
  });
  // With the 1904 flag set, day 0 is 1904-01-01. ExpectShown passes false, so this case stands by
  // itself.
  EXPECT_EQ(ShowNumber(0, "yyyy/m/d", true).text, "1904/1/1");
}

// An empty code, General in any case tried here and a lone "@" must all take the general path. The
// results are compared with GeneralNumber itself, so this test holds the two together and does not
// fix what a general number looks like.
TEST(NumberFormat, TheGeneralFormatIsTheGeneralNumber) {
  for (const char* code : {"", "General", "GENERAL", "@"}) {
    SCOPED_TRACE(code);
    const NumberFormat format(code);
    EXPECT_TRUE(format.general());
    for (const double value : {42.0, 0.1 + 0.2, -3.25, 1e20, 1.5}) {
      EXPECT_EQ(format.Show(value, false).text, GeneralNumber(value));
    }
  }
  // A literal beside General has to be written out, so such a code may not take the general
  // shortcut.
  EXPECT_FALSE(NumberFormat("0").general());
  EXPECT_FALSE(NumberFormat("\"¥\"General").general());
}

TEST(NumberFormat, WhatIsNotUnderstoodGivesThePlainValue) {
  for (const char* code : {"[DBNum4]0", "[DBNum2]yyyy", "[DBNum1]h:mm", "[DBNum3]0.0",
                           "[NatNum1]0", "B1yyyy", "0\"",
                           "[Red", "yyyy 0.0", "0.0 x", "[>=abc]0", "\\", "0.0/0", "?/?/?",
                           "# ?/x"}) {
    SCOPED_TRACE(code);
    // A value with three decimals tells the plain value apart from a rounded one.
    const ShownNumber shown = ShowNumber(80389.227, code, false);
    EXPECT_FALSE(shown.understood);
    EXPECT_EQ(shown.text, "80389.227");
  }
  // A value no section is for.
  EXPECT_FALSE(ShowNumber(5, "[>10]0", false).understood);
}

// Workbooks may name a format by id alone, with no code in the file. BuiltinFormatCode turns the
// id into a code, which then goes through the same ShowNumber as a written one.
TEST(NumberFormat, BuiltinIdsOfAJapaneseLocale) {
  struct Builtin {
    int id;
    double value;
    const char* text;
  };
  const Builtin cases[] = {
      {0, 1.5, "1.5"},           {1, 2.5, "3"},
      {3, 3098086, "3,098,086"}, {5, -1234, "¥-1,234"},
      {6, 1234, "¥1,234"},       {8, -1.5, "¥-1.50"},
      {9, 0.4758, "48%"},        {10, 0.4758, "47.58%"},
      {14, 45296, "2024/1/5"},   {20, 0.4375, "10:30"},
      {22, 45296.5, "2024/1/5 12:00"},
      {27, 45647, "R6.12.21"},   {28, 45647, "令和6年12月21日"},
      {31, 25000.5, "1968年6月11日"},
      {32, 0.4375, "10時30分"},  {33, 0.4375, "10時30分00秒"},
      {34, 45647, "2024年12月"}, {35, 45647, "12月21日"},
      {38, -1234, "(1,234)"},    {46, 1.5, "36:00:00"},
      {49, 42, "42"},            {57, 34932, "H7.8.21"},
      {58, 34932, "平成7年8月21日"},
  };
  for (const Builtin& c : cases) {
    SCOPED_TRACE(c.id);
    const ShownNumber shown = ShowNumber(c.value, BuiltinFormatCode(c.id), false);
    EXPECT_EQ(shown.text, c.text);
    EXPECT_TRUE(shown.understood);
  }
  // An id without a built-in code gives an empty code, which reads as General.
  EXPECT_TRUE(BuiltinFormatCode(163).empty());
  EXPECT_EQ(ShowNumber(0.5, BuiltinFormatCode(12), false).text, " 1/2");
}

// The note takes a column counted from zero and names it both ways: 2 becomes the third column, C,
// and 27 the 28th, AB, where the letters have passed Z.
TEST(NumberFormat, TheNoteNamesTheSheetTheColumnAndTheCode) {
  EXPECT_EQ(JapaneseText(FormatNotShownNote("名簿", 2, "# ?/?")),
            "シート「名簿」の 3 列目 (C): 表示形式「# ?/?」はこのとおりには表示できないため、"
            "値をそのまま書きました");
  EXPECT_NE(JapaneseText(FormatNotShownNote("S", 27, "0")).find("「S」の 28 列目 (AB)"), std::string::npos);
}

// Reads in binary so the bytes of a workbook stay as they are. A file that cannot be opened gives
// an empty string, so callers have to notice that themselves.
std::string DataFile(const std::string& name) {
  std::ifstream in(std::string(MIRN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The text as Mirn's CP932 records hold it, read back: 〓 for a character
// CP932 cannot hold.
std::string AsCp932(const std::string& utf8) {
  std::string cp932;
  // The loop has no step of its own: DecodeUtf8 moves `i` on, and must do so for a malformed
  // sequence too.
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<char32_t> code_point = DecodeUtf8(utf8, &i);
    // The same mark stands for bytes that do not decode and for characters CP932 lacks; the check
    // on code_point comes first, so an empty one is not dereferenced.
    if (!code_point || !AppendCp932(*code_point, cp932)) AppendCp932(U'〓', cp932);
  }
  return Utf8FromCp932(cp932);
}

// What a read gives, in UTF-8: cells by row and then column, both from zero, and the notes in
// Japanese in the order the table holds them.
struct SheetCells {
  Rows rows;
  std::vector<std::string> left_out;
};

// Reads the first sheet into a tab-separated table and takes its bytes apart again, so the tests
// see what a record really holds. The status is checked with EXPECT because ASSERT cannot be used
// in a function that returns a value.
SheetCells ReadCells(const std::string& bytes) {
  TableBuilder table(false);
  EXPECT_EQ(ReadWorkbookSheet(bytes, SourceKindOf(bytes), 0, table), WorkbookError::kNone);
  TableText text = std::move(table).Finish();
  SheetCells cells;
  // A view into text.bytes, so `text` has to outlive the loop.
  const std::string_view all(text.bytes.data(), text.bytes.size());
  for (std::size_t begin = 0; begin < all.size();) {
    const std::size_t end = all.find('\n', begin);
    std::vector<std::string> row;
    // Splitting comes before the conversion to UTF-8. That works on CP932 bytes because the second
    // byte of a character is 0x40 or above and so is never a tab or a line feed.
    for (const std::string& field : testing::LineValues(all.substr(begin, end - begin), '\t')) {
      row.push_back(Utf8FromCp932(field));
    }
    cells.rows.push_back(row);
    // Counts on a line feed after the last record as well: `begin` then equals all.size() and the
    // loop ends.
    begin = end + 1;
  }
  cells.left_out = JapaneseTexts(text.left_out);
  return cells;
}

// Workbooks of seeded number formats written by LibreOffice Calc itself, and
// the text it shows for every cell (its CSV export "as shown"), made by
// scripts/check-shown-values.
TEST(ShownValues, EveryCellAsLibreOfficeShowsItsOwnWorkbooks) {
  // Cells where LibreOffice, opening the file it wrote, shows other than the
  // value it stored: seconds of a date and time held to 15 digits, or as an
  // ISO date-time it reads back a hair below the second (12:00:59 for
  // 12:01:00 in some cells, and not in others).
  const std::set<std::string> known = {
      "1.xlsx C6", "1.xlsx C8", "1.xlsx C13", "1.xlsx C18", "1.xlsx C23", "2.xlsx B3",
      "2.xlsx B4", "2.xlsx B18", "3.xlsx M6", "3.xlsx M9", "3.xlsx M11", "3.xlsx M12",
      "3.xlsx M14", "3.xlsx M17", "3.xlsx M21", "3.xls M9", "3.ods M13", "3.styles.ods M13"};
  // An error value kept in an .xls as such (#DIV/0! in its record, as Excel
  // shows it) LibreOffice shows as #N/A, whatever error the record holds.
  const auto libreoffice_error = [](const std::string& kind, const std::string& want,
                                    const std::string& got) {
    // Kept narrow on purpose of the comparison: an .xls cell wanted as #N/A may read as #DIV/0!,
    // but a number or an empty cell in its place still fails.
    return kind == "xls" && want == "#N/A" && got.size() > 1 && got[0] == '#';
  };
  std::size_t equal = 0, cells = 0, known_seen = 0;
  for (const char* seed : {"1", "2", "3"}) {
    // The .ods as LibreOffice wrote it, and without the text of its cells
    // (shown through their data styles alone); both as the .ods shows them.
    for (const char* kind : {"xlsx", "xls", "ods", "styles.ods"}) {
      // A std::string, so the comparisons below look at the text and not at the pointer.
      const std::string kind_name = kind;
      // Seed 1 gives shown_values_1.xlsx, but shown_values_1_styles.ods for the copy without cell
      // texts. That copy shares the expected text of the plain .ods, shown_values_1_ods_shown.txt.
      const std::string name = std::string("shown_values_") + seed +
                               (kind_name == "styles.ods" ? "_" : ".") + kind;
      SCOPED_TRACE(name);
      const std::string bytes = DataFile(name);
      ASSERT_FALSE(bytes.empty());
      const SheetCells read = ReadCells(bytes);
      EXPECT_TRUE(read.left_out.empty());
      std::istringstream shown(DataFile(std::string("shown_values_") + seed + "_" +
                                        (kind_name == "styles.ods" ? "ods" : kind_name) +
                                        "_shown.txt"));
      std::string line;
      for (std::size_t row = 0; std::getline(shown, line); ++row) {
        const std::vector<std::string> expected = testing::LineValues(line, '\t');
        // Stops the test before a row is indexed that the read did not give.
        ASSERT_LT(row, read.rows.size());
        for (std::size_t column = 0; column < expected.size(); ++column) {
          // Spelt like the entries of `known`, such as "3.styles.ods M13". One letter per column
          // is enough for up to 26 columns.
          const std::string place = std::string(seed) + "." + kind + " " +
                                    static_cast<char>('A' + column) + std::to_string(row + 1);
          // The cells read have been through CP932, so the expected text makes the same trip;
          // otherwise each character CP932 lacks would count as a difference.
          const std::string want = AsCp932(expected[column]);
          const std::string& got = read.rows[row][column];
          ++cells;
          if (got == want) {
            ++equal;
          } else if (known.count(place) != 0 || libreoffice_error(kind_name, want, got)) {
            // Reached only by cells that differ, so a listed cell that matches counts as equal and
            // fails nothing.
            ++known_seen;
          } else {
            ADD_FAILURE() << place << ": LibreOffice shows \"" << want << "\", read \"" << got
                          << "\"";
          }
        }
      }
    }
  }
  // Three seeds, four kinds and 500 cells a sheet make 6000. Without this count, a missing or
  // short list of expected texts would compare fewer cells and still pass.
  EXPECT_EQ(cells, 3u * 4u * 25u * 20u);
  EXPECT_EQ(equal + known_seen, cells);
}

// The code [DBNum4]0 stands twice in column A and once in column C: A gets one note for its two
// cells, and C gets its own although the code is the same.
TEST(ShownValues, AFormatNotUnderstoodIsNotedOncePerColumn) {
  // A cell's s attribute counts from zero into cellXfs, and the entry there names the format:
  // s="1" leads to id 164 and so to [DBNum4]0.
  const std::string styles =
      "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"[DBNum4]0\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"[NatNum5]0\"/></numFmts>"
      "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
      "</cellXfs>";
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0.5</v></c><c r=\"B1\" s=\"2\"><v>3</v></c>"
      "<c r=\"C1\" s=\"1\"><v>2</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>1.25</v></c><c r=\"B2\" s=\"0\"><v>4</v></c></row>";
  const SheetCells read = ReadCells(testing::XlsxBytes({{"名簿", rows}}, {}, styles));
  // B2 is in the general format and needs no note. Row 2 has no third cell and is filled with an
  // empty one.
  EXPECT_EQ(read.rows, (Rows{{"0.5", "3", "2"}, {"1.25", "4", ""}}));
  EXPECT_EQ(read.left_out,
            (std::vector<std::string>{JapaneseText(FormatNotShownNote("名簿", 0, "[DBNum4]0")),
                                      JapaneseText(FormatNotShownNote("名簿", 1, "[NatNum5]0")),
                                      JapaneseText(FormatNotShownNote("名簿", 2, "[DBNum4]0"))}));
}

// Follows the ways a cell finds its data style. The first two columns pass on their default styles
// ce1 and ce2; ce3 has no data style and takes N3 from its parent ce4. N3 in turn hands values
// from zero up to N3P0 through its map.
TEST(ShownValues, OdsCellsWithoutTheirTextShowThroughTheirDataStyles) {
  // How the less plain values come out: embedded text at position 4 counts from the right, so
  // 590497 padded to seven digits is 059-0497. Below zero, N3 writes its own "-" and no second
  // sign is added. An exponent interval of 3 turns -27900 into -27.9E+3, and a display factor of
  // 1000 turns -4694864 into -4,694.9.
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:automatic-styles>"
      "<number:date-style style:name=\"N1\"><number:week-of-year/></number:date-style>"
      "<number:date-style style:name=\"N2\"><number:era number:style=\"long\" "
      "number:calendar=\"gengou\"/><number:year number:calendar=\"gengou\"/><number:text>年"
      "</number:text><number:month/><number:text>月</number:text><number:day/><number:text>日"
      "</number:text></number:date-style>"
      "<number:number-style style:name=\"N3P0\"><number:text>〒</number:text><number:number "
      "number:decimal-places=\"0\" number:min-integer-digits=\"7\"><number:embedded-text "
      "number:position=\"4\">-</number:embedded-text></number:number></number:number-style>"
      "<number:number-style style:name=\"N3\"><number:text>-</number:text><number:number "
      "number:decimal-places=\"0\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
      "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N3P0\"/>"
      "</number:number-style>"
      "<number:number-style style:name=\"N4\"><number:scientific-number "
      "number:decimal-places=\"1\" number:min-integer-digits=\"1\" "
      "number:min-exponent-digits=\"1\" number:exponent-interval=\"3\"/></number:number-style>"
      "<number:number-style style:name=\"N5\"><number:number number:decimal-places=\"1\" "
      "number:min-integer-digits=\"1\" number:grouping=\"true\" "
      "number:display-factor=\"1000\"/></number:number-style>"
      "<number:number-style style:name=\"N6\" number:transliteration-format=\"一\" "
      "number:transliteration-language=\"ja\"><number:number number:decimal-places=\"0\" "
      "number:min-integer-digits=\"1\"/></number:number-style>"
      "<style:style style:name=\"ce7\" style:family=\"table-cell\" style:data-style-name=\"N6\"/>"
      "<style:style style:name=\"ce5\" style:family=\"table-cell\" style:data-style-name=\"N4\"/>"
      "<style:style style:name=\"ce6\" style:family=\"table-cell\" style:data-style-name=\"N5\"/>"
      "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
      "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
      "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:parent-style-name=\"ce4\"/>"
      "<style:style style:name=\"ce4\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>"
      "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"名簿\">"
      "<table:table-column table:default-cell-style-name=\"ce1\"/>"
      "<table:table-column table:default-cell-style-name=\"ce2\"/>"
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"0.5\"/>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"2019-05-01\"/>"
      "<table:table-cell table:style-name=\"ce3\" office:value-type=\"float\" "
      "office:value=\"590497\"/><table:table-cell table:style-name=\"ce3\" "
      "office:value-type=\"float\" office:value=\"-1234567\"/><table:table-cell "
      "table:style-name=\"ce7\" office:value-type=\"float\" office:value=\"45647\">"
      "<text:p>45647</text:p></table:table-cell></table:table-row>"
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"0.25\">"
      "<text:p> 1/4</text:p></table:table-cell><table:table-cell office:value-type=\"date\" "
      "office:date-value=\"1989-01-07\"/><table:table-cell table:style-name=\"ce5\" "
      "office:value-type=\"float\" office:value=\"-27900\"/><table:table-cell "
      "table:style-name=\"ce6\" office:value-type=\"float\" office:value=\"-4694864\"/>"
      "</table:table-row>"
      "</table:table></office:spreadsheet></office:body></office:document-content>";
  // The mimetype entry comes first, as OpenDocument packages have it. There is no styles.xml here:
  // the styles inside content.xml are enough.
  const std::string ods = testing::ZipBytes(
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
       {"content.xml", content}});
  const SheetCells read = ReadCells(ods);
  // The week of the year is not understood: the cell's text stands in where
  // there is one, the plain value and a note where there is none.
  // A style shows over the text written with the cell (45647 here).
  EXPECT_EQ(read.rows,
            (Rows{{"0.5", "令和1年5月1日", "〒059-0497", "-1,234,567", "四万五千六百四十七"},
                  {" 1/4", "昭和64年1月7日", "-27.9E+3", "-4,694.9", ""}}));
  // A data style has no format code to quote, so the note names the element that was not
  // understood and the style it is in. The second cell of that column has its text and adds no
  // note.
  EXPECT_EQ(read.left_out,
            (std::vector<std::string>{JapaneseText(FormatNotShownNote("名簿", 0, "number:week-of-year (N1)"))}));
}

// Damage in styles.xml must not cost the cells: ReadCells still expects the read to succeed, and
// the cell keeps its written 0590497, not the bare value 590497.
TEST(ShownValues, ADamagedStylesPartLeavesTheWrittenTextAndIsNoted) {
  // A cell that shows through no style, beside a styles part cut short.
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
      "<office:spreadsheet><table:table table:name=\"S\"><table:table-row><table:table-cell "
      "office:value-type=\"float\" office:value=\"590497\"><text:p>0590497</text:p>"
      "</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>"
      "</office:document-content>";
  const std::string ods =
      testing::ZipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
                         {"styles.xml", "<office:document-styles><number:number-style"},
                         {"content.xml", content}});
  const SheetCells read = ReadCells(ods);
  EXPECT_EQ(read.rows, (Rows{{"0590497"}}));
  // An ASSERT, since the next line indexes the first note.
  ASSERT_EQ(read.left_out.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks that the note
  // opens with the part's name; the rest of its wording is left free.
  EXPECT_EQ(read.left_out[0].rfind("styles.xml: ", 0), 0u);
}

// The cell's type decides how far the format applies. A boolean is TRUE or FALSE in the general
// format but a number under a digit format, so true shows as 0000001. An error keeps its own text.
// A text changes under a format with "@", whether inline or shared, and stays as it is under
// digits.
TEST(ShownValues, XlsxBooleansErrorsAndTextsUnderTheirFormats) {
  const std::string styles =
      "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"0000000\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"&quot;TEL &quot;@\"/></numFmts>"
      "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
      "</cellXfs>";
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" s=\"1\" t=\"b\"><v>1</v></c>"
      "<c r=\"C1\" s=\"1\" t=\"e\"><v>#DIV/0!</v></c>"
      "<c r=\"D1\" s=\"2\" t=\"inlineStr\"><is><t>03-1234-5678</t></is></c>"
      "<c r=\"E1\" s=\"2\" t=\"s\"><v>0</v></c><c r=\"F1\" s=\"1\" t=\"s\"><v>0</v></c>"
      "<c r=\"G1\" s=\"1\"><v>590497</v></c><c r=\"H1\" t=\"b\"><v>0</v></c></row>";
  // The second argument is the list of shared strings; E1 and F1 both point at its entry 0.
  const SheetCells read = ReadCells(testing::XlsxBytes({{"S", rows}}, {"山田"}, styles));
  EXPECT_EQ(read.rows, (Rows{{"TRUE", "0000001", "#DIV/0!", "TEL 03-1234-5678", "TEL 山田",
                              "山田", "0590497", "FALSE"}}));
}

}  // namespace
}  // namespace mirn
