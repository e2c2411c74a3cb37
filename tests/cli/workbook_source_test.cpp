#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "core/formats/format_store.h"
#include "core/items/item_texts.h"
#include "core/platform/file_store.h"
#include "core/sheets/workbook.h"
#include "tests/support/message_locale.h"
#include "tests/support/command_run.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/workbook_files.h"

namespace mirn {
namespace {

using testing::FaultyFileStore;
using testing::OdsBytes;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;
using testing::Sjis;
using testing::XlsxBytes;

// A file that cannot be opened gives an empty string and no error, so a caller that depends on the
// bytes has to check for that. Binary mode keeps CR LF as it is stored.
std::string DataFile(const std::string& name) {
  std::ifstream in(std::string(MIRN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Cell text goes into the XML unescaped, so a cell may hold quotes but no ampersand or less-than
// sign. Rows count from 1.
std::string InlineRow(std::size_t row, const std::vector<std::string>& cells) {
  std::string xml = "<row r=\"" + std::to_string(row) + "\">";
  for (const std::string& cell : cells) {
    // No cell carries a reference, so its place in the row is its column. An empty cell must still
    // be written: without it, {"鈴木", "", "大阪市"} would put 大阪市 in column 2.
    xml += cell.empty() ? "<c/>" : "<c t=\"inlineStr\"><is><t>" + cell + "</t></is></c>";
  }
  return xml + "</row>";
}

// A list of addresses in a workbook's first sheet, a second sheet after it.
std::string AddressBook() {
  // The cells hold what delimited text handles badly: a comma inside a cell, digits with leading
  // zeros, a quoted name, a lone quote, and empty cells in the middle and at the end of a row.
  return XlsxBytes({{"名簿", InlineRow(1, {"氏名", "郵便番号", "住所"}) +
                                InlineRow(2, {"山田 太郎", "0010001", "札幌市, 北区"}) +
                                InlineRow(3, {"鈴木 \"花子\"", "", "大阪市"}) +
                                InlineRow(4, {"5\" 盤", "", ""})},
                    {"メモ", InlineRow(1, {"別のシート"})}});
}

TEST(WorkbookSource, ConvertsTheChosenSheet) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string expected;  // UTF-8; the file gets its CP932 bytes
    // Row 1 holds headings and --header is not given: the command says so.
    bool looks_like_headings = false;
  };
  const Case cases[] = {
      {"default: the first sheet, one item per field", {},
       "\"氏名\",\"郵便番号\",\"住所\"\r\n\"山田 太郎\",\"0010001\",\"札幌市, 北区\"\r\n"
       "\"鈴木 \"花子\"\",\"\",\"大阪市\"\r\n\"5\" 盤\",\"\",\"\"\r\n",
       true},
      {"columns by number, straight from the file", {"--columns", "3,1"},
       "\"住所\",\"氏名\"\r\n\"札幌市, 北区\",\"山田 太郎\"\r\n\"大阪市\",\"鈴木 \"花子\"\"\r\n"
       "\"\",\"5\" 盤\"\r\n",
       true},
      {"TAB mode reads the same cells", {"--tab", "--columns", "2"},
       "\"郵便番号\"\r\n\"0010001\"\r\n\"\"\r\n\"\"\r\n", true},
      {"headings name the columns", {"--header", "--columns", "住所,-,氏名"},
       "\"札幌市, 北区\",\"\",\"山田 太郎\"\r\n\"大阪市\",\"\",\"鈴木 \"花子\"\"\r\n"
       "\"\",\"\",\"5\" 盤\"\r\n"},
      {"a sheet by name", {"--sheet", "メモ"}, "\"別のシート\"\r\n"},
      {"a sheet by number", {"--sheet", "2"}, "\"別のシート\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::vector<std::string> args = c.options;
    // The name says nothing: the content tells the kind.
    args.push_back(dir.Write("book.dat", AddressBook()));
    args.push_back(dir.File("out.mrs"));
    const testing::CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.looks_like_headings ? testing::HeadingsHint(dir.File("book.dat")) : "");
    EXPECT_EQ(ReadBytes(dir.File("out.mrs")), Sjis(c.expected));
  }
}

TEST(WorkbookSource, ListsSheetsAndRefusesOnesItLacks) {
  ScratchDir dir;
  const std::string book = dir.Write("book.xlsx", AddressBook());
  const testing::CommandRun listed = RunCommand({"--list-sheets", book});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "名簿\nメモ\n");
  const std::string ods = dir.Write("book.ods", OdsBytes({{"一", ""}, {"二", ""}}));
  EXPECT_EQ(RunCommand({"--list-sheets", ods}).out, "一\n二\n");

  const testing::CommandRun text = RunCommand({"--list-sheets", dir.Write("a.csv", "a,b\r\n")});
  EXPECT_EQ(text.status, kExitNotWritten);
  EXPECT_EQ(text.err,
            "mirn-convert: " + dir.File("a.csv") + ": not a workbook (.xlsx, .ods, .xls)\n");
  EXPECT_EQ(RunCommand({"--list-sheets", book, "x"}).status, kExitUsage);
  // A sheet named for a text source chooses nothing: refused, nothing written.
  const std::string text_dest = dir.Write("text.mrs", "old");
  for (const std::vector<std::string>& columns :
       {std::vector<std::string>{}, std::vector<std::string>{"--columns", "1"}}) {
    std::vector<std::string> args = columns;
    args.insert(args.end(), {"--sheet", "1", dir.File("a.csv"), text_dest});
    const testing::CommandRun sheet_of_text = RunCommand(args);
    EXPECT_EQ(sheet_of_text.status, kExitUsage);
    EXPECT_EQ(sheet_of_text.err, "mirn-convert: --sheet: " + dir.File("a.csv") +
                                     " is not a workbook (.xlsx, .ods, .xls)\n");
    EXPECT_EQ(ReadBytes(text_dest), "old");
  }
  EXPECT_EQ(RunCommand({"--sheet"}).status, kExitUsage);

  const std::string dest = dir.Write("out.mrs", "old");
  // The reader's refusal, in the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  const testing::CommandRun missing = RunCommand({"--sheet", "3", book, dest});
  EXPECT_EQ(missing.status, kExitNotWritten);
  EXPECT_EQ(missing.err, "mirn-convert: " + book + ": " +
                             WorkbookErrorMessage(WorkbookError::kNoSheet) +
                             "「3」\nシート:\n1: 名簿\n2: メモ\n");
  EXPECT_EQ(ReadBytes(dest), "old");
}

TEST(WorkbookSource, TheCheckNamesTheKindAndTheSheet) {
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);  // the report in Japanese
  ScratchDir dir;
  const testing::CommandRun run =
      RunCommand({"--check", "--sheet", "メモ", dir.Write("book.xlsx", AddressBook())});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("ファイルの種類: Excel ブック (.xlsx) シート: メモ\n文字コード: UTF-8\n"
                          "レコード数: 1\n", 0),
            0u)
      << run.out;
  // A cell with one quote is no odd-quoted record: quotes in cells are data.
  const testing::CommandRun first = RunCommand({"--check", dir.File("book.xlsx")});
  EXPECT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("問題はありません。"), std::string::npos) << first.out;
}

