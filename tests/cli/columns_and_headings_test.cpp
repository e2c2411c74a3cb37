// What the batch command says of a source's columns before it converts: a
// record 1 that looks like headings, the columns --list-columns lists, a
// --sheet that no text source has, and a settings file only read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "core/platform/file_store.h"
#include "tests/support/command_run.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/message_locale.h"

namespace mirn {
namespace {

using testing::CommandRun;
using testing::FaultyFileStore;
using testing::HeadingsHint;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;
using testing::Sjis;

std::string Sample(const std::string& name) { return std::string(MIRN_TEST_DATA_DIR) + "/" + name; }

const std::string kBom = "\xEF\xBB\xBF";

// `first`, then `line` until the text passes 2 MiB: blocks of the
// conversion straight from the file after the first hold `line` alone.
std::string ManyBlocks(const std::string& first, const std::string& line) {
  std::string text = first;
  while (text.size() < (std::size_t{2} << 20)) text += line;
  return text;
}

TEST(HeadingsHint, SaidWhenRecordOneLooksLikeHeadingsAndHeaderIsNotGiven) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string source;  // bytes of the file; empty: `sample` is the source
    const char* sample;
    bool hint;
  };
  const Case cases[] = {
      {"names an address book uses", {}, Sjis("名前,住所\r\n山田,東京都\r\n"), nullptr, true},
      {"the same converted straight from the file", {"--columns", "2,1"},
       Sjis("名前,住所\r\n山田,東京都\r\n"), nullptr, true},
      {"a spreadsheet's UTF-8 export, straight from the file", {"--columns", "1"},
       kBom + "氏名,メモ\r\n山田,x\r\n", nullptr, true},
      {"text alone", {}, Sjis("ふりがな,会社\r\nやまだ,青葉\r\n"), nullptr, true},
      {"--header takes them", {"--header"}, Sjis("名前,住所\r\n山田,東京都\r\n"), nullptr, false},
      {"a postal code: a record", {}, Sjis("山田,150-0001\r\n"), nullptr, false},
      {"a number: a record", {"--columns", "1"}, Sjis("山田,12\r\n"), nullptr, false},
      {"record 1 of a file of many blocks", {"--columns", "1"},
       ManyBlocks(Sjis("名前,住所\r\n"), "1,2\r\n"), nullptr, true},
      {"the first block's record 1, not a later block's", {"--columns", "1"},
       ManyBlocks("1,2\r\n", "a,b\r\n"), nullptr, false},
      {"one field of text: a record", {}, Sjis("山田\r\n"), nullptr, false},
      {"an empty source", {}, "", nullptr, false},
      {"a workbook's row of headings", {}, "", "sheetjs_meibo.xlsx", true},
      {"contact cards keep their headings apart", {}, "", "contacts_v30.vcf", false},
      {"--quiet", {"--quiet"}, Sjis("名前,住所\r\n"), nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string source = c.sample ? Sample(c.sample) : dir.Write("in.csv", c.source);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {source, dir.File("out.mrs")});
    const CommandRun run = RunCommand(args);
    EXPECT_LE(run.status, kExitWarnings) << run.err;
    EXPECT_EQ(run.err.find(HeadingsHint(source)) != std::string::npos, c.hint) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("out.mrs"))) << "advice: the file is written";
  }
  // The words, naming the option.
  ScratchDir dir;
  const std::string source = dir.Write("in.csv", Sjis("名前,住所\r\n山田,東京都\r\n"));
  const CommandRun run = RunCommand({source, dir.File("out.mrs")});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.err, "mirn-convert: " + source +
                         ": 1 行目は見出しのようです（見出しなら --header を指定してください）\n");
  EXPECT_EQ(ReadBytes(dir.File("out.mrs")),
            Sjis("\"名前\",\"住所\"\r\n\"山田\",\"東京都\"\r\n"));
}

// The notes on standard input name it as the user knows it, as every other
// message does.
TEST(HeadingsHint, StandardInputIsNamedSo) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  ScratchDir dir;
  const std::string command = "printf '\\357\\273\\277名前,住所\\r\\n' | '" +
                              std::string(MIRN_CONVERT_PATH) + "' - '" + dir.File("out.mrs") +
                              "' 2>'" + dir.File("err") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadBytes(dir.File("err")),
            "mirn-convert: 標準入力: 文字コード UTF-8 (BOM 付き) として読みました（--encoding で変えられます）\n"
            "mirn-convert: 標準入力: 表計算の規則 (RFC 4180) で読みました（--rules mirn で Mirn の規則）\n"
            "mirn-convert: 標準入力: 1 行目は見出しのようです（見出しなら --header を指定してください）\n");
}

