// mirn-convert with items that join columns and clean their values:
// --columns C+C:STEP, --join-sep, the recipes of a --format, and --check
// on the finished values.
#include <gtest/gtest.h>

#include "cli/convert_command.h"
#include "core/items/item_texts.h"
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

// 姓, 名, カナ, 〒, 電話
const std::string kSource =
    Sjis("姓,名,カナ,〒,電話\r\n山田,太郎,ﾔﾏﾀﾞ ﾀﾛｳ,〒１２３４５６７,０３ー１２３４ー５６７８\r\n"
         "佐藤,,ｻﾄｳ,1234,12\r\n");

CommandRun Convert(const ScratchDir& dir, std::vector<std::string> options) {
  options.push_back(dir.Write("in.csv", kSource));
  options.push_back(dir.File("out.mrs"));
  return RunCommand(options);
}

TEST(JoinedColumns, ItemsJoinAndCleanAsTheListSays) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string expected;  // records 2 and 3
  };
  const Case cases[] = {
      {"a join by the default full-width space, an empty part adding none",
       {"--columns", "1+2,4:postal,5:phone"},
       Sjis("\"山田　太郎\",\"123-4567\",\"03-1234-5678\"\r\n\"佐藤\",\"1234\",\"12\"\r\n")},
      {"--join-sep of the user's, and none", {"--columns", "2+1,3:kana,-", "--join-sep", "・"},
       Sjis("\"太郎・山田\",\"ヤマダ タロウ\",\"\"\r\n\"佐藤\",\"サトウ\",\"\"\r\n")},
      {"--join-sep ''", {"--columns", "1+2:trim", "--join-sep", ""},
       Sjis("\"山田太郎\"\r\n\"佐藤\"\r\n")},
      {"steps in any order run in theirs", {"--columns", "3:trim:kana"},
       Sjis("\"ヤマダ タロウ\"\r\n\"サトウ\"\r\n")},
      {"heading names with joins", {"--header", "--columns", "姓+名,〒:narrow:postal"},
       Sjis("\"山田　太郎\",\"123-4567\"\r\n\"佐藤\",\"1234\"\r\n")},
      {"a postal code as seven digits", {"--columns", "4:postal7"},
       Sjis("\"1234567\"\r\n\"1234\"\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const CommandRun run = Convert(dir, c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string out = ReadBytes(dir.File("out.mrs"));
    // Without --header the heading line is a record like the others.
    const bool header = c.options.front() == "--header";
    EXPECT_EQ(header ? out : out.substr(out.find("\r\n") + 2), c.expected);
  }
}

TEST(JoinedColumns, SpreadsheetRulesSplitWhatIsJoined) {
  ScratchDir dir;
  const std::string source =
      dir.Write("in.csv", Sjis("\"山田, \",\"太郎\"\"\",x\r\n"));
  const CommandRun run =
      RunCommand({"--rules", "sheet", "--columns", "1+2:trim", source, dir.File("out.mrs")});
  EXPECT_EQ(run.status, 0) << run.err;
  // "山田, " and 太郎" (a doubled quote is one), joined: the run of a
  // half- and a full-width space becomes its first.
  EXPECT_EQ(ReadBytes(dir.File("out.mrs")), Sjis("\"山田, 太郎\"\"\r\n"));
}

TEST(JoinedColumns, WrongListsAreRefused) {
  struct Case {
    std::vector<std::string> options;
    const char* says;
  };
  const Case cases[] = {
      {{"--columns", "1+0"}, "not a list of columns"},
      {{"--columns", "1+"}, "not a list of columns"},
      {{"--columns", "1:tidy"}, "\"tidy\" is not a step"},
      {{"--columns", "1:"}, "\"\" is not a step"},
      {{"--columns", "-:trim"}, "not a list of columns"},
      {{"--join-sep", "-", "--format", "x"}, "--join-sep is for --columns"},
      {{"--header", "--columns", "姓+住所"}, "\"住所\" is not a column number"},
      {{"--columns", "1+2", "--join-sep", "\xF0\x9F\x98\x80"}, "--join-sep: not a text"},
      // One record would become several lines.
      {{"--columns", "1+2", "--join-sep", "\n"}, "--join-sep: a line break or NUL"},
      {{"--columns", "1+2", "--join-sep", "a\r\nb"}, "--join-sep: a line break or NUL"},
      {{"--columns", "1+2", "--join-sep", "\r"}, "--join-sep: a line break or NUL"},
      {{"--columns", "1+2", "--join-sep", std::string("a\0b", 3)}, "--join-sep: a line break"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const CommandRun run = Convert(dir, c.options);
    EXPECT_EQ(run.status, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.mrs"))) << c.says;
  }
}

// A settings file holding the format 住所録: 氏名 from 姓 and 名, 〒 with
// the postal step, Tel. with the phone step, and 住所１.
std::string Settings() {
  const std::string items = PadItemName(Sjis("氏名")) + "01" + PadItemName(Sjis("〒")) + "04" +
                            PadItemName("Tel.") + "05" + PadItemName(Sjis("住所１")) + "03";
  return "[Mirn]\r\ntitles=0408" + std::string("00") + Sjis("住所録") + "\r\n00=" + items +
         "\r\n[Mirn.Items]\r\n00=" + Sjis("住所録") + ";+2=\x81\x40;:postal;:phone;\r\n";
}

TEST(JoinedColumns, AFormatAppliesItsRecipes) {
  ScratchDir dir;
  const CommandRun run = Convert(dir, {"--format", "住所録", "--settings",
                                       dir.Write("Mirn.ini", Settings())});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir.File("out.mrs")),
            Sjis("\"姓　名\",\"〒\",\"電話\",\"カナ\"\r\n"
                 "\"山田　太郎\",\"123-4567\",\"03-1234-5678\",\"ﾔﾏﾀﾞ ﾀﾛｳ\"\r\n"
                 "\"佐藤\",\"1234\",\"12\",\"ｻﾄｳ\"\r\n"));
}

// A stored recipe that cannot be read is told, naming the format, and
// nothing is written: its items would go out unjoined. One kept for another
// format (a store renumbered by a program that knows no recipes) is not
// this format's, and the format converts plain.
TEST(JoinedColumns, AStoredRecipeThatCannotBeReadIsRefused) {
  const std::string head = Settings().substr(0, Settings().find("00=" + Sjis("住所録") + ";"));
  const std::string name = Sjis("住所録");
  const std::string damaged[] = {
      ";+2=\x81\x40;:postal;:phone;",  // no name
      name + ";+2=%0A;:postal;:phone;",  // a separator with a line break, or a NUL
      name + ";+2=%0D%0A;:postal;:phone;",
      name + ";+2=%00;:postal;:phone;",
      name + ";+2=\x81\x40;:postal;:phone",  // one item short
      name + ";+x=\x81\x40;:postal;:phone;",
      name + ";+2=%G0;:postal;:phone;",
      name + ";+2;:post;:phone;",
  };
  for (const std::string& value : damaged) {
    SCOPED_TRACE(value);
    ScratchDir dir;
    const std::string ini = dir.Write("Mirn.ini", head + "00=" + value + "\r\n");
    // --quiet: the line on record 1 looking like headings is not this test's.
    const CommandRun run = Convert(dir, {"--quiet", "--format", "住所録", "--settings", ini});
    EXPECT_EQ(run.status, kExitNotWritten);
    // The refusal is the last line (a note on record 1's headings may lead).
    const std::string refusal = "mirn-convert: " + ini +
                                ": the format \"住所録\" has joins and steps that cannot be read "
                                "(its key 00 of [Mirn.Items]); nothing was written\n";
    ASSERT_GE(run.err.size(), refusal.size());
    EXPECT_EQ(run.err.substr(run.err.size() - refusal.size()), refusal);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.mrs")));
  }
  ScratchDir dir;
  const std::string ini =
      dir.Write("Mirn.ini", head + "00=" + Sjis("得意先") + ";+2=\x81\x40;;;\r\n");
  const CommandRun run = Convert(dir, {"--format", "住所録", "--settings", ini});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_TRUE(ReadBytes(dir.File("out.mrs")).starts_with(Sjis("\"姓\",\"〒\""))) << "plain";
}

TEST(JoinedColumns, CheckReportsWhatTheStepsCouldNotMakeRight) {
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);  // the report in Japanese
  ScratchDir dir;
  const std::string ini = dir.Write("Mirn.ini", Settings());
  const std::string source = dir.Write(
      "in.csv", Sjis("山田,太郎,東京,1234567,0312345678\r\n,,大阪,〒1234,03\r\n"
                     "山田,太郎,東京,7654321,09012345678\r\n"));
  const CommandRun run =
      RunCommand({"--check", "--format", "住所録", "--settings", ini, source});
  EXPECT_EQ(run.status, 1);
  for (const char* line : {"郵便番号 (123-4567) にならない値: 1\n  2 件目 2 番目の項目\n",
                           "電話番号の桁数が 10 桁か 11 桁でない値: 1\n  2 件目 3 番目の項目\n",
                           "氏名が空のレコード: 1\n  2 件目 1 番目の項目\n",
                           "氏名と住所が前のレコードと同じレコード: 1\n  3 件目 1 件目と同じ\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }

  // postal7 wants seven digits.
  const CommandRun digits = RunCommand({"--check", "--columns", "4:postal7", source});
  EXPECT_EQ(digits.status, 1);
  EXPECT_NE(digits.out.find("郵便番号 (1234567) にならない値: 1\n  2 件目 1 番目の項目\n"),
            std::string::npos)
      << digits.out;
  {
    const testing::ScopedLocale english("C");
    const CommandRun wrong = RunCommand({"--columns", "4:postal8", source, dir.File("x.mrs")});
    EXPECT_NE(wrong.err.find("is not a step (trim, kana, narrow, postal, postal7, phone)"),
              std::string::npos)
        << wrong.err;
  }

  // A joined column beyond the records is one they lack, as any other.
  const CommandRun joined = RunCommand({"--check", "--columns", "1+9:trim", source});
  EXPECT_EQ(joined.status, 1);
  EXPECT_NE(joined.out.find("割り付けた列がないレコード: 3\n  1 件目 9 列目がありません\n"),
            std::string::npos)
      << joined.out;

  // The same format's items without recipes find none of these.
  const std::string plain = Settings().substr(0, Settings().find("[Mirn.Items]"));
  dir.Write("Mirn.ini", plain);
  const CommandRun plain_run =
      RunCommand({"--check", "--format", "住所録", "--settings", ini, source});
  EXPECT_EQ(plain_run.status, 0) << plain_run.out;
  EXPECT_EQ(plain_run.out.find("郵便番号"), std::string::npos);
}

}  // namespace
}  // namespace mirn