TEST(WorkbookSource, CellsThatCannotBePlacedAreNamedAndTheRunSaysSo) {
  const testing::ScopedLocale japanese("ja_JP.UTF-8");  // the readers' notes are Japanese
  // Rows out of order are placed; a shared string that is not there and a
  // cell past XFD are left out, named, and the run ends with status 1.
  const std::string rows =
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>山田</t></is></c>"
      "<c r=\"C2\" t=\"s\"><v>99999</v></c></row>"
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"XFE1\"><v>7</v></c></row>";
  ScratchDir dir;
  const std::string source = dir.Write("book.xlsx", XlsxBytes({{"名簿", rows}}, {"氏名"}));
  const std::string notes =
      "  シート「名簿」 2 行 C 列: 共有文字列 99999 がありません\n"
      "  シート「名簿」 セル「XFE1」: XFD 列より右のセルは読み込めません\n";
  const std::string dest = dir.File("out.mrs");
  const testing::CommandRun run = RunCommand({source, dest});
  EXPECT_EQ(run.status, kExitWarnings);
  EXPECT_NE(run.err.find("読み取れなかった、またはそのままでは読めなかった箇所: 2\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("シート「名簿」 2 行 C 列: 共有文字列 99999 がありません\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(dest), Sjis("\"氏名\"\r\n\"山田\"\r\n"));
  const testing::CommandRun check = RunCommand({"--check", source});
  EXPECT_NE(check.out.find("読み取れなかった、またはそのままでは読めなかった箇所: 2\n" + notes),
            std::string::npos)
      << check.out;
  EXPECT_EQ(check.out.find("問題はありません。"), std::string::npos) << check.out;
}

TEST(WorkbookSource, DamagedEncryptedAndOversizedWorkbooksWriteNothing) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  const std::string book = AddressBook();
  struct Case {
    const char* name;
    std::string bytes;
    WorkbookError error;
  };
  const Case cases[] = {
      {"cut short", book.substr(0, book.size() - 40), WorkbookError::kDamaged},
      {"encrypted", OdsBytes({{"S", ""}}, "<manifest:encryption-data/>"),
       WorkbookError::kEncrypted},
      // A workbook saved with a password to open: a compound document that
      // holds the encrypted package (made with SheetJS's cfb module).
      {"encrypted .xlsx", DataFile("encrypted_workbook.xlsx"), WorkbookError::kEncrypted},
      // 64 MiB of blanks in a sheet of 64 KiB: a zip bomb.
      {"inflating a thousandfold", XlsxBytes({{"S", std::string(64 << 20, ' ')}}),
       WorkbookError::kTooLarge},
      {"an .xls the library cannot read",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'),
       WorkbookError::kUnsupported},
  };
  for (const Case& c : cases) {
    for (const bool streamed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (streamed ? " (columns by number)" : ""));
      ScratchDir dir;
      const std::string source = dir.Write("book.xlsx", c.bytes);
      const std::string dest = dir.Write("out.mrs", "old bytes");
      std::vector<std::string> args;
      if (streamed) args = {"--columns", "1"};
      args.push_back(source);
      args.push_back(dest);
      const testing::CommandRun run = RunCommand(args);
      EXPECT_EQ(run.status, kExitNotWritten);
      EXPECT_EQ(run.err, "mirn-convert: " + source + ": " + WorkbookErrorMessage(c.error) + "\n");
      EXPECT_EQ(ReadBytes(dest), "old bytes");
    }
  }
}

