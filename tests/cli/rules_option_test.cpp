// --rules and what the batch command says about the choices it made: the
// spreadsheet exports of today byte for byte, Mirn's rules as they were, the
// notes on standard error and the warning about odd quotes.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/convert_command.h"
#include "tests/support/command_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::CommandRun;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;
using testing::Sjis;

// The bytes come without a byte order mark, since the encoding named here already fixes the byte
// order; a case that needs the mark puts \xFF\xFE in front itself.
std::string Utf16Le(std::string_view utf8) { return testing::Convert(utf8, "UTF-16LE", "UTF-8"); }

// Values are read by the spreadsheet rules and written in quotes, with CR LF after each record. A
// line break inside quotes, LF or CR LF, becomes one space, and a doubled quote is read as one and
// written undoubled: "a""b" comes out as "a"b". Whole files are compared, so one byte more or less
// fails.
TEST(RulesOption, SpreadsheetExportsByteForByte) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string source;
    std::string expected;  // UTF-8, converted to CP932 for the comparison
  };
  // Without --tab, the TAB in record 1 still makes TAB the separator, so the comma in 山田, 太郎 stays
  // inside the value. A line ending in a comma gives one more, empty item: four in the fifth row.
  // A last line without a line end gets one in the destination. The CP932 rows at the end have to
  // ask for the sheet rules.
  const Case cases[] = {
      {"UTF-8 without a mark", {}, "花子,\"〒150-0001\n東京都渋谷区\"\r\n",
       "\"花子\",\"〒150-0001 東京都渋谷区\"\r\n"},
      {"UTF-8 with a mark", {}, bom + "\"北海道, 3F\",\"\"\"要\"\"確認\"\r\n",
       "\"北海道, 3F\",\"\"要\"確認\"\r\n"},
      {"UTF-16 TAB", {"--tab"},
       "\xFF\xFE" + Utf16Le("名前\t住所\r\n\"山田\t太郎\"\t\"東京\r\n港区\"\r\n"),
       "\"名前\",\"住所\"\r\n\"山田\t太郎\",\"東京 港区\"\r\n"},
      {"UTF-16 TAB opened as comma-separated", {},
       "\xFF\xFE" + Utf16Le("名前\t住所\r\n山田, 太郎\t港区\r\n"),
       "\"名前\",\"住所\"\r\n\"山田, 太郎\",\"港区\"\r\n"},
      {"empty quoted fields and an empty last field", {}, bom + "\"\",東,\"\",\r\n",
       "\"\",\"東\",\"\",\"\"\r\n"},
      {"a last line without a line end", {}, bom + "a,\"b\"\r\nc,\"d\"", "\"a\",\"b\"\r\n\"c\",\"d\"\r\n"},
      {"stray quotes kept", {}, bom + "5\" floppy,x\r\n", "\"5\" floppy\",\"x\"\r\n"},
      {"a CP932 source given the sheet rules", {"--rules", "sheet"},
       Sjis("\"東京\r\n港区\",\"a\"\"b\"\r\n"), "\"東京 港区\",\"a\"b\"\r\n"},
      {"with numbered columns", {"--rules", "sheet", "--columns", "2,1"},
       Sjis("\"x,y\",\"東\r\n京\"\r\n"), "\"東 京\",\"x,y\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::vector<std::string> args = c.options;
    args.push_back(dir.Write("in.csv", c.source));
    args.push_back(dir.File("out.mrs"));
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir.File("out.mrs")), Sjis(c.expected));
  }
}

// Under Mirn's rules a lone quote inside a field switches quoting on or off and is dropped, so
// ab"c,d" is the one value abc,d, while the doubled quote in "a""b" stays doubled. A line break
// ends the record even inside quotes: "東 is a record of its own, and in 京",y the quote opens after
// 京 and takes the comma in, giving 京,y. Both have one item, and the second that record 1 calls for
// is written empty.
TEST(RulesOption, MirnsRulesKeepEveryCp932CaseAsItWas) {
  // The same source under auto, mirn, and the old --join-quoted-lines.
  const std::string source = Sjis("\"a\"\"b\",ab\"c,d\"\r\n\"東\r\n京\",y\r\n");
  struct Case {
    std::vector<std::string> options;
    std::string expected;
  };
  // No options and --rules mirn expect the same bytes, since a CP932 source gets Mirn's rules by
  // itself. With --join-quoted-lines the split lines become one record, 東 京 and y, so two records
  // are written, not three.
  const Case cases[] = {
      {{}, "\"a\"\"b\",\"abc,d\"\r\n\"東\",\"\"\r\n\"京,y\",\"\"\r\n"},
      {{"--rules", "mirn"}, "\"a\"\"b\",\"abc,d\"\r\n\"東\",\"\"\r\n\"京,y\",\"\"\r\n"},
      {{"--join-quoted-lines"}, "\"a\"\"b\",\"abc,d\"\r\n\"東 京\",\"y\"\r\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::vector<std::string> args = c.options;
    args.push_back(dir.Write("in.csv", source));
    args.push_back(dir.File("out.mrs"));
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir.File("out.mrs")), Sjis(c.expected));
  }
}

