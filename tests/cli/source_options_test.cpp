/*
 * Runs the convert command on sources in several encodings and checks its exit status, the bytes
 * it writes and the text it prints. A conversion test takes a sample export or writes its own
 * source to a scratch directory, then reads the destination back and compares it with CP932 bytes
 * built in the test. Tests of --check compare the report on standard output instead, and wrong
 * command lines need only a usage status and message. Where messages are matched in Japanese, the
 * ScopedLocale has to be made before the command runs and stay alive until it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/convert_command.h"
#include "tests/support/command_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/message_locale.h"

namespace mirn {
namespace {

using testing::CommandRun;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;
using testing::Sjis;

// The samples are read in place, while destinations go to a scratch directory, so a run leaves
// them unchanged.
std::string Sample(const char* name) { return std::string(MIRN_TEST_DATA_DIR) + "/" + name; }

// The destination bytes of rows of values: quoted, joined by commas, CR LF.
std::string Destination(const std::vector<std::vector<std::string>>& rows) {
  // {{"a", "b"}, {""}} gives "a","b" and then "", each followed by CR LF. A quote inside a value
  // is not doubled, just as the command writes it. The conversion to CP932 comes last, so callers
  // pass UTF-8, with 〓 already in place of characters that CP932 lacks.
  std::string text;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      text += (i > 0 ? ",\"" : "\"") + row[i] + "\"";
    }
    text += "\r\n";
  }
  return Sjis(text);
}

// No mark is added, which lets one case put \xFE\xFF in front and another name the encoding with
// --encoding instead.
std::string Utf16Be(std::string_view utf8) { return testing::Convert(utf8, "UTF-16BE", "UTF-8"); }

TEST(SourceOptions, TheSampleExportsByHeadingName) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  // 名前, 住所, nothing, 電話番号 of the six data records.
  const auto rows = [](const char* first_of_4, const char* address_5) {
    // The parameters are the two values that differ between sources: the name in the third row,
    // where 𠮷 becomes 〓 but 吉 stays, and the address in the fifth, with or without quotes. The
    // empty third item comes from the - in --columns.
    return Destination({
        {"井上 さくら", "岡山県倉敷市大手町2-20-1", "", "086-406-2467"},
        {"藤井 大樹", "京都府京都市中京区東雲7丁目24番37号", "", "075-688-7146"},
        {first_of_4, "福岡県北九州市小倉北区大手町2-23-14", "", "092-495-1450"},
        {"山本 修", "岡山県岡山市北区松原５－２０－１７", "", "086-471-8520"},
        {"髙橋 智子", address_5, "", "011-723-4569"},
        {"木村 誠", "東京都渋谷区神宮前1-2-3", "", "03-1234-5678"},
    });
  };
  const char* joined = "北海道札幌市北区中町6-1-25 第二ビル 3F";
  // Mirn's TAB rules keep quotes as data, also around a joined value.
  const char* joined_tab = "\"北海道札幌市北区中町6-1-25 第二ビル 3F\"";
  struct Case {
    const char* file;
    std::vector<std::string> options;
    int status;  // 1 where a character became 〓
    std::string expected;
  };
  // Mirn's rules change the result only for the TAB source, where the quotes stay around the
  // address; the comma-separated source gives the same bytes under either set of rules.
  const Case cases[] = {
      {"contacts_utf8.csv", {}, 1, rows("〓田 花子", joined)},
      {"contacts_utf8.csv", {"--rules", "mirn"}, 1, rows("〓田 花子", joined)},
      {"excel_utf8_bom.csv", {}, 1, rows("〓田 花子", joined)},
      {"excel_unicode.txt", {"--tab"}, 1, rows("〓田 花子", joined)},
      {"excel_unicode.txt", {"--tab", "--rules", "mirn"}, 1, rows("〓田 花子", joined_tab)},
      {"header_sjis.csv", {}, 0, rows("吉田 花子", joined)},
  };
  // A CP932 source keeps its own bytes: its 髙 is the NEC-selected 0xEEE0,
  // where a converted 髙 takes the system's 0xFBFC.
  std::string sjis_expected = cases[5].expected;
  // cases[5] is the header_sjis.csv row, picked by its index, so a row added before it means
  // changing the index too. Both forms of 髙 are two bytes long, and the rest of the expected text
  // stays where it was.
  sjis_expected.replace(sjis_expected.find(Sjis("髙")), 2, "\xEE\xE0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    // --join-quoted-lines goes to every run, because the fifth address holds a line break that
    // Mirn's rules would otherwise take as the end of the record. The names are given in UTF-8 and
    // have to match headings in whatever encoding the source has.
    std::vector<std::string> args = {"--header", "--join-quoted-lines", "--columns",
                                     "名前,住所,-,電話番号"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(Sample(c.file));
    args.push_back(dir.File("out.mrs"));
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Status 0 also selects the expected bytes: header_sjis.csv is the one row that has it.
    // Another row with status 0 would be compared with sjis_expected, not with its own text.
    EXPECT_EQ(ReadBytes(dir.File("out.mrs")), c.status == 0 ? sjis_expected : c.expected);
    if (c.status == 1) {
      // With --header, records are counted after the heading line, so 𠮷 is in record 3 here but in
      // record 4 when the sample is checked without it. Column 8 is not among the columns
      // converted, and its 😀 is reported all the same.
      EXPECT_NE(run.err.find("  3 件目 1 列目 𠮷 (U+20BB7)\n  4 件目 8 列目 😀 (U+1F600)"),
                std::string::npos)
          << run.err;
    }
  }
}

TEST(SourceOptions, EveryHeadingGivesAnItem) {
  // Record 1 ends with an empty field, which is not a field; its heading
  // still gives the last item.
  ScratchDir dir;
  const CommandRun run = RunCommand({"--header", Sample("contacts_utf8.csv"), dir.File("o.mrs")});
  EXPECT_EQ(run.status, 1);
  const std::string out = ReadBytes(dir.File("o.mrs"));
  // Line breaks inside values are written as spaces, so the first CR LF ends the first record, and
  // + 2 keeps it. If none were found, npos + 2 would wrap round to 1 and the comparison would fail
  // on a single byte.
  const std::string first_line = out.substr(0, out.find("\r\n") + 2);
  EXPECT_EQ(first_line, Destination({{"井上 さくら", "いのうえ さくら", "719-7766",
                                      "岡山県倉敷市大手町2-20-1", "086-406-2467",
                                      "sakura@example.jp", "", ""}}));
}

TEST(SourceOptions, Encodings) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string source;
    // Already the bytes of the destination, unlike the UTF-8 text in other tables, since the
    // forced CP932 row expects source bytes that must come through unconverted.
    std::string expected;
    int status;
  };
  const std::string text = "東京〜,é\r\n";
  // The wave dash is written as the full-width tilde, while é is not in CP932 and becomes 〓, which
  // makes the status 1. In the forced CP932 row the mark is plain data and ends up inside the
  // quotes. Its literal is split before the a, because \xBFa would be read as one hex escape.
  const Case cases[] = {
      {"bare UTF-8 is converted", {}, text, Sjis("\"東京～\",\"〓\"\r\n"), 1},
      {"forced CP932 keeps the bytes", {"--encoding", "cp932", "--columns", "1"},
       "\xEF\xBB\xBF" "a\r\n", "\"\xEF\xBB\xBF" "a\"\r\n", 0},
      {"UTF-16BE with its mark", {}, "\xFE\xFF" + Utf16Be(text), Sjis("\"東京～\",\"〓\"\r\n"),
       1},
      {"UTF-16BE forced", {"--encoding", "utf-16be"}, Utf16Be("a,東京\r\n"),
       Sjis("\"a\",\"東京\"\r\n"), 0},
      {"forced UTF-8 without a mark", {"--encoding", "utf-8"}, "ｶﾅ\r\n", Sjis("\"ｶﾅ\"\r\n"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::vector<std::string> args = c.options;
    args.push_back(dir.Write("in.csv", c.source));
    args.push_back(dir.File("out.mrs"));
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(ReadBytes(dir.File("out.mrs")), c.expected);
  }
}

TEST(SourceOptions, UnmappedCharactersAreReportedOnStandardError) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  ScratchDir dir;
  std::string text;
  // Twelve unmapped characters, two more than the report lists: ten get a line each, and the other
  // two appear only in the closing count.
  for (int i = 1; i <= 12; ++i) text += "a,😀\r\n";
  const std::string source = dir.Write("in.csv", text);
  const CommandRun run = RunCommand({source, dir.File("out.mrs")});
  EXPECT_EQ(run.status, kExitWarnings);
  std::string expected = "mirn-convert: " + source +
                         ": 変換元ファイルに、シフトJIS で表せない文字があります。〓 に置き換えて読み込みます。\n"
                         "シフトJIS にない文字 (〓 に置き換え): 12\n";
  for (int i = 1; i <= 10; ++i) expected += "  " + std::to_string(i) + " 件目 2 列目 😀 (U+1F600)\n";
  expected += "  ほか 2 文字\n";
  // Then what the command chose by itself.
  expected += "mirn-convert: " + source + ": 文字コード UTF-8 として読みました（--encoding で変えられます）\n"
              "mirn-convert: " + source + ": 表計算の規則 (RFC 4180) で読みました（--rules mirn で Mirn の規則）\n" +
              testing::HeadingsHint(source);
  EXPECT_EQ(run.err, expected);
}

TEST(SourceOptions, AColumnNameThatIsNoHeading) {
  ScratchDir dir;
  // 名前 is a heading and 年齢 is not, so the message names only the second. The source is CP932, yet
  // its headings are listed in UTF-8 like the rest of the message.
  const CommandRun run = RunCommand({"--header", "--columns", "名前,年齢",
                                     dir.Write("in.csv", Sjis("名前,住所\r\na,b\r\n")),
                                     dir.File("out.mrs")});
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_EQ(run.err,
            "mirn-convert: --columns: \"年齢\" is not a column number, - or a heading\n"
            "headings of the source:\n  1: 名前\n  2: 住所\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.mrs")));
}

// With a heading line, a number from 1 to 99 is a column, whatever the
// headings are called; anything else, "0" and "100" too, is a heading name.
TEST(SourceOptions, ColumnNumbersAndHeadingNamesWithAHeadingLine) {
  ScratchDir dir;
  // The last heading sits in column 4 but is called 007. Read as a number it would mean column 7,
  // which the record lacks; the expected d shows that it is taken as a name.
  const std::string source = dir.Write("in.csv", "名前,0,100,007\r\na,b,c,d\r\n");
  struct Case {
    const char* columns;
    int status;
    std::string written;  // the destination, when one is written
  };
  // 04 is column 4 despite its leading zero. 00 and 101 are neither columns in the range nor
  // headings, so they are usage errors, while 99 is in the range and gives an empty value with a
  // warning status.
  const Case cases[] = {
      {"1,2", kExitOk, Destination({{"a", "b"}})},
      {"99", kExitWarnings, Destination({{""}})},  // a column the record lacks
      {"0", kExitOk, Destination({{"b"}})},
      {"100", kExitOk, Destination({{"c"}})},
      {"007", kExitOk, Destination({{"d"}})},
      {"04", kExitOk, Destination({{"d"}})},
      {"00", kExitUsage, ""},
      {"101", kExitUsage, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    const std::string dest = dir.File("out.mrs");
    // The directory is shared by all cases, so a destination left by the case before would break
    // the check that a usage error writes none. Removing a file that does not exist is no error.
    std::filesystem::remove(dest);
    const CommandRun run = RunCommand({"--header", "--columns", c.columns, source, dest});
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == kExitUsage) {
      EXPECT_NE(run.err.find("is not a column number, - or a heading"), std::string::npos);
      EXPECT_FALSE(std::filesystem::exists(dest));
    } else {
      EXPECT_EQ(ReadBytes(dest), c.written);
    }
  }
}

TEST(SourceOptions, Check) {
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);  // the report in Japanese
  ScratchDir dir;
  const std::string clean = dir.Write("clean.csv", "名前,住所\r\na,b\r\nc,d\r\n");
  CommandRun run = RunCommand({"--check", "--header", clean});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "文字コード: UTF-8\n区切りの規則: 表計算の規則 (RFC 4180)\nレコード数: 2\n"
            "項目数: 最少 2、最も多いのは 2、最大 2\n問題はありません。\n");
  // Only clean.csv may be there, so this count has to come before rough.csv is written to the same
  // directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);  // nothing written

  const std::string rough =
      dir.Write("rough.csv", Sjis("a,b,c\r\nd,\"e\r\nf\",g\r\nh\r\n"));
  // Mirn's rules split the quoted value, giving four records: a,b,c has 3 fields, d,"e has 2, f",g
  // has 1 because its quote takes the comma in, and h has 1. Hence the most common count is 1, and
  // records 1 and 2 differ from it. For column 3 only the records with one field are listed, not
  // record 2 with its two.
  run = RunCommand({"--check", "--columns", "1,3", rough});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "文字コード: シフトJIS (CP932)\nレコード数: 4\n"
            "項目数: 最少 1、最も多いのは 1、最大 3\n"
            "項目数が 1 でないレコード: 2\n  1 件目 3 項目\n  2 件目 2 項目\n"
            "割り付けた列がないレコード: 2\n  3 件目 3 列目がありません\n"
            "  4 件目 3 列目がありません\n"
            "引用符 (\") の数が奇数のレコード: 2\n  2 件目 2 列目\n  3 件目 1 列目\n"
            "値の中に改行があるなら --rules sheet か --join-quoted-lines を指定してください\n"
            "1 行目は見出しのようです（見出しなら --header を指定してください）\n");
  // Joined, the second record is d, e f and g, so its quotes are even and the section on odd
  // quotes goes away. The status stays 1; h still has one field against three in the others.
  run = RunCommand({"--check", "--join-quoted-lines", rough});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("改行を含む値をつないだレコード: 1\n"), std::string::npos);
  EXPECT_EQ(run.out.find("奇数"), std::string::npos);
}

TEST(SourceOptions, CheckOfTheSampleExports) {
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);  // the report in Japanese
  CommandRun run = RunCommand({"--check", "--header", "--join-quoted-lines",
                               Sample("header_sjis.csv")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "文字コード: シフトJIS (CP932)\nレコード数: 6\n改行を含む値をつないだレコード: 1\n"
            "項目数: 最少 8、最も多いのは 8、最大 8\n問題はありません。\n");
  // The spreadsheet rules, the default for UTF-16, take the quoted address
  // with its line break as one value.
  run = RunCommand({"--check", Sample("excel_unicode.txt"), "--tab"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");  // the report is the check's own
  EXPECT_EQ(run.out,
            "文字コード: UTF-16LE\n区切りの規則: 表計算の規則 (RFC 4180)\nレコード数: 7\n"
            "改行を含む値をつないだレコード: 1\n項目数: 最少 8、最も多いのは 8、最大 8\n"
            "シフトJIS にない文字 (〓 に置き換え): 2\n"
            "  4 件目 1 列目 𠮷 (U+20BB7)\n  5 件目 8 列目 😀 (U+1F600)\n"
            "1 行目は見出しのようです（見出しなら --header を指定してください）\n");
  // Without joining, the address in column 4 of record 6 is cut at its line break. Record 6 keeps
  // 4 fields and record 7 gets the other 5, the rest of the address and columns 5 to 8, so the
  // count rises from 7 to 8 and each half has one odd quote.
  run = RunCommand({"--check", Sample("excel_unicode.txt"), "--tab", "--rules", "mirn"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "文字コード: UTF-16LE\nレコード数: 8\n項目数: 最少 4、最も多いのは 8、最大 8\n"
            "項目数が 8 でないレコード: 2\n  6 件目 4 項目\n  7 件目 5 項目\n"
            "引用符 (\") の数が奇数のレコード: 2\n  6 件目 4 列目\n  7 件目 1 列目\n"
            "シフトJIS にない文字 (〓 に置き換え): 2\n"
            "  4 件目 1 列目 𠮷 (U+20BB7)\n  5 件目 8 列目 😀 (U+1F600)\n"
            "値の中に改行があるなら --rules sheet か --join-quoted-lines を指定してください\n"
            "1 行目は見出しのようです（見出しなら --header を指定してください）\n");
}

TEST(SourceOptions, WrongCommandLines) {
  // --check takes one source and no destination, and --list-formats goes with none of the options
  // tried here. The files a and b do not exist, so the status has to come from the arguments
  // alone.
  const std::vector<std::vector<std::string>> cases = {
      {"--encoding", "latin1", "a", "b"},
      {"--encoding"},
      {"--check", "a", "b"},
      {"--check"},
      {"--columns", "名前", "a", "b"},  // names only with --header
      {"--list-formats", "--check"},
      {"--list-formats", "--header"},
      {"--list-formats", "--encoding", "utf-8"},
      {"--rules", "excel", "a", "b"},
      {"--rules"},
      {"--list-formats", "--rules", "sheet"},
  };
  for (const auto& args : cases) {
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, kExitUsage) << args[0];
    // Whatever the error, the message must end with the line that points to --help.
    EXPECT_TRUE(run.err.ends_with("\nsee mirn-convert --help\n")) << run.err;
  }
}

}  // namespace
}  // namespace mirn
