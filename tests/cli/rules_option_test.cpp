// --rules and what the batch command says about the choices it made: the
// spreadsheet exports of today byte for byte, Mirn's rules as they were, the
// notes on standard error and the warning about odd quotes.
#include <gtest/gtest.h>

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

std::string Utf16Le(std::string_view utf8) { return testing::Convert(utf8, "UTF-16LE", "UTF-8"); }

TEST(RulesOption, SpreadsheetExportsByteForByte) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string source;
    std::string expected;  // UTF-8, converted to CP932 for the comparison
  };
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

TEST(RulesOption, MirnsRulesKeepEveryCp932CaseAsItWas) {
  // The same source under auto, mirn, and the old --join-quoted-lines.
  const std::string source = Sjis("\"a\"\"b\",ab\"c,d\"\r\n\"東\r\n京\",y\r\n");
  struct Case {
    std::vector<std::string> options;
    std::string expected;
  };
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

TEST(RulesOption, WhatTheCommandChoseIsSaidOnStandardError) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string source;
    std::vector<std::string> notes;  // each after "mirn-convert: SOURCE: "
  };
  const Case cases[] = {
      {"a clean CP932 source: nothing", {}, Sjis("東,\"a,b\"\r\n"), {}},
      {"UTF-8 found, sheet rules taken, a record joined", {}, "東,\"a\nb\"\r\n",
       {"文字コード UTF-8 として読みました（--encoding で変えられます）",
        "表計算の規則 (RFC 4180) で読みました（--rules mirn で Mirn の規則）",
        "改行を含む値のあるレコード 1 件を、改行を空白に置き換えて 1 行にしました"}},
      {"a mark and a TAB first line", {}, bom + "名前\t住所\r\n",
       {"文字コード UTF-8 (BOM 付き) として読みました（--encoding で変えられます）",
        "表計算の規則 (RFC 4180) で読みました（--rules mirn で Mirn の規則）",
        "1 行目が TAB で区切られているので、TAB で区切りました"}},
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
       {"警告: 引用符 (\") の数が奇数のレコードが 2 件あります（最初は 2 件目）。"
        "値の中に改行があるなら --rules sheet か --join-quoted-lines を指定してください"}},
      {"joined lines under Mirn's rules: no warning", {"--join-quoted-lines"},
       Sjis("a,\"b\r\nc\"\r\n"),
       {"改行を含む値のあるレコード 1 件を、改行を空白に置き換えて 1 行にしました"}},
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
    std::string expected;
    for (const std::string& note : c.notes) expected += "mirn-convert: " + source + ": " + note + "\n";
    EXPECT_EQ(run.err, expected);
  }
}

TEST(RulesOption, WrongValues) {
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