// A note tells of a choice the command made by itself, so giving --encoding or --rules removes the
// note on it, and a CP932 source read by Mirn's rules has neither. --quiet removes the notes but
// not the warning on odd quotes.
TEST(RulesOption, WhatTheCommandChoseIsSaidOnStandardError) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string source;
    std::vector<std::string> notes;  // each after "mirn-convert: SOURCE: "
  };
  // The order is fixed: encoding, rules, TAB, joined records, headings, then the warning. In the
  // first odd-quotes row three lines hold one quote each, so the count is 3 from record 1; with
  // numbered columns x,y holds none, which leaves 2 from record 2.
  const Case cases[] = {
      // (A number in record 1: no headings to tell of.)
      {"a clean CP932 source: nothing", {}, Sjis("東,\"a,b\",1\r\n"), {}},
      {"UTF-8 found, sheet rules taken, a record joined", {}, "東,\"a\nb\"\r\n",
       {"文字コード UTF-8 として読みました（--encoding で変えられます）",
        "表計算の規則 (RFC 4180) で読みました（--rules mirn で Mirn の規則）",
        "改行を含む値のあるレコード 1 件を、改行を空白に置き換えて 1 行にしました",
        kLooksLikeHeadingsHint}},
      {"a mark and a TAB first line", {}, bom + "名前\t住所\r\n",
       {"文字コード UTF-8 (BOM 付き) として読みました（--encoding で変えられます）",
        "表計算の規則 (RFC 4180) で読みました（--rules mirn で Mirn の規則）",
        "1 行目が TAB で区切られているので、TAB で区切りました", kLooksLikeHeadingsHint}},
      {"given encoding and rules: only the join", {"--encoding", "utf-8", "--rules", "sheet"},
       "\"a\nb\"\r\n", {"改行を含む値のあるレコード 1 件を、改行を空白に置き換えて 1 行にしました"}},
      {"Mirn's rules on odd quotes: the warning", {}, Sjis("\"東\r\n京\",y\r\nz\"\r\n"),
       {"警告: 引用符 (\") の数が奇数のレコードが 3 件あります（最初は 1 件目）。"
        "値の中に改行があるなら --rules sheet か --join-quoted-lines を指定してください"}},
      {"--quiet silences the notes", {"--quiet"}, "東,\"a\nb\"\r\n", {}},
      {"--quiet leaves the warning", {"--quiet"}, Sjis("a,\"b\r\nc\"\r\n"),
       {"警告: 引用符 (\") の数が奇数のレコードが 2 件あります（最初は 1 件目）。"
        "値の中に改行があるなら --rules sheet か --join-quoted-lines を指定してください"}},
      {"numbered columns, converted straight from the file", {"--columns", "2,1"},
       Sjis("x,y\r\na,\"b\r\nc\"\r\n"),
       {kLooksLikeHeadingsHint,
        "警告: 引用符 (\") の数が奇数のレコードが 2 件あります（最初は 2 件目）。"
        "値の中に改行があるなら --rules sheet か --join-quoted-lines を指定してください"}},
      {"numbered columns of a Unicode list, converted straight from the file", {"--columns", "2,1"},
       bom + "名前\t住所\r\n\"山田\n太郎\"\t港区\r\n",
       {"文字コード UTF-8 (BOM 付き) として読みました（--encoding で変えられます）",
        "表計算の規則 (RFC 4180) で読みました（--rules mirn で Mirn の規則）",
        "1 行目が TAB で区切られているので、TAB で区切りました",
        "改行を含む値のあるレコード 1 件を、改行を空白に置き換えて 1 行にしました",
        kLooksLikeHeadingsHint}},
      {"joined lines under Mirn's rules: no warning", {"--join-quoted-lines"},
       Sjis("a,\"b\r\nc\"\r\n"),
       {"改行を含む値のあるレコード 1 件を、改行を空白に置き換えて 1 行にしました",
        kLooksLikeHeadingsHint}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::vector<std::string> args = c.options;
    const std::string source = dir.Write("in.csv", c.source);
    args.push_back(source);
    args.push_back(dir.File("out.mrs"));
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, 0) << run.err;
    // All of standard error is built and compared, so an extra, lacking or misplaced message
    // fails. A case without notes expects it empty.
    std::string expected;
    for (const std::string& note : c.notes) expected += "mirn-convert: " + source + ": " + note + "\n";
    EXPECT_EQ(run.err, expected);
  }
}

