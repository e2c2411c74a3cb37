// "-" for SOURCE and DEST through the real program, as a shell pipeline runs it.
#include "cli/standard_streams.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/message_locale.h"
#include "tests/support/command_run.h"
#include "tests/support/sanitizers.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs `mirn-convert <arguments>` through the shell; returns its exit status.
int RunShell(const std::string& arguments) {
  const std::string command = Quoted(MIRN_CONVERT_PATH) + " " + arguments;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardStreams, SameBytesAsThroughFiles) {
  struct Case {
    const char* name;
    const char* options;
    const char* source;
  };
  const Case cases[] = {{"comma source", "", "meibo.csv"},
                        {"TAB source", "--tab --columns 2,1,-,5 ", "meibo.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string source = std::string(MIRN_TEST_DATA_DIR) + "/" + c.source;
    const std::string by_name = dir.File("by-name.mrs");
    ASSERT_EQ(RunShell(c.options + Quoted(source) + " " + Quoted(by_name)), 0);
    const std::string expected = ReadBytes(by_name);
    ASSERT_GT(expected.size(), 1000u);

    const struct {
      const char* name;
      std::string arguments;
      std::string output;
    } runs[] = {
        {"both", "- - <" + Quoted(source) + " >" + Quoted(dir.File("1")), dir.File("1")},
        {"stdin from a pipe", "- " + Quoted(dir.File("2")) + " <" + Quoted(source), dir.File("2")},
        {"stdout into a pipe", Quoted(source) + " - | cat >" + Quoted(dir.File("3")),
         dir.File("3")},
    };
    for (const auto& run : runs) {
      SCOPED_TRACE(run.name);
      ASSERT_EQ(RunShell(c.options + run.arguments), 0);
      EXPECT_TRUE(ReadBytes(run.output) == expected) << "bytes differ from the file path's";
    }
  }
}

// The writer never truncates what standard output is: appended output keeps
// what the file held before.
TEST(StandardStreams, AppendedOutputKeepsTheFile) {
  ScratchDir dir;
  const std::string source = dir.Write("in.csv", "a,b\r\n");
  const std::string log = dir.Write("all.mrs", "\"old\"\r\n");
  ASSERT_EQ(RunShell(Quoted(source) + " - >>" + Quoted(log)), 0);
  ASSERT_EQ(RunShell("--columns 2 - - <" + Quoted(source) + " >>" + Quoted(log)), 0);
  EXPECT_EQ(ReadBytes(log), "\"old\"\r\n\"a\",\"b\"\r\n\"b\"\r\n");
}

TEST(StandardStreams, FailuresOfTheStreamsAreReported) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  ScratchDir dir;
  // A number in record 1: no note on headings comes before the failures.
  const std::string source = dir.Write("in.csv", "a,1\r\n");
  const std::string err = dir.File("err");

  // A full disk behind standard output.
  EXPECT_EQ(RunShell(Quoted(source) + " - >/dev/full 2>" + Quoted(err)), kExitNotWritten);
  EXPECT_EQ(ReadBytes(err), "mirn-convert: 標準出力: ディスクの空き容量が足りません。\n");

  // Standard input that cannot be read: nothing is written.
  const std::string out = dir.File("out.mrs");
  EXPECT_EQ(RunShell("- " + Quoted(out) + " <" + Quoted(dir.path().string()) + " 2>" +
                     Quoted(err)),
            kExitNotWritten);
  EXPECT_EQ(ReadBytes(err), "mirn-convert: 標準入力: ファイルを最後まで読めません．\n");
  EXPECT_FALSE(std::filesystem::exists(out));

  // Streams the shell closed: reported, never waited on (a pipe of ours may
  // take the closed stream's number).
  EXPECT_EQ(RunShell("- - <&- >" + Quoted(out) + " 2>" + Quoted(err)), kExitNotWritten);
  EXPECT_EQ(ReadBytes(err), "mirn-convert: 標準入力: ファイルを最後まで読めません．\n");
  EXPECT_EQ(ReadBytes(out), "");
  EXPECT_EQ(RunShell("- - <" + Quoted(source) + " >&- 2>" + Quoted(err)), kExitNotWritten);
  EXPECT_TRUE(ReadBytes(err).starts_with("mirn-convert: 標準出力: ")) << ReadBytes(err);
}