TEST(WorkbookSource, AFailedReadOrWriteLeavesTheDestinationAsItWas) {
  ScratchDir dir;
  const std::string source = dir.Write("book.xlsx", AddressBook());
  const std::string dest = dir.Write("out.mrs", "old bytes");
  // This store is given no call to fail. It runs the conversion once and records the file calls,
  // which sets how many failures the loop below has to try.
  FaultyFileStore counting(SystemFileStore());
  std::ostringstream out, err;
  ASSERT_EQ(RunConvertCommand({source, dest}, out, err, counting), 0) << err.str();
  const std::string converted = ReadBytes(dest);
  // If the two were equal, the checks below could not tell a kept file from a new one.
  ASSERT_NE(converted, "old bytes");
  // fail_at counts from 1 and calls from 0: with fail_at = 1 the call in calls[0] fails.
  for (std::size_t fail_at = 1; fail_at <= counting.calls.size(); ++fail_at) {
    SCOPED_TRACE(counting.calls[fail_at - 1]);
    // A round that succeeds leaves the converted file, so the old bytes go back before each one.
    dir.Write("out.mrs", "old bytes");
    FaultyFileStore failing(SystemFileStore());
    failing.fail_at = fail_at;
    std::ostringstream ignored, failed;
    const int status = RunConvertCommand({source, dest}, ignored, failed, failing);
    // A failure either leaves the old file whole or was no failure of the result.
    const std::string left = ReadBytes(dest);
    // Status 0 is allowed in spite of the failed call, but only with the complete conversion in
    // place.
    if (status == 0) {
      EXPECT_EQ(left, converted);
    } else {
      EXPECT_EQ(left, "old bytes");
      EXPECT_NE(failed.str(), "");
    }
  }
}

