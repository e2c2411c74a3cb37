#include "cli/convert_command.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <sstream>

#include "core/assignment/item_lists.h"
#include "core/convert/split_record.h"
#include "core/convert/shared_data.h"
#include "tests/support/byte_difference.h"
#include "tests/support/choppy_file_store.h"
#include "tests/support/command_run.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/sanitizers.h"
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

TEST(ConvertCommand, Assignments) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string source;
    std::string expected;
    bool looks_like_headings = false;  // record 1 is text alone: the command says so
  };
  const Case cases[] = {
      {"default: one item per field of record 1", {}, "a,b,c\r\nd,\"e,f\"\r\n",
       "\"a\",\"b\",\"c\"\r\n\"d\",\"e,f\",\"\"\r\n", true},
      {"columns in a chosen order", {"--columns", "3,1,-,2"}, "a,b,c\r\n",
       "\"c\",\"a\",\"\",\"b\"\r\n", true},
      {"TAB mode", {"--tab", "--columns", "2,1"}, "\"a\"\tb\r\n", "\"b\",\"\"a\"\"\r\n", true},
      {"comma mode splits a TAB line at TABs", {"--columns", "2"}, "a,b\tc\r\n", "\"c\"\r\n",
       true},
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
    EXPECT_EQ(run.err, c.looks_like_headings ? HeadingsHint(args[args.size() - 2]) : "");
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
  // One line that names the fault, one that points to the help; never the
  // whole help.
  for (const auto& args : cases) {
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("mirn-convert: ")) << run.err;
    EXPECT_TRUE(run.err.ends_with("\nsee mirn-convert --help\n")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  }
  EXPECT_EQ(RunCommand({"--bogus", "a", "b"}).err,
            "mirn-convert: unknown option: --bogus\nsee mirn-convert --help\n");
  const CommandRun help = RunCommand({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: mirn-convert")) << help.out;
  EXPECT_EQ(help.err, "");
}

// Each message names the program and the file, then why; the status tells
// whether the destination was written.
TEST(ConvertCommand, MessagesNameTheFileAndStatusesTellWhatWasWritten) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string source;  // a file name
    int status;
    std::string err;
  };
  const std::string missing = dir.File("missing.csv");
  const std::string short_record = dir.Write("short.csv", "a,b,c\r\nd\r\n");
  const std::string directory = dir.File("sub");
  std::filesystem::create_directory(directory);
  const Case cases[] = {
      {"a source that is not there", missing, kExitNotWritten,
       "mirn-convert: " + missing + ": ファイルが開けません．ファイルが見つかりません。\n"},
      {"a directory as source", directory, kExitNotWritten,
       "mirn-convert: " + directory + ": ファイルが開けません．同じ名前のディレクトリがあります。\n"},
      {"a record shorter than the assignment: written, and a warning", short_record,
       kExitWarnings,
       HeadingsHint(short_record) + "mirn-convert: " + short_record +
           ": 1 件のレコードで列が不足しています（最初は 2 行目の 3 列目）。"
           "空の値を書き込みました。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.File("out.mrs"));
    const CommandRun run = RunCommand({"--columns", "3", c.source, dir.File("out.mrs")});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(std::filesystem::exists(dir.File("out.mrs")), c.status != kExitNotWritten);
  }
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
  EXPECT_SAME_BYTES(ReadBytes(out), expected);
}

// Reads interrupted once each and cut short, or a store that cannot read
// at an offset: the command converts the source byte for byte all the same.
TEST(ConvertCommand, AwkwardReadsConvertTheWholeSource) {
  ScratchDir dir;
  std::string source, expected;
  for (int i = 1; i <= 3000; ++i) {
    const std::string n = std::to_string(i);
    source += n + ",\"v, " + n + "\"\r\n";
    expected += "\"v, " + n + "\",\"" + n + "\"\r\n";
  }
  const std::string in = dir.Write("in.csv", source);
  for (const bool offsets : {true, false}) {
    SCOPED_TRACE(offsets ? "interrupted and short reads" : "a store without offsets");
    const std::string out = dir.File(offsets ? "choppy.mrs" : "offsetless.mrs");
    testing::ChoppyFileStore choppy(SystemFileStore(), 1000);
    testing::OffsetlessFileStore offsetless(SystemFileStore());
    FileStore& files = offsets ? static_cast<FileStore&>(choppy) : offsetless;
    std::ostringstream printed, err;
    EXPECT_EQ(RunConvertCommand({"--columns", "2,1", in, out}, printed, err, files), kExitOk)
        << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_SAME_BYTES(ReadBytes(out), expected);
  }
}

// Converting a file onto itself (by its name, another spelling of its path,
// a hard link, a symbolic link, or standard input read from it) is refused
// before anything is read or written: the source is left byte for byte, one
// line, status 2, and no new file beside it.
TEST(ConvertCommand, OntoItselfIsRefusedAndLeavesTheSource) {
  std::string source;
  for (int i = 0; i < 20000; ++i) source += std::to_string(i) + ",\"a, b\"\r\n";
  for (const char* name : {"same", "other spelling", "hard link", "symbolic link", "standard input"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    const std::string file = dir.Write("in.csv", source);
    std::string from = file;
    std::string dest = file;
    std::size_t entries = 1;
    if (std::string(name) == "other spelling") {
      std::filesystem::create_directory(dir.path() / "d");
      dest = dir.File("d/../in.csv");
      entries = 2;
    } else if (std::string(name) == "hard link") {
      dest = dir.File("hard.csv");
      ASSERT_EQ(::link(file.c_str(), dest.c_str()), 0);
      entries = 2;
    } else if (std::string(name) == "symbolic link") {
      dest = dir.File("soft.csv");
      ASSERT_EQ(::symlink(file.c_str(), dest.c_str()), 0);
      entries = 2;
    } else if (std::string(name) == "standard input") {
      from = "-";
    }
    std::string command = std::string(MIRN_CONVERT_PATH) + " --columns 2,1 " + from + " '" +
                          dest + "' 2>'" + dir.File("err") + "'";
    if (from == "-") command += " <'" + file + "'";
    entries += 1;  // the file of the messages
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitUsage);
    EXPECT_EQ(ReadBytes(dir.File("err")), "mirn-convert: " + dest +
                                              ": the destination is the source file itself; "
                                              "nothing was written\n");
    EXPECT_TRUE(ReadBytes(file) == source);
    std::size_t found = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++found;
    EXPECT_EQ(found, entries);
  }
  // A device read and written at once holds nothing to lose: it is not taken
  // for the source itself, though as a source it is no regular file.
  for (const auto& [locale, said] :
       {std::pair{"C", "cannot open the file: not a regular file"},
        std::pair{testing::kJapaneseLocale, "ファイルが開けません．通常のファイルではありません。"}}) {
    const testing::ScopedLocale in_locale(locale);
    const CommandRun device = RunCommand({"/dev/null", "/dev/null"});
    EXPECT_EQ(device.status, kExitNotWritten) << device.err;
    EXPECT_EQ(device.err, std::string("mirn-convert: /dev/null: ") + said + "\n");
  }
  // Another file of the same bytes is no source: it is replaced.
  ScratchDir dir;
  const std::string file = dir.Write("in.csv", "a,b\r\n");
  const std::string copy = dir.Write("copy.csv", "a,b\r\n");
  const CommandRun run = RunCommand({"--columns", "2,1", file, copy});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(copy), "\"b\",\"a\"\r\n");
}