// A source of `lines` records of about 30 bytes, written into `dir`.
std::string ManyRecords(const ScratchDir& dir, int lines) {
  const std::string name = dir.File("many.csv");
  std::ofstream out(name, std::ios::binary);
  for (int i = 0; i < lines; ++i) out << i << ",\"value " << i << "\",x\r\n";
  return name;
}

// Standard output is written where it stands, whatever it is: a file is never
// truncated or written from its start by the program, a pipe is written as
// its reader reads, /dev/null takes everything.
TEST(StandardStreams, StandardOutputIsWrittenWhereItStands) {
  ScratchDir dir;
  const std::string source = ManyRecords(dir, 30000);
  const std::string by_name = dir.File("by-name.mrs");
  ASSERT_EQ(RunShell(Quoted(source) + " " + Quoted(by_name)), 0);
  const std::string converted = ReadBytes(by_name);
  ASSERT_GT(converted.size(), std::size_t{1} << 19) << "more than a pipe holds";
  const std::string out = dir.File("out.mrs");
  const std::string err = dir.File("err");
  const std::string program = Quoted(MIRN_CONVERT_PATH) + " " + Quoted(source) + " - 2>" +
                              Quoted(err);
  const struct {
    const char* name;
    std::string old_bytes;  // in `out` beforehand
    std::string command;
    std::string expected;  // in `out` afterwards
  } cases[] = {
      {"a file", "old bytes", program + " >" + Quoted(out), converted},
      {"a file appended to", "old\r\n", program + " >>" + Quoted(out), "old\r\n" + converted},
      {"a file the shell wrote before and after",  "old",
       "{ printf head; " + program + "; printf tail; } >" + Quoted(out),
       "head" + converted + "tail"},
      {"a pipe", "", program + " | cat >" + Quoted(out), converted},
      {"/dev/null", "", program + " >/dev/null", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("out.mrs", c.old_bytes);
    const int status = std::system(c.command.c_str());
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << ReadBytes(err);
    EXPECT_EQ(ReadBytes(err), "");
    EXPECT_TRUE(ReadBytes(out) == c.expected) << "bytes differ from the file path's";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      EXPECT_FALSE(entry.path().filename().string().ends_with(".new")) << entry.path();
    }
  }
}

// A reader that goes away halfway (head, a closed pager) is reported once,
// as a failed write; the program is not ended by the signal of a closed pipe.
TEST(StandardStreams, AReaderThatGoesAwayIsReportedOnce) {
  const testing::ScopedLocale japanese("ja_JP.UTF-8");  // the words of the windows
  ScratchDir dir;
  const std::string source = ManyRecords(dir, 100000);
  const std::string err = dir.File("err");
  const std::string status_file = dir.File("status");
  for (const char* columns : {"", "--columns 2,1 "}) {
    SCOPED_TRACE(columns);
    const std::string command = "{ " + Quoted(MIRN_CONVERT_PATH) + " " + columns +
                                Quoted(source) + " - 2>" + Quoted(err) + "; echo $? >" +
                                Quoted(status_file) + "; } | head -c 10 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadBytes(status_file), std::to_string(kExitNotWritten) + "\n");
    EXPECT_EQ(ReadBytes(err), "mirn-convert: 標準出力: 書き込み先が閉じられました。\n");
  }
}

