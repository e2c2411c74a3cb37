#include "cli/convert_command.h"

#include <gtest/gtest.h>

#include <sstream>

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

TEST(ConvertCommand, Assignments) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string source;
    std::string expected;
  };
  const Case cases[] = {
      {"default: one item per field of record 1", {}, "a,b,c\r\nd,\"e,f\"\r\n",
       "\"a\",\"b\",\"c\"\r\n\"d\",\"e,f\",\"\"\r\n"},
      {"columns in a chosen order", {"--columns", "3,1,-,2"}, "a,b,c\r\n",
       "\"c\",\"a\",\"\",\"b\"\r\n"},
      {"TAB mode", {"--tab", "--columns", "2,1"}, "\"a\"\tb\r\n", "\"b\",\"\"a\"\"\r\n"},
      {"comma mode splits a TAB line at TABs", {"--columns", "2"}, "a,b\tc\r\n", "\"c\"\r\n"},
      {"empty source", {}, "", ""},
      {"record 1 without fields gives empty lines", {}, "\r\na,b\r\n", "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::vector<std::string> args = c.options;
    args.push_back(dir.Write("in.csv", c.source));
    args.push_back(dir.File("out.mrs"));
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(dir.File("out.mrs")), c.expected);
  }
}

TEST(ConvertCommand, WrongCommandLines) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"only-source"},
      {"a", "b", "c"},
      {"--bogus", "a", "b"},
      {"--columns"},
      {"--columns", "1,x", "a", "b"},
      {"--columns", "0", "a", "b"},
      {"--columns", "100", "a", "b"},
      {"--columns", "1,,2", "a", "b"},
  };
  for (const auto& args : cases) {
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_NE(run.err.find("usage: mirn-convert"), std::string::npos);
  }
  const CommandRun help = RunCommand({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: mirn-convert"), std::string::npos);
}

TEST(ConvertCommand, ErrorsGiveStatusOneWithTheMessageText) {
  ScratchDir dir;
  const std::string missing = dir.File("missing.csv");
  CommandRun run = RunCommand({missing, dir.File("out.mrs")});
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_EQ(run.err, "ファイルが開けません．" + missing + "\n");

  // A record shorter than the assignment: written, and reported.
  const std::string source = dir.Write("in.csv", "a,b,c\r\nd\r\n");
  run = RunCommand({"--columns", "3", source, dir.File("out.mrs")});
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_EQ(run.err,
            "1 件のレコードで列が不足しています（最初は 2 行目の 3 列目）。空の値を書き込みました。\n");
  EXPECT_EQ(ReadBytes(dir.File("out.mrs")), "\"c\"\r\n\"\"\r\n");
}

TEST(ConvertCommand, SampleAddressList) {
  ScratchDir dir;
  const CommandRun run = RunCommand({"--columns", "2,1,4,5", MIRN_TEST_DATA_DIR "/meibo.csv", dir.File("o")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string out = ReadBytes(dir.File("o"));
  EXPECT_EQ(out.substr(0, out.find("\r\n") + 2),
            Sjis("\"井上　さくら\",\"ｲﾉｳｴ ｻｸﾗ\",\"719-7766\",\"岡山県倉敷市大手町2-20-1\"\r\n"));
}

// A large CP932 file through the real program, byte for byte.
TEST(ConvertCommand, HundredThousandLines) {
  ScratchDir dir;
  const std::string name = Sjis("山田　太郎");
  const std::string address = Sjis("東京都千代田区１－２－３");
  std::string source, expected;
  constexpr int kLines = 100000;
  for (int i = 1; i <= kLines; ++i) {
    const std::string n = std::to_string(i);
    source += n + "," + name + ",\"" + address + ", " + n + "\",\"q\"\"x\"\r\n";
    expected += "\"" + address + ", " + n + "\",\"" + n + "\",\"\",\"q\"\"x\"\r\n";
  }
  const std::string in = dir.Write("big.csv", source);
  const std::string out = dir.File("big.mrs");
  const std::string command = std::string(MIRN_CONVERT_PATH) + " --columns 3,1,-,4 '" + in +
                              "' '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string written = ReadBytes(out);
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
}

}  // namespace
}  // namespace mirn