TEST(HeadingsHint, TheCheckSaysItAsAdvice) {
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);  // the report in Japanese
  ScratchDir dir;
  const std::string source = dir.Write("in.csv", Sjis("名前,住所\r\n山田,東京都\r\n"));
  CommandRun run = RunCommand({"--check", source});
  EXPECT_EQ(run.status, kExitOk) << "nothing wrong with the records";
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "文字コード: シフトJIS (CP932)\nレコード数: 2\n項目数: 最少 2、最も多いのは 2、最大 2\n"
            "問題はありません。\n1 行目は見出しのようです（見出しなら --header を指定してください）\n");
  run = RunCommand({"--check", "--columns", "2", source});
  EXPECT_NE(run.out.find("--header"), std::string::npos) << run.out;
  run = RunCommand({"--check", "--header", source});
  EXPECT_EQ(run.out.find("--header"), std::string::npos) << run.out;
}

TEST(ListColumns, RecordOneOrTheHeadingsNumbered) {
  ScratchDir dir;
  const std::string csv = dir.Write("in.csv", Sjis("名前,,住所\r\n山田,x,東京都\r\n"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;  // UTF-8
  };
  const Case cases[] = {
      {"record 1's fields, an empty one too", {"--list-columns", csv}, "1: 名前\n2:\n3: 住所\n"},
      {"the headings", {"--list-columns", "--header", csv}, "1: 名前\n2:\n3: 住所\n"},
      {"TAB mode splits as it converts", {"--list-columns", "--tab", csv}, "1: 名前,,住所\n"},
      {"a workbook's sheet", {"--list-columns", "--sheet", "2", Sample("sheetjs_meibo.xlsx")},
       "1: 二枚目\n2: 2\n"},
      {"a source without records", {"--list-columns", dir.Write("empty.csv", "")}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = RunCommand(c.args);
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
  // Contact cards: their fixed headings, whatever is given.
  const CommandRun cards = RunCommand({"--list-columns", Sample("contacts_v30.vcf")});
  EXPECT_EQ(cards.status, kExitOk);
  EXPECT_TRUE(cards.out.starts_with("1: 姓\n2: 名\n")) << cards.out;
  EXPECT_EQ(cards.err, "");
  // Said of record 1, as a conversion says it.
  EXPECT_EQ(RunCommand({"--list-columns", csv}).err, HeadingsHint(csv));
  // Nothing is written, and no destination is taken.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"--list-columns", csv, dir.File("out.mrs")},
        {"--list-columns"},
        {"--list-columns", "--columns", "1", csv},
        {"--list-columns", "--format", "x", csv},
        {"--list-columns", "--check", csv},
        {"--list-columns", "--list-formats"}}) {
    const CommandRun run = RunCommand(wrong);
    EXPECT_EQ(run.status, kExitUsage) << wrong.size();
    EXPECT_NE(run.err.find("see mirn-convert --help"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.mrs")));
}

// --sheet of a text source is refused from the source's first bytes, before
// the source or a settings file is read.
TEST(SheetOption, ATextSourceIsRefusedBeforeItIsRead) {
  ScratchDir dir;
  std::string text;
  while (text.size() < (std::size_t{4} << 20)) text += "a,b,c,d,e,f,g,h\r\n";
  const std::string source = dir.Write("big.csv", text);
  const std::string dest = dir.Write("out.mrs", "old");
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--columns", "1"},
        {"--format", "x", "--settings", dir.File("missing.ini")}}) {
    SCOPED_TRACE(options.size());
    FaultyFileStore files(SystemFileStore());
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--sheet", "1", source, dest});
    std::ostringstream out, err;
    EXPECT_EQ(RunConvertCommand(args, out, err, files), kExitUsage);
    EXPECT_EQ(err.str(),
              "mirn-convert: --sheet: " + source + " is not a workbook (.xlsx, .ods, .xls)\n");
    std::size_t reads = 0;
    for (const std::string& call : files.calls) {
      if (call.starts_with("ReadAt ") || call.starts_with("ReadSome ")) ++reads;
      EXPECT_FALSE(call.find("missing.ini") != std::string::npos) << call;
    }
    EXPECT_EQ(reads, 1u) << "the first bytes alone";
    EXPECT_EQ(ReadBytes(dest), "old");
  }
}

// The batch command only reads the settings: where the program's folder
// cannot take them, no configuration folder is made for --list-formats (which
// the bash completion asks) or --format.
TEST(SettingsReadOnly, NoSettingsFolderIsMade) {
  ScratchDir dir;
  const std::string config = dir.File("config");
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const std::string source = dir.Write("in.csv", "a,1\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list-formats"},
        {"--format", "x", source, dir.File("out.mrs")}}) {
    SCOPED_TRACE(args[0]);
    FaultyFileStore files(SystemFileStore());
    files.fail_calls_starting = "MayCreateIn ";  // the program's folder is read-only
    files.fail_error = EACCES;
    std::ostringstream out, err;
    RunConvertCommand(args, out, err, files);
    EXPECT_EQ(out.str(), "") << "no formats stored";
    for (const std::string& call : files.calls) EXPECT_FALSE(call.starts_with("MakeDirectory ")) << call;
    EXPECT_FALSE(std::filesystem::exists(config));
  }
  if (saved) {
    ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace mirn