// The program's own files are never a destination: the settings file (the
// one --settings names, or the one of the user's configuration directory),
// its backup and lock, the state file, by any name that reaches them.
TEST(ConvertCommand, OntoTheProgramsOwnFilesIsRefused) {
  ScratchDir dir;
  const std::string state = testing::KeepStateIn(dir);
  std::filesystem::create_directories(dir.path() / "mirn");
  std::filesystem::create_directories(dir.path() / "config/mirn");
  const char* const config_home = std::getenv("XDG_CONFIG_HOME");
  const std::string config_before = config_home ? config_home : "";
  ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  const std::string settings = "[Mirn]\r\ntitles=0403" "00X\r\n00=item1       01\r\n";
  const std::string ini = dir.Write("Mirn.ini", settings);
  dir.Write("Mirn.ini.bak", "[Mirn]\r\ntitles=00\r\n");
  dir.Write("mirn/state.ini", "[Recent]\r\n1=0,/home/u/a.csv\r\n");
  const std::string user_ini = dir.Write("config/mirn/Mirn.ini", settings);
  ASSERT_EQ(::symlink(ini.c_str(), dir.File("link.ini").c_str()), 0);
  const std::string source = dir.Write("in.csv", "a,b\r\n");
  struct Case {
    std::vector<std::string> options;
    std::string dest;
    const char* is;
  };
  const std::vector<std::string> format = {"--format", "X", "--settings", ini};
  const Case cases[] = {
      {format, ini, "the settings file"},
      {format, dir.File("link.ini"), "the settings file"},
      {format, dir.File("mirn/../Mirn.ini"), "the settings file"},
      {format, dir.File("Mirn.ini.bak"), "the settings file's backup"},
      {format, dir.File("Mirn.ini.lock"), "the settings file's lock"},
      {{"--columns", "1"}, state, "the state file"},
      {{"--columns", "1"}, user_ini, "the settings file"},
      {{"--columns", "1"}, user_ini + ".bak", "the settings file's backup"},
  };
  std::map<std::string, std::string> before;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (entry.is_regular_file()) before[entry.path().string()] = ReadBytes(entry.path().string());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dest);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {source, c.dest});
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.err, "mirn-convert: " + c.dest + ": the destination is " + c.is +
                           "; nothing was written\n");
    std::map<std::string, std::string> after;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (entry.is_regular_file()) after[entry.path().string()] = ReadBytes(entry.path().string());
    }
    EXPECT_EQ(after, before);
  }
  // Another file of that name is only a file.
  const std::string other = dir.File("mirn/Mirn.ini");
  EXPECT_EQ(RunCommand({"--columns", "1", source, other}).status, kExitOk);
  EXPECT_EQ(ReadBytes(other), "\"a\"\r\n");
  if (config_home) {
    ::setenv("XDG_CONFIG_HOME", config_before.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

// A source that cannot be read to its end while it is converted straight
// from the file: the old destination stays, and the message is that of a
// source read whole that fails, once; a read that fails only once is
// read again and converted.
TEST(ConvertCommand, ASourceThatFailsWhileConvertedLeavesTheDestination) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  std::string source_bytes = Sjis("東京,大阪\r\n");
  for (int i = 0; i < 200000; ++i) source_bytes += std::to_string(i) + Sjis(",\"名, 前\"\r\n");
  ScratchDir dir;
  const std::string source = dir.Write("in.csv", source_bytes);
  const std::string dest = dir.Write("out.csv", "old");
  // Every read from the n-th on fails.
  struct FailingFrom : FaultyFileStore {
    using FaultyFileStore::FaultyFileStore;
    int ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size,
               std::size_t* got) override {
      if (++reads >= first_failing) return EIO;
      return FaultyFileStore::ReadAt(file, offset, buffer, size, got);
    }
    int ReadSome(FileHandle file, char* buffer, std::size_t size, std::size_t* got) override {
      if (++reads >= first_failing) return EIO;
      return FaultyFileStore::ReadSome(file, buffer, size, got);
    }
    std::atomic<std::size_t> reads{0};
    std::size_t first_failing = 0;
  };
  for (const std::size_t first_failing : {2u, 5u}) {
    SCOPED_TRACE(first_failing);
    FailingFrom files(SystemFileStore());
    files.first_failing = first_failing;
    std::ostringstream out, err;
    EXPECT_EQ(RunConvertCommand({"--columns", "2,1", source, dest}, out, err, files),
              kExitNotWritten);
    EXPECT_EQ(err.str(), "mirn-convert: " + source + ": ファイルを最後まで読めません．\n");
    EXPECT_EQ(ReadBytes(dest), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
  }
  // One failed read, once the new file is begun: the file is read again,
  // whole, and converted.
  FaultyFileStore counting(SystemFileStore());
  std::ostringstream out, err;
  ASSERT_EQ(RunConvertCommand({"--columns", "2,1", source, dest}, out, err, counting), kExitOk);
  const auto& calls = counting.calls;
  const auto created = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
    return call.rfind("CreateNew", 0) == 0;
  });
  const auto read = std::find_if(created, calls.end(), [](const std::string& call) {
    return call.rfind("ReadAt", 0) == 0;
  });
  ASSERT_NE(read, calls.end());
  FaultyFileStore once(SystemFileStore());
  once.fail_at = static_cast<std::size_t>(read - calls.begin()) + 1;
  once.fail_error = EIO;
  dir.Write("out.csv", "old");
  EXPECT_EQ(RunConvertCommand({"--columns", "2,1", source, dest}, out, err, once), kExitOk)
      << err.str();
  const CommandRun clean = RunCommand({"--columns", "2,1", source, dir.File("clean.csv")});
  EXPECT_EQ(clean.status, kExitOk);
  EXPECT_TRUE(ReadBytes(dest) == ReadBytes(dir.File("clean.csv")));
}