// The program's threads while it waits on a full pipe at standard output:
// the writer writes the stream itself, no second thread copies it.
TEST(StandardStreams, NoThreadCopiesTheOutput) {
  ScratchDir dir;
  // Less than the conversion shares among threads, more than a pipe holds.
  const std::string source = ManyRecords(dir, 20000);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    ::execl(MIRN_CONVERT_PATH, "mirn-convert", source.c_str(), "-", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  // The pipe full: the program waits in a write.
  const int capacity = ::fcntl(ends[0], F_GETPIPE_SZ);
  int held = 0;
  for (int i = 0; i < 2000 && held < capacity; ++i) {
    ::usleep(10000);
    ::ioctl(ends[0], FIONREAD, &held);
  }
  EXPECT_EQ(held, capacity) << "the program did not fill the pipe";
  ::usleep(100000);
  std::size_t threads = 0;
  const std::string tasks = "/proc/" + std::to_string(child) + "/task";
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator(tasks)) ++threads;
  EXPECT_EQ(threads, 1u);

  std::string written;
  char buffer[65536];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0);
    written.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string by_name = dir.File("by-name.mrs");
  ASSERT_EQ(RunShell(Quoted(source) + " " + Quoted(by_name)), 0);
  EXPECT_TRUE(written == ReadBytes(by_name));
}

// The names of a descriptor are that descriptor, as "-" is: the file behind
// it is written where it stands (appended output keeps what it held), never
// replaced from its start.
TEST(StandardStreams, NamesOfADescriptorAreWrittenThroughIt) {
  ScratchDir dir;
  // A number in record 1: no note on headings joins the lines on standard error.
  const std::string source = dir.Write("in.csv", "a,1\r\n");
  const struct {
    const char* dest;
    const char* redirect;
  } cases[] = {{"/dev/stdout", ">>"},       {"/dev/fd/1", ">>"}, {"/proc/self/fd/1", ">>"},
               {"/dev/stderr", "2>>"},      {"/dev/fd/2", "2>>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest);
    const std::string log = dir.Write("log.txt", "kept line\n");
    ASSERT_EQ(RunShell(Quoted(source) + " " + c.dest + " " + c.redirect + Quoted(log)), 0);
    EXPECT_EQ(ReadBytes(log), "kept line\n\"a\",\"1\"\r\n");
  }
  // A source named so reads the stream, a pipe included.
  ASSERT_EQ(RunShell("/dev/stdin " + Quoted(dir.File("out.mrs")) + " <" + Quoted(source)), 0);
  EXPECT_EQ(ReadBytes(dir.File("out.mrs")), "\"a\",\"1\"\r\n");
  const std::string piped = "cat " + Quoted(source) + " | " + Quoted(MIRN_CONVERT_PATH) +
                            " /dev/fd/0 " + Quoted(dir.File("piped.mrs"));
  ASSERT_EQ(std::system(piped.c_str()), 0);
  EXPECT_EQ(ReadBytes(dir.File("piped.mrs")), "\"a\",\"1\"\r\n");
}

// A FIFO at a name is refused at once: opening it would wait for a writer
// or a reader that never comes.
TEST(StandardStreams, AFifoIsRefusedNotWaitedOn) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  ScratchDir dir;
  const std::string source = dir.Write("in.csv", "a,b\r\n");
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string err = dir.File("err");
  const auto run = [&](const std::string& arguments) {
    const std::string command = "timeout 20 " + Quoted(MIRN_CONVERT_PATH) + " " + arguments +
                                " 2>" + Quoted(err);
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run(Quoted(fifo) + " " + Quoted(dir.File("out.mrs"))), kExitNotWritten);
  EXPECT_EQ(ReadBytes(err), "mirn-convert: " + fifo + ": ファイルが開けません．通常のファイルではありません。\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.mrs")));
  for (const char* columns : {"", "--columns 2,1 "}) {
    SCOPED_TRACE(columns);
    EXPECT_EQ(run(columns + Quoted(source) + " " + Quoted(fifo)), kExitNotWritten);
    EXPECT_NE(ReadBytes(err).find("mirn-convert: " + fifo + ": "), std::string::npos);
    EXPECT_NE(ReadBytes(err).find("通常のファイルではありません。\n"), std::string::npos)
        << ReadBytes(err);
  }
}