// Numbered columns are converted straight from the source; the items that
// record 1 gives (the same columns here) are made from the source read whole
// first. Both give the same bytes and say the same on standard error,
// whatever the source.
TEST(RulesOption, ConvertedFromTheFileAsWhenReadWhole) {
  // Every fifth record, 4,000 of the 20,000, has a CR LF inside quotes and doubled quotes, and
  // ends in LF; the others have a quoted comma and end in a lone CR. With the CR LF after the
  // headings, all three line ends occur in one source. 𠮷 takes four bytes in UTF-8, a surrogate
  // pair in UTF-16, and is not in CP932.
  std::string list = "名前,住所,電話\r\n";
  for (int i = 0; i < 20000; ++i) {
    list += i % 5 == 0 ? "\"山田\r\n" + std::to_string(i) + "\",\"東京\"\"港区\"\"\",03\n"
                       : std::to_string(i) + ",\"大阪, 北区\",𠮷\r";
  }
  std::string tabbed = list;
  // Commas inside quotes turn into TABs too, so 大阪, 北区 becomes a quoted value that holds the
  // separator.
  std::replace(tabbed.begin(), tabbed.end(), ',', '\t');
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string source;
  };
  // Record 1 has three fields in each source, to agree with the columns 1,2,3 below. With another
  // number of fields the two runs would be asked for different items.
  const Case cases[] = {
      {"UTF-8", {}, list},
      {"UTF-8 with its mark, a TAB list", {}, "\xEF\xBB\xBF" + tabbed},
      {"UTF-16LE with its mark, an unclosed quote at the end", {},
       "\xFF\xFE" + Utf16Le(list + "a,\"b\r\nc\r\n")},
      {"UTF-8 in TAB mode", {"--tab"}, tabbed},
      {"the spreadsheet rules given a CP932 source", {"--rules", "sheet"},
       Sjis("a,\"b\r\nc\",d\r\n\"d\"\"\",e\r\n")},
      {"Mirn's rules on UTF-8", {"--rules", "mirn"}, list},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string source = dir.Write("in.csv", c.source);
    std::vector<std::string> numbered = c.options;
    for (const char* option : {"--columns", "1,2,3"}) numbered.push_back(option);
    // Both runs read the same file, since its path is part of the messages compared below; only
    // the destinations differ.
    numbered.push_back(source);
    numbered.push_back(dir.File("streamed.mrs"));
    std::vector<std::string> from_record_1 = c.options;
    from_record_1.push_back(source);
    from_record_1.push_back(dir.File("whole.mrs"));
    const CommandRun streamed = RunCommand(numbered);
    const CommandRun whole = RunCommand(from_record_1);
    EXPECT_EQ(streamed.status, whole.status);
    const std::string written = ReadBytes(dir.File("streamed.mrs"));
    const std::string want = ReadBytes(dir.File("whole.mrs"));
    // A failure here prints the two sizes, where EXPECT_EQ would print the outputs themselves,
    // thousands of records long.
    EXPECT_TRUE(written == want) << written.size() << " bytes against " << want.size();
    // Two empty files would be equal as well, so the output must also pass a quarter of the
    // source's size. The bound is low because CP932 takes one byte for an ASCII character that
    // takes two in UTF-16.
    EXPECT_GT(want.size(), c.source.size() / 4);
    EXPECT_TRUE(streamed.err == whole.err) << streamed.err.substr(0, 2000) << "\nagainst\n"
                                           << whole.err.substr(0, 2000);
  }
}

TEST(RulesOption, WrongValues) {
  // An unknown value, and the option at the very end with no value after it. The files a and b are
  // not created here, so the arguments alone must lead to the usage error.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--rules", "rfc", "a", "b"}, {"a", "b", "--rules"}}) {
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_NE(run.err.find("--rules"), std::string::npos);
  }
  const CommandRun help = RunCommand({"--help"});
  EXPECT_NE(help.out.find("--rules RULES"), std::string::npos);
}

}  // namespace
}  // namespace mirn