TEST(ConvertCommand, MemoryRunningOutWritesNothingWithAMessage) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  MIRN_SKIP_WITHOUT_SOFT_ALLOCATION_FAILURE();
  // Reading the source asks for more memory than there is.
  struct Huge : testing::FaultyFileStore {
    using FaultyFileStore::FaultyFileStore;
    int Status(const std::string& name, FileStatus* status) override {
      const int error = FaultyFileStore::Status(name, status);
      status->size = std::uint64_t{1} << 62;
      return error;
    }
  } files(SystemFileStore());
  ScratchDir dir;
  const std::string source = dir.Write("in.csv", "a\r\n");
  const std::string dest = dir.Write("out.csv", "old");
  std::ostringstream out, err;
  EXPECT_EQ(RunConvertCommand({source, dest}, out, err, files), kExitNotWritten);
  EXPECT_EQ(err.str(), "mirn-convert: " + source + ": メモリが足りません。\n");
  EXPECT_EQ(ReadBytes(dest), "old");
}

// The settings file is read once; a failure of any read call is a failure of
// the command, never an empty store.
TEST(ConvertCommand, ASettingsFileThatCannotBeReadFailsTheCommand) {
  ScratchDir dir;
  const std::string ini = dir.Write("Mirn.ini", Sjis("[Mirn]\r\ntitles=0405" "00A社\r\n00=a         01\r\n"));
  const std::string source = dir.Write("in.csv", "x\r\n");
  FaultyFileStore counting(SystemFileStore());
  std::ostringstream out, err;
  ASSERT_EQ(RunConvertCommand({"--list-formats", "--settings", ini}, out, err, counting), 0);
  ASSERT_EQ(out.str(), "A社\n");
  for (std::size_t fail_at = 1; fail_at <= counting.calls.size(); ++fail_at) {
    const std::string& call = counting.calls[fail_at - 1];
    if (call.rfind("OpenForReading", 0) != 0 && call.rfind("ReadSome", 0) != 0) continue;
    SCOPED_TRACE("failing " + call);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--list-formats", "--settings", ini},
          std::vector<std::string>{"--format", "A社", "--settings", ini, source, dir.File("o")}}) {
      FaultyFileStore failing(SystemFileStore());
      failing.fail_at = fail_at;
      failing.fail_error = EIO;
      std::ostringstream listed, failed;
      EXPECT_EQ(RunConvertCommand(args, listed, failed, failing), kExitNotWritten);
      EXPECT_EQ(listed.str(), "");
      EXPECT_EQ(failed.str(), "mirn-convert: " + ini + ": cannot read the settings file\n");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("o")));
}

}  // namespace
}  // namespace mirn