// With a stream, a message names it as the user knows it, never by the
// name of the program's own pipe.
TEST(StandardStreams, MessagesNameTheStreams) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  ScratchDir dir;
  const std::string err = dir.File("err");
  const std::string big = dir.File("big.csv");
  {
    std::ofstream out(big, std::ios::binary);
    const std::string line(1000, 'a');
    for (int i = 0; i < 60000; ++i) out << line << "\r\n";
  }
  const struct {
    const char* name;
    std::string command;
    std::string expected;
    bool runs_out_of_memory = true;
  } cases[] = {
      {"memory running out on standard input",
       "(ulimit -v 60000; " + Quoted(MIRN_CONVERT_PATH) + " - " + Quoted(dir.File("o")) + " <" +
           Quoted(big) + ")",
       "mirn-convert: 標準入力: メモリが足りません。\n"},
      {"the same under --columns",
       "(ulimit -v 60000; " + Quoted(MIRN_CONVERT_PATH) + " --columns 1 /dev/stdin " +
           Quoted(dir.File("o")) + " <" + Quoted(big) + ")",
       "mirn-convert: 標準入力: メモリが足りません。\n"},
      {"a full disk behind /dev/stdout",
       Quoted(MIRN_CONVERT_PATH) + " " + Quoted(big) + " /dev/stdout >/dev/full",
       "mirn-convert: 標準出力: ディスクの空き容量が足りません。\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An address-sanitized program cannot run in a small address space.
    if (c.runs_out_of_memory && testing::kAllocationFailureEndsTheProgram) continue;
    const int status = std::system((c.command + " 2>" + Quoted(err)).c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, kExitNotWritten);
    EXPECT_EQ(ReadBytes(err), c.expected);
  }
}

// Standard input is read from where it stands, as a pipeline hands it over:
// a line the shell took before is not read again, whatever name the stream goes by.
TEST(StandardStreams, StandardInputIsReadFromWhereItStands) {
  ScratchDir dir;
  const std::string source = dir.Write("in.csv", "taken,by the shell\r\na,b\r\n");
  for (const char* name : {"-", "/dev/stdin", "/dev/fd/0"}) {
    SCOPED_TRACE(name);
    const std::string out = dir.File("out.mrs");
    std::filesystem::remove(out);
    const std::string command = "{ read -r line; " + Quoted(MIRN_CONVERT_PATH) + " " + name +
                                " " + Quoted(out) + "; } <" + Quoted(source);
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadBytes(out), "\"a\",\"b\"\r\n");
  }
}

// After "--" a "-" is still the stream, and a file named "-" is reached as ./-.
TEST(StandardStreams, OnlyTheBareDashIsTheStream) {
  ScratchDir dir;
  const std::string source = dir.Write("in.csv", "x\r\n");
  const std::string cd = "cd " + Quoted(dir.path().string()) + " && ";
  ASSERT_EQ(std::system((cd + Quoted(MIRN_CONVERT_PATH) + " -- - ./- <in.csv").c_str()), 0);
  EXPECT_EQ(ReadBytes(dir.File("-")), "\"x\"\r\n");
  dir.Write("-", "y\r\n");
  ASSERT_EQ(std::system((cd + Quoted(MIRN_CONVERT_PATH) + " ./- out.mrs </dev/null").c_str()), 0);
  EXPECT_EQ(ReadBytes(dir.File("out.mrs")), "\"y\"\r\n") << "./- is read as a file";
}

TEST(VersionOption, FromTheProjectVersion) {
  const std::string expected = std::string("mirn-convert (Mirn) ") + MIRN_PROJECT_VERSION + "\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"--tab", "--version", "a", "b"}}) {
    const testing::CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, kExitOk);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
  }
  // After "--" it is a file name like any other, and after --columns a list.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--", "--version"}, {"--columns", "--version", "a", "b"}}) {
    const testing::CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace mirn