// A workbook or a file of cards converted as it is read, its items planned
// from record 1 or the headings (a format, columns named by their headings,
// every field of record 1), writes what reading it whole first writes, with
// the same messages in the same order and the same status. The whole reading
// is had by failing the first read of the source, which leaves the work to it.
TEST(TableSource, ConvertedAsReadItWritesAndSaysWhatTheWholeReadingDoes) {
  const testing::ScopedLocale japanese("ja_JP.UTF-8");  // the readers' notes are Japanese
  std::string cards;
  const std::string card_file = DataFile("contacts_v30.vcf");
  for (int i = 0; i < 300; ++i) cards += card_file;
  cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:途中\r\nstray line\r\n" + card_file;
  // Record 1 wider than the items can list, and a character CP932 lacks.
  std::vector<std::string> wide(120, "w");
  wide[3] = "𠮷";
  std::string rows = InlineRow(1, wide);
  for (std::size_t r = 2; r < 3000; ++r) rows += InlineRow(r, {"氏名" + std::to_string(r), "1", "2"});
  const std::string ini = "[Mirn]\r\ntitles=" + BuildTitlesValue({"f"}) + "\r\n00=" +
                          PadItemName("a") + "03" + PadItemName("b") + "01\r\n";
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> options;
  };
  const std::vector<Case> cases = {
      {"cards, every field", cards, {}},
      {"cards, columns by their headings, renamed", cards, {"--columns", "姓,名,メール", "--names", "x"}},
      {"cards, a column no heading names", cards, {"--columns", "姓,ない"}},
      {"cards, more names than columns", cards, {"--columns", "姓", "--names", "x,y"}},
      {"cards, quiet", cards, {"--quiet"}},
      {"a workbook's headings name the items", AddressBook(), {"--header", "--to", "vcard"}},
      {"a workbook's columns by their headings", AddressBook(), {"--header", "--columns", "住所,氏名"}},
      {"a format", AddressBook(), {"--format", "f"}},
      {"record 1 wider than the lists", XlsxBytes({{"S", rows}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::vector<std::string> args = c.options;
    if (c.options.size() > 0 && c.options[0] == "--format") {
      args.push_back("--settings");
      args.push_back(dir.Write("Mirn.ini", ini));
    }
    args.push_back(dir.Write("in", c.source));
    args.push_back(dir.File("out.csv"));
    const auto run = [&](FileStore& files) {
      std::ostringstream out, err;
      const int status = RunConvertCommand(args, out, err, files);
      return testing::CommandRun{status, out.str(), err.str() + "|" + ReadBytes(dir.File("out.csv"))};
    };
    FaultyFileStore counting(SystemFileStore());
    const testing::CommandRun streamed = run(counting);
    // The first read of the source opened and looked at to be converted
    // (not the look at its first bytes for a --columns list).
    const std::string source = dir.File("in");
    std::size_t first_read = 0;
    bool opened = false;
    for (std::size_t i = 1; i < counting.calls.size() && first_read == 0; ++i) {
      opened |= counting.calls[i - 1] == "OpenForReading " + source &&
                counting.calls[i] == "Status " + source;
      if (opened && counting.calls[i] == "ReadAt " + source) first_read = i + 1;
    }

    ASSERT_NE(first_read, 0u);
    std::filesystem::remove(dir.File("out.csv"));
    FaultyFileStore failing(SystemFileStore());
    failing.fail_at = first_read;
    const testing::CommandRun whole = run(failing);
    EXPECT_EQ(streamed.status, whole.status);
    EXPECT_EQ(streamed.out, whole.out);
    EXPECT_EQ(streamed.err, whole.err);
  }
}

TEST(ContactsSource, ColumnsChosenByTheirHeadings) {
  std::ifstream in(std::string(MIRN_TEST_DATA_DIR) + "/contacts_v21_sjis.vcf", std::ios::binary);
  std::ostringstream card;
  card << in.rdbuf();
  ScratchDir dir;
  const std::string source = dir.Write("phone.vcf", card.str());
  const std::string dest = dir.File("out.mrs");
  // No --header is given: a contacts file brings its own heading names, and the columns are picked
  // by them in the order asked for.
  const testing::CommandRun run =
      RunCommand({"--columns", "姓,名,姓フリガナ,郵便番号,都道府県,携帯電話", source, dest});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(dest),
            Sjis("\"鈴木\",\"花子\",\"ｽｽﾞｷ\",\"220-0001\",\"神奈川県\",\"09011112222\"\r\n"));
  // Without columns: one item per heading, and the heading line is not written.
  ASSERT_EQ(RunCommand({source, dest}).status, 0);
  EXPECT_EQ(ReadBytes(dest).rfind(Sjis("\"鈴木\",\"花子\""), 0), 0u);
}

TEST(ContactsSource, DamagedCardsAreWrittenWithWarningsAndExit1) {
  const testing::ScopedLocale japanese("ja_JP.UTF-8");  // the readers' notes are Japanese
  // The second card has no END before the third, the third none at all; the
  // first, in quoted-printable Shift_JIS, ends with a soft break before END.
  const std::string cards =
      "BEGIN:VCARD\r\nVERSION:2.1\r\n"
      "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=95=5C;=94=5C=93=6F=\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nN:b;\r\n"
      "BEGIN:VCARD\r\nN:c;\r\n";
  ScratchDir dir;
  const std::string source = dir.Write("phone.vcf", cards);
  const std::string dest = dir.File("out.mrs");
  const testing::CommandRun run = RunCommand({"--columns", "姓,名", source, dest});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(ReadBytes(dest), Sjis("\"表\",\"能登\"\r\n\"b\",\"\"\r\n\"c\",\"\"\r\n"));
  const std::string prefix = "mirn-convert: " + source + ": 警告: ";
  const std::string no_end_at_eof =
      "  連絡先 3 件目 (7 行目から): ファイルの終わりまでに END:VCARD がありません\n";
  EXPECT_EQ(run.err,
            prefix + "読み取れなかった、またはそのままでは読めなかった箇所: 3\n" + prefix +
                "  連絡先 1 件目 (3 行目): quoted-printable の値が行末の「=」で終わっています\n" +
                prefix +
                "  連絡先 2 件目 (5 行目から): 7 行目の BEGIN:VCARD の前に END:VCARD が"
                "ありません\n" +
                prefix + no_end_at_eof);
  // The check names the encoding as the values were written, and the damage.
  const testing::CommandRun check = RunCommand({"--check", source});
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("文字コード: シフトJIS (CP932)（quoted-printable）\n"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find(no_end_at_eof), std::string::npos) << check.out;
}

}  // namespace
}  // namespace mirn