namespace mirn {
namespace {

std::string Fields(std::size_t count, const std::string& prefix) {
  std::string line;
  for (std::size_t k = 1; k <= count; ++k) line += (k > 1 ? "," : "") + prefix + std::to_string(k);
  return line;
}

std::string QuotedValues(std::size_t from, std::size_t to, const std::string& prefix) {
  std::string line;
  for (std::size_t k = from; k <= to; ++k) {
    line += (k > from ? ",\"" : "\"") + prefix + std::to_string(k) + "\"";
  }
  return line;
}

// A record wider than 99 fields: the default items stop at column 99 and
// say how many fields were left out, a warning (status 1); an explicit
// column 99 writes field 99.
TEST(ConvertCommand, RecordsOfMoreThanNinetyEightFields) {
  ScratchDir dir;
  const std::string source = dir.Write("wide.csv", Fields(120, "a") + "\r\n" + Fields(120, "b") + "\r\n");
  const std::string dest = dir.File("out.mrs");

  const CommandRun defaults = RunCommand({source, dest});
  EXPECT_EQ(defaults.status, kExitWarnings);
  EXPECT_EQ(defaults.err,
            HeadingsHint(source) + "mirn-convert: warning: record 1 has 120 fields; the items stop at column 99, leaving "
            "out 21 of them (give --columns to choose others)\n");
  EXPECT_EQ(ReadBytes(dest), QuotedValues(1, 99, "a") + "\r\n" + QuotedValues(1, 99, "b") + "\r\n");

  for (const char* columns : {"99,100", "99,98"}) {
    SCOPED_TRACE(columns);
    const CommandRun run = RunCommand({"--columns", columns, source, dest});
    if (std::string(columns) == "99,100") {
      EXPECT_EQ(run.status, kExitUsage) << "no column past 99";
      continue;
    }
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(ReadBytes(dest), "\"a99\",\"a98\"\r\n\"b99\",\"b98\"\r\n");
  }
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);  // the report in Japanese
  const CommandRun check = RunCommand({"--check", "--columns", "99", source});
  EXPECT_EQ(check.status, kExitWarnings);
  EXPECT_NE(check.out.find("99 列を超えるレコードがあります（最大 120 項目）。100 列目から後は変換できません。\n"),
            std::string::npos)
      << check.out;
  EXPECT_EQ(check.out.find("問題はありません"), std::string::npos);
}

// Only the fields a list can offer are kept of a record: a record of a
// million fields is counted whole, and its list holds 99 entries.
TEST(ConvertCommand, AMillionFieldsAreCountedNotKept) {
  SharedData data;
  std::string line(2'000'000, ',');
  line += "x";
  data.SrcLines = SourceLines::FromBytes(line + "\r\n");
  VectorTextList fields;
  EXPECT_EQ(ListFirstRecordFields(data, fields), 2'000'001u);
  EXPECT_EQ(fields.Count(), 100u);
  SplitRecord(data, data.SrcLines[1]);
  EXPECT_EQ(data.SrcFieldCount(), 2'000'001u);
  EXPECT_EQ(data.SrcFields[99], "");
  EXPECT_EQ(data.SrcFields[2'000'001], "") << "a field past those kept reads empty";
}

}  // namespace
}  // namespace mirn
