// The older binary workbook (.xls): its records as the spreadsheet shows
// their cells, and damaged or hostile files refused or reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/read/source_kind.h"
#include "core/sheets/number_format.h"
#include "core/sheets/workbook.h"
#include "core/text/cp932.h"
#include "tests/support/split_values.h"
#include "tests/support/xls_files.h"

namespace mirn {
namespace {

using namespace mirn::testing;  // the record makers
using Rows = std::vector<std::vector<std::string>>;

struct ReadXls {
  WorkbookError error = WorkbookError::kNone;
  Rows rows;                       // UTF-8
  std::vector<std::string> notes;  // what was left out
};

ReadXls Read(const std::string& bytes, std::size_t sheet = 0, const WorkbookLimits& limits = {}) {
  EXPECT_EQ(SourceKindOf(bytes), SourceKind::kXls);
  TableBuilder table(false);
  ReadXls read;
  read.error = ReadWorkbookSheet(bytes, SourceKind::kXls, sheet, table, limits);
  TableText text = std::move(table).Finish();
  const std::string_view all(text.bytes.data(), text.bytes.size());
  for (std::size_t begin = 0; begin < all.size();) {
    const std::size_t end = all.find('\n', begin);
    std::vector<std::string> row;
    for (const std::string& field : LineValues(all.substr(begin, end - begin), '\t')) {
      row.push_back(Utf8FromCp932(field));
    }
    read.rows.push_back(row);
    begin = end + 1;
  }
  read.notes = JapaneseTexts(text.left_out);
  return read;
}

std::string DataFile(const std::string& name) {
  std::ifstream in(std::string(MIRN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Xls, CellsOfEveryRecordKind) {
  const std::string globals = Sst({"共有の文字列", "二つ目"}, 2);
  const std::string cells =
      LabelCell(0, 0, "氏名") + SharedCell(0, 1, 1) + LabelCell(0, 2, "ascii") +
      NumberCell(1, 0, 80389.227) +
      Biff(0x027E, CellHead(1, 1) + Le32(590497u << 2 | 2)) +  // RK integer
      Biff(0x027E, CellHead(1, 2) + Le32(static_cast<std::uint32_t>(-1234) << 2 | 3)) +  // /100
      // MULRK: three cells from column 3, the last a double's high bits.
      Biff(0x00BD, Le16(1) + Le16(3) + Le16(15) + Le32(1u << 2 | 2) + Le16(15) + Le32(2u << 2 | 2) +
                       Le16(15) + Le32(0x3FF80000) + Le16(5)) +
      Biff(0x0205, CellHead(2, 0) + std::string("\x01\x00", 2)) +  // TRUE
      Biff(0x0205, CellHead(2, 1) + std::string("\x07\x01", 2)) +  // #DIV/0!
      Biff(0x0201, CellHead(2, 2)) +                               // blank
      SharedCell(2, 3, 0) + FormulaCell(3, 0, MarkedResult(0)) +
      Biff(0x0207, XlString("山田 太郎")) + FormulaCell(3, 1, NumberResult(0.333333333333333)) +
      FormulaCell(3, 2, MarkedResult(1, 0)) + FormulaCell(3, 3, MarkedResult(2, 0x2A)) +
      FormulaCell(3, 4, MarkedResult(3)) + FormulaCell(3, 5, MarkedResult(2, 0x0F)) +
      // A string result after the formula's shared part; a text with a rich run.
      FormulaCell(4, 0, MarkedResult(0)) + Biff(0x04BC, std::string(10, '\0')) +
      Biff(0x0207, XlString("0590497")) +
      Biff(0x00D6, CellHead(4, 1) + XlString("太字") + Le16(1) + Le32(0));
  const ReadXls read = Read(XlsBytes({{"名簿", cells}}, globals));
  EXPECT_EQ(read.error, WorkbookError::kNone);
  EXPECT_EQ(read.rows, (Rows{{"氏名", "二つ目", "ascii", "", "", ""},
                             {"80389.227", "590497", "-12.34", "1", "2", "1.5"},
                             {"1", "#DIV/0!", "", "共有の文字列", "", ""},
                             {"山田 太郎", "0.333333333333333", "0", "#N/A", "", "#VALUE!"},
                             {"0590497", "太字", "", "", "", ""}}));
  EXPECT_EQ(read.notes, std::vector<std::string>{});
}

TEST(Xls, CellsOutOfOrderArePlacedByTheirRowAndColumn) {
  const std::string cells =
      LabelCell(2, 1, "c") + LabelCell(0, 1, "b") + LabelCell(0, 0, "a") + NumberCell(1, 2, 7);
  const ReadXls read = Read(XlsBytes({{"S", cells}}));
  EXPECT_EQ(read.error, WorkbookError::kNone);
  EXPECT_EQ(read.rows, (Rows{{"a", "b", ""}, {"", "", "7"}, {"", "c", ""}}));
  EXPECT_EQ(read.notes, std::vector<std::string>{});
}

// Each number goes through the number format of its XF: a FORMAT record's
// code, or the built-in code of the id; a format not understood is said
// once for its column.
TEST(Xls, NumbersAsTheirFormatShowsThem) {
  const std::string globals = FormatRecord(164, "yyyy/mm/dd hh:mm") + FormatRecord(165, "0000000") +
                              Xf(164) + Xf(165) + Xf(14) + Xf(999);
  // The 16 general XFs follow these: 0 to 3 are the ones above.
  const std::string cells = NumberCell(0, 0, 45296.4375, 0) + NumberCell(0, 1, 590497, 1) +
                            NumberCell(0, 2, 45296, 2) + NumberCell(0, 3, 12.5, 3) +
                            NumberCell(1, 1, 5437, 1) + NumberCell(1, 4, 3.25, 4000);
  for (const bool date1904 : {false, true}) {
    SCOPED_TRACE(date1904 ? "1904" : "1900");
    const std::string mode = date1904 ? Biff(0x0022, Le16(1)) : "";
    const ReadXls read = Read(XlsBytes({{"書式", cells}}, mode + globals));
    EXPECT_EQ(read.error, WorkbookError::kNone);
    const auto shown = [&](double value, std::string_view code) {
      return ShowNumber(value, code, date1904).text;
    };
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0][0], shown(45296.4375, "yyyy/mm/dd hh:mm"));
    EXPECT_EQ(read.rows[0][0], date1904 ? "2028/01/06 10:30" : "2024/01/05 10:30");
    EXPECT_EQ(read.rows[0][1], shown(590497, "0000000"));
    EXPECT_EQ(read.rows[0][2], shown(45296, BuiltinFormatCode(14)));
    EXPECT_EQ(read.rows[0][2], date1904 ? "2028/1/6" : "2024/1/5");  // Japanese Excel's id 14
    EXPECT_EQ(read.rows[0][3], "12.5");  // an id without a code: the plain value
    EXPECT_EQ(read.rows[1][4], "3.25");  // an XF the file lacks: the same
    std::vector<std::string> expected;
    if (!ShowNumber(590497, "0000000", date1904).understood) {
      expected.push_back(
          "シート「書式」 B 列: 書式「0000000」を解釈できないため、数値をそのまま書きました");
    }
    expected.push_back(
        "シート「書式」 D 列: 書式「?」を解釈できないため、数値をそのまま書きました");
    expected.push_back(
        "シート「書式」 E 列: 書式「?」を解釈できないため、数値をそのまま書きました");
    EXPECT_EQ(read.notes, expected);
  }
}

// An SST longer than a record goes on in CONTINUE records; a string cut
// there goes on after a new flags byte, which may switch between one and
// two bytes a character. Rich-text runs and phonetic blocks are passed over.
TEST(Xls, SharedStringsGoOnInContinueRecords) {
  std::size_t count = 0;
  const std::string wide = Utf16Chars("カナ", &count);
  const std::string sst =
      Biff(0x00FC, Le32(3) + Le32(3) +
                       // "abcカナ": three one-byte characters here, ...
                       Le16(5) + std::string("\x00", 1) + "abc") +
      // ... the rest two bytes each after the flags byte.
      Biff(0x003C, "\x01" + wide +
                       // rich (2 runs) and phonetic (3 bytes) around "xy"
                       Le16(2) + "\x0C" + Le16(2) + Le32(3) + "xy" + std::string(8, 'r') + "ph") +
      Biff(0x003C, "p" + Le16(1) + std::string("\x00", 1) + "z");
  const std::string cells = SharedCell(0, 0, 0) + SharedCell(0, 1, 1) + SharedCell(0, 2, 2);
  const ReadXls read = Read(XlsBytes({{"S", cells}}, sst));
  EXPECT_EQ(read.error, WorkbookError::kNone);
  EXPECT_EQ(read.rows, (Rows{{"abcカナ", "xy", "z"}}));
  EXPECT_EQ(read.notes, std::vector<std::string>{});
}

TEST(Xls, SheetsByNameAndStreamsOfEverySize) {
  // A Workbook stream under 4096 bytes is kept in the mini stream, a larger
  // one in sectors of its own.
  std::string many;
  for (std::uint32_t r = 0; r < 400; ++r) many += NumberCell(r, 0, r);
  const std::string small = XlsBytes({{"一", LabelCell(0, 0, "x")}, {"二", LabelCell(0, 0, "y")}});
  const std::string large = XlsBytes({{"一", many}, {"二", LabelCell(0, 0, "y")}});
  for (const std::string& bytes : {small, large}) {
    const SheetNames names = WorkbookSheetNames(bytes, SourceKind::kXls);
    EXPECT_EQ(names.error, WorkbookError::kNone);
    EXPECT_EQ(names.names, (std::vector<std::string>{"一", "二"}));
    EXPECT_EQ(Read(bytes, 1).rows, (Rows{{"y"}}));
    TableBuilder table(false);
    EXPECT_EQ(ReadWorkbookSheet(bytes, SourceKind::kXls, 2, table), WorkbookError::kNoSheet);
  }
  EXPECT_EQ(Read(large).rows.size(), 400u);
  EXPECT_EQ(Read(large).rows[399], std::vector<std::string>{"399"});
  // Past 7 MB the allocation table's sectors are listed in DIFAT sectors
  // beyond the header's 109; the shared strings go on in CONTINUE records.
  std::string huge;
  std::vector<std::string> strings;
  for (std::uint32_t r = 0; r < 60000; ++r) {
    for (std::uint32_t c = 0; c < 7; ++c) huge += NumberCell(r, c, r * 10 + c);
    strings.push_back("行" + std::to_string(r));
    huge += SharedCell(r, 7, r);
  }
  const std::string file = XlsBytes({{"大", huge}}, Sst(strings, 60000));
  ASSERT_GT(ReadLe32(file, 72), 0u);  // DIFAT sectors
  const ReadXls read = Read(file);
  EXPECT_EQ(read.error, WorkbookError::kNone);
  ASSERT_EQ(read.rows.size(), 60000u);
  EXPECT_EQ(read.rows[59999], (std::vector<std::string>{"599990", "599991", "599992", "599993",
                                                        "599994", "599995", "599996", "行59999"}));
}

// The places of a sound file's parts, for breaking them one at a time.
struct Layout {
  std::size_t directory = 0;  // offset of the directory's first sector
  std::size_t workbook_entry = 0;
};
Layout LayoutOf(const std::string& file) {
  Layout layout;
  layout.directory = (ReadLe32(file, 48) + 1) * 512;
  layout.workbook_entry = layout.directory + 128;
  return layout;
}

// A file changed by `change` in its compound file or its records.
std::string Changed(std::string file, void (*change)(std::string&)) {
  change(file);
  return file;
}

TEST(Xls, DamagedAndHostileFilesAreRefused) {
  std::string many;
  for (std::uint32_t r = 0; r < 400; ++r) many += NumberCell(r, 0, r);
  const std::string small = XlsBytes({{"S", LabelCell(0, 0, "x")}});
  const std::string large = XlsBytes({{"S", many}});
  const auto sheet_record = [](const std::string& bound_name_etc) {
    return CompoundFileBytes({{"Workbook", Bof(0x0005) + bound_name_etc + Eof()}});
  };
  struct Case {
    const char* name;
    std::string bytes;
    WorkbookError error;
  };
  const Case cases[] = {
      {"a header and nothing",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'),
       WorkbookError::kUnsupported},
      {"cut within the header", small.substr(0, 300), WorkbookError::kDamaged},
      {"the directory past the file",
       Changed(small, [](std::string& f) { WriteLe32(f, 48, 9999); }), WorkbookError::kDamaged},
      {"an allocation table sector past the file",
       Changed(small, [](std::string& f) { WriteLe32(f, 76, 0x7FFFFFFF); }),
       WorkbookError::kDamaged},
      {"more allocation table sectors than the file holds",
       Changed(small, [](std::string& f) { WriteLe32(f, 44, 5000); }), WorkbookError::kDamaged},
      {"an allocation table chain past the header without its sectors",
       Changed(small,
               [](std::string& f) {
                 WriteLe32(f, 44, 110);
                 WriteLe32(f, 68, 1);
               }),
       WorkbookError::kDamaged},
      {"the workbook's chain turning back on itself",
       Changed(large,
               [](std::string& f) {
                 const std::uint32_t start = ReadLe32(f, LayoutOf(f).workbook_entry + 116);
                 WriteLe32(f, 512 + 4 * (start + 2), start);
               }),
       WorkbookError::kDamaged},
      {"the workbook's chain ending early",
       Changed(large,
               [](std::string& f) {
                 const std::uint32_t start = ReadLe32(f, LayoutOf(f).workbook_entry + 116);
                 WriteLe32(f, 512 + 4 * start, 0xFFFFFFFE);
               }),
       WorkbookError::kDamaged},
      {"a workbook larger than the file",
       Changed(large,
               [](std::string& f) { WriteLe32(f, LayoutOf(f).workbook_entry + 120, 0x7FFFFFFF); }),
       WorkbookError::kDamaged},
      {"a mini stream chain past its stream",
       Changed(small, [](std::string& f) { WriteLe32(f, LayoutOf(f).workbook_entry + 116, 5000); }),
       WorkbookError::kDamaged},
      {"a directory entry name longer than its room",
       Changed(small, [](std::string& f) { f[LayoutOf(f).workbook_entry + 64] = 'x'; }),
       WorkbookError::kDamaged},
      {"a sheet name longer than its record",
       sheet_record(Biff(0x0085, Le32(0) + std::string("\0\0\x40\0abc", 7))),
       WorkbookError::kDamaged},
      {"a sheet past the stream",
       sheet_record(Biff(0x0085, Le32(0x00FFFFFF) + std::string("\0\0\x01\0a", 5))),
       WorkbookError::kDamaged},
      {"a record longer than the stream",
       CompoundFileBytes({{"Workbook", Bof(0x0005) + Le16(0x00FC) + Le16(2000) + "abc"}}),
       WorkbookError::kDamaged},
      {"globals without their end", CompoundFileBytes({{"Workbook", Bof(0x0005)}}),
       WorkbookError::kDamaged},
      {"no BOF first", CompoundFileBytes({{"Workbook", Eof()}}), WorkbookError::kDamaged},
      {"encrypted (FILEPASS)", sheet_record(Biff(0x002F, Le16(1) + std::string(52, '\0'))),
       WorkbookError::kEncrypted},
      {"a package saved with a password",
       CompoundFileBytes({{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}}),
       WorkbookError::kEncrypted},
      {"BIFF5", CompoundFileBytes({{"Book", Biff(0x0809, Le16(0x0500) + Le16(5)) + Eof()}}),
       WorkbookError::kUnsupported},
      {"BIFF5 in a stream named Workbook",
       CompoundFileBytes({{"Workbook", Biff(0x0809, Le16(0x0500) + Le16(5)) + Eof()}}),
       WorkbookError::kUnsupported},
      {"BIFF4", CompoundFileBytes({{"Workbook", Biff(0x0409, Le16(0) + Le16(0x10)) + Eof()}}),
       WorkbookError::kUnsupported},
      {"no workbook in the compound file", CompoundFileBytes({{"WordDocument", "x"}}),
       WorkbookError::kUnsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkbookSheetNames(c.bytes, SourceKind::kXls).error, c.error);
    TableBuilder table(true);
    EXPECT_EQ(ReadWorkbookSheet(c.bytes, SourceKind::kXls, 0, table), c.error);
  }
}

// A sheet whose BOUNDSHEET points at no worksheet's BOF.
TEST(Xls, ASheetThatIsNotWhereItsEntrySaysIsRefused) {
  std::string stream = WorkbookStream({{"S", LabelCell(0, 0, "x")}});
  const std::size_t bound = stream.find(std::string("\x85\x00", 2));
  WriteLe32(stream, bound + 4, ReadLe32(stream, bound + 4) + 4);
  TableBuilder table(true);
  EXPECT_EQ(
      ReadWorkbookSheet(CompoundFileBytes({{"Workbook", stream}}), SourceKind::kXls, 0, table),
      WorkbookError::kDamaged);
}

// What cannot be read is left empty or out, and said, naming the sheet, the
// row and the column; what can be read is kept.
TEST(Xls, WhatCannotBeReadIsNamed) {
  struct Case {
    const char* name;
    std::string globals;
    std::string cells;
    Rows rows;
    std::vector<std::string> notes;
  };
  const std::string s = "シート「S」";
  const Case cases[] = {
      {"an SST that claims more strings than it holds",
       Sst({"a"}, 5),
       SharedCell(0, 0, 0) + SharedCell(0, 1, 3),
       {{"a"}},
       {s + " 1 行 B 列: セルの値を読めないため空にしました"}},
      {"a shared string index past every string",
       Sst({"a"}, 1),
       SharedCell(0, 0, 0xFFFFFFFF) + LabelCell(0, 1, "b"),
       {{"", "b"}},
       {s + " 1 行 A 列: セルの値を読めないため空にしました"}},
      {"a string in the SST cut short",
       Biff(0x00FC, Le32(1) + Le32(1) + Le16(50) + '\0' + "ab"),
       SharedCell(0, 0, 0),
       {},
       {s + " 1 行 A 列: セルの値を読めないため空にしました"}},
      {"a column past IV",
       "",
       LabelCell(0, 0, "a") + LabelCell(0, 300, "far"),
       {{"a"}},
       {s + " 1 行: 301 列目のセルは表の外にあるため読みませんでした"}},
      {"the same cell twice",
       "",
       LabelCell(0, 0, "first") + LabelCell(0, 0, "second"),
       {{"first"}},
       {s + " 1 行 A 列: 同じセルが二度書かれています（最初の値を使いました）"}},
      {"a formula's text without its STRING record",
       "",
       FormulaCell(1, 2, MarkedResult(0)) + LabelCell(1, 3, "d"),
       {{"", "", "", ""}, {"", "", "", "d"}},
       {s + " 2 行 C 列: セルの値を読めないため空にしました"}},
      {"an error code no spreadsheet has",
       "",
       Biff(0x0205, CellHead(0, 0) + "\x63\x01"),
       {},
       {s + " 1 行 A 列: セルの値を読めないため空にしました"}},
      {"a label longer than its record",
       "",
       Biff(0x0204, CellHead(0, 1) + Le16(40) + '\0' + "abc") + LabelCell(0, 2, "c"),
       {{"", "", "c"}},
       {s + " 1 行 B 列: セルの値を読めないため空にしました"}},
      {"a MULRK whose last column disagrees",
       "",
       Biff(0x00BD, Le16(0) + Le16(0) + Le16(15) + Le32(6) + Le16(15) + Le32(10) + Le16(7)),
       {},
       {s + " 1 行 A 列: セルの値を読めないため空にしました"}},
      {"a number record cut short",
       "",
       Biff(0x0203, CellHead(0, 0) + "abc"),
       {},
       {s + " 1 行 A 列: セルの値を読めないため空にしました"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadXls read = Read(XlsBytes({{"S", c.cells}}, c.globals));
    EXPECT_EQ(read.error, WorkbookError::kNone);
    EXPECT_EQ(read.rows, c.rows);
    EXPECT_EQ(read.notes, c.notes);
  }
}

TEST(Xls, ASheetCutShortKeepsItsCellsAndSaysSo) {
  std::string stream = WorkbookStream({{"S", LabelCell(0, 0, "a") + LabelCell(1, 0, "b")}});
  // Without its EOF, and the last record cut within.
  stream.resize(stream.size() - 4 - 3);
  const ReadXls read = Read(CompoundFileBytes({{"Workbook", stream}}));
  EXPECT_EQ(read.error, WorkbookError::kNone);
  EXPECT_EQ(read.rows, (Rows{{"a"}}));
  EXPECT_EQ(read.notes,
            std::vector<std::string>{
                "シート「S」は途中で切れています（それより後のセルは読めませんでした）"});
}

// A short cell naming a long shared string again and again: the records
// stop at the limit, however small the file.
TEST(Xls, RecordsPastTheLimitAreRefused) {
  const std::string globals = Sst({std::string(8000, 'x')}, 1);
  std::string cells;
  for (std::uint32_t r = 0; r < 300; ++r) cells += SharedCell(r, 0, 0);
  WorkbookLimits limits;
  limits.max_entry_bytes = 1 << 20;
  const std::string bytes = XlsBytes({{"S", cells}}, globals);
  EXPECT_LT(bytes.size(), 20000u);
  EXPECT_EQ(Read(bytes, 0, limits).error, WorkbookError::kTooLarge);
  EXPECT_EQ(Read(bytes).error, WorkbookError::kNone);
}

// A CSV file as LibreOffice writes it, UTF-8: quoted fields may hold line
// breaks and doubled quotes.
Rows CsvRows(const std::string& text) {
  Rows rows(1);
  std::string field;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// Workbooks written by LibreOffice Calc (from libreoffice_formats.fods), and
// the text Calc shows of every cell (its CSV export of the cells as
// shown). Texts, general numbers, plain dates and times and the formula
// results of every kind are as Calc shows them; a number of another format
// is what the number format engine makes of the code its XF names (listed
// here as the file holds it), said for its column when not understood.
TEST(Xls, CellsAsLibreOfficeShowsThem) {
  struct Formatted {
    std::size_t sheet, row, column;
    double value;
    const char* code;
  };
  const std::string yen = "[$￥-411]#,##0;[RED]\\-[$￥-411]#,##0";
  const std::string japanese = "[$-411]yyyy\\年m\\月d\\日";
  const std::string era = "[$-1030411]ggge\\年m\\月d\\日";
  const Formatted formatted[] = {
      {0, 1, 0, 590497, "0000000"},       {0, 2, 0, 1000001, "0000000"},
      {0, 1, 1, 5437, "00000"},           {0, 2, 1, 12, "00000"},
      {0, 1, 2, 3098086, "#,##0"},        {0, 2, 2, -1234.5, "#,##0"},
      {0, 1, 3, 80389.227, "0.00"},       {0, 2, 3, -0.005, "0.00"},
      {0, 1, 4, 0.4758, "0.0%"},          {0, 2, 4, 1, "0.0%"},
      {0, 1, 5, 643782, yen.c_str()},     {0, 2, 5, -5000, yen.c_str()},
      {0, 1, 6, 24900, japanese.c_str()}, {0, 2, 6, 36585, japanese.c_str()},
      {0, 1, 7, 45647, era.c_str()},      {0, 2, 7, 34932, era.c_str()},
      {1, 1, 5, 590497, "0000000"},       {1, 3, 5, 1000000, "#,##0"},
  };
  const std::string book = DataFile("libreoffice_formats.xls");
  const SheetNames names = WorkbookSheetNames(book, SourceKind::kXls);
  ASSERT_EQ(names.names, (std::vector<std::string>{"書式", "数式"}));
  for (std::size_t sheet = 0; sheet < names.names.size(); ++sheet) {
    SCOPED_TRACE(names.names[sheet]);
    const ReadXls read = Read(book, sheet);
    EXPECT_EQ(read.error, WorkbookError::kNone);
    const Rows shown =
        CsvRows(DataFile("libreoffice_formats_" + std::to_string(sheet + 1) + "_shown.csv"));
    ASSERT_EQ(read.rows.size(), shown.size());
    std::vector<std::string> notes;  // one a column, naming its first code not understood
    std::vector<bool> noted(shown.empty() ? 0 : shown[0].size());
    for (std::size_t r = 0; r < shown.size(); ++r) {
      ASSERT_EQ(read.rows[r].size(), shown[r].size()) << "row " << r + 1;
      for (std::size_t c = 0; c < shown[r].size(); ++c) {
        SCOPED_TRACE("row " + std::to_string(r + 1) + " column " + std::to_string(c + 1));
        const Formatted* number = nullptr;
        for (const Formatted& f : formatted) {
          if (f.sheet == sheet && f.row == r && f.column == c) number = &f;
        }
        if (number == nullptr) {
          std::string expected = shown[r][c];
          // A line break in a cell is one space in the records.
          for (char& ch : expected) ch = ch == '\n' ? ' ' : ch;
          EXPECT_EQ(read.rows[r][c], expected);
          continue;
        }
        const ShownNumber engine = ShowNumber(number->value, number->code, false);
        EXPECT_EQ(read.rows[r][c], engine.text);
        const std::string note = "シート「" + names.names[sheet] + "」 " +
                                 std::string(1, static_cast<char>('A' + c)) + " 列: 書式「" +
                                 number->code + "」を解釈できないため、数値をそのまま書きました";
        if (!engine.understood && !noted[c]) {
          noted[c] = true;
          notes.push_back(note);
        }
      }
    }
    std::sort(notes.begin(), notes.end());
    std::vector<std::string> said = read.notes;
    std::sort(said.begin(), said.end());
    EXPECT_EQ(said, notes);
  }
}

}  // namespace
}  // namespace mirn