namespace mirn {
namespace {

// Workbooks written by another program (SheetJS): the same list as .xlsx,
// .ods and .xls gives the same file, but for what each kind's formats show.
TEST(WorkbookSource, WorkbooksWrittenByAnotherProgram) {
  const std::string expected = DataFile("sheetjs_meibo_expected.mrs");
  ASSERT_FALSE(expected.empty());
  // An .xls keeps its booleans as numbers only.
  std::string expected_xls = expected;
  for (const auto& [shown, stored] : {std::pair{"\"TRUE\"", "\"1\""}, {"\"FALSE\"", "\"0\""}}) {
    expected_xls.replace(expected_xls.find(shown), std::string(shown).size(), stored);
  }
  // The .ods gives its dates a style of month, day and year "in the order of
  // the locale", which a Japanese spreadsheet shows as 80/01/05.
  std::string expected_ods = expected;
  for (const auto& [iso, shown] : {std::pair{"1980/01/05", "80/01/05"}, {"1992/12/31", "92/12/31"}}) {
    expected_ods.replace(expected_ods.find(iso), std::string(iso).size(), shown);
  }
  for (const char* name : {"sheetjs_meibo.xlsx", "sheetjs_meibo.ods", "sheetjs_meibo.xls"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    const std::string dest = dir.File("out.mrs");
    const testing::CommandRun run =
        RunCommand({std::string(MIRN_TEST_DATA_DIR) + "/" + name, dest});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dest), std::string(name).ends_with(".xls")   ? expected_xls
                               : std::string(name).ends_with(".ods") ? expected_ods
                                                                     : expected);
    const testing::CommandRun sheets =
        RunCommand({"--list-sheets", std::string(MIRN_TEST_DATA_DIR) + "/" + name});
    EXPECT_EQ(sheets.out, "名簿\nSheet2\n");
  }
}

}  // namespace
}  // namespace mirn
