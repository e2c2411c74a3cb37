// The batch command's own output is checked: a failed write shows in the exit
// status.
#include "cli/checked_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <sys/wait.h>

#include "cli/convert_command.h"
#include "tests/support/message_locale.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ScratchDir;

// A stream buffer that takes bytes into a buffer and fails when it must hand
// them on (at once when full, or at the flush): like a pipe closed or a full
// disk under a buffered standard stream.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(bool fail_at_once) {
    if (!fail_at_once) setp(buffer_, buffer_ + sizeof buffer_);
  }

 protected:
  int overflow(int) override { return traits_type::eof(); }
  int sync() override { return -1; }

 private:
  char buffer_[256];
};

TEST(FinishOutput, AFailedWriteOfEitherStreamIsAFailure) {
  const testing::ScopedMessageLanguage japanese(Language::kJapanese);
  struct Case {
    const char* what;
    bool out_fails, fail_at_once, err_fails;
    int status, expected;
  };
  const Case cases[] = {
      {"both streams fine", false, false, false, kExitOk, kExitOk},
      {"both streams fine, warnings kept", false, false, false, kExitWarnings, kExitWarnings},
      {"standard output fails at the first write", true, true, false, kExitOk, kExitNotWritten},
      {"standard output fails only at the flush", true, false, false, kExitOk, kExitNotWritten},
      {"standard output fails after warnings", true, false, false, kExitWarnings,
       kExitNotWritten},
      {"standard error fails: a warning may be lost", false, false, true, kExitOk,
       kExitWarnings},
      {"standard error fails after warnings", false, false, true, kExitWarnings, kExitWarnings},
      {"a wrong command line stays one", true, true, false, kExitUsage, kExitUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FailingBuffer out_failing(c.fail_at_once), err_failing(c.fail_at_once);
    std::ostringstream out_fine, err_fine;
    std::ostream out(c.out_fails ? static_cast<std::streambuf*>(&out_failing) : out_fine.rdbuf());
    std::ostream err(c.err_fails ? static_cast<std::streambuf*>(&err_failing) : err_fine.rdbuf());
    out << "A社\n";
    err << "a message\n";

    EXPECT_EQ(FinishOutput(c.status, out, err), c.expected);
    if (c.out_fails) {
      EXPECT_EQ(err_fine.str().rfind("a message\nmirn-convert: 標準出力: ", 0), 0u)
          << err_fine.str();
    }
    if (!c.out_fails) {
      EXPECT_EQ(out_fine.str(), "A社\n");
    }
  }
}

int ExitStatusOf(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program itself, its standard streams on a full device.
TEST(FinishOutput, TheProgramFailsWhenItsOutputCannotBeWritten) {
  ScratchDir dir;
  const std::string settings = dir.Write("Mirn.ini", "[Mirn]\r\ntitles=0403" "00X\r\n00=\r\n");
  const std::string program = MIRN_CONVERT_PATH;
  // A number in record 1: the conversion has nothing to say on standard error.
  const std::string source = dir.Write("in.csv", "a,1\r\n");
  struct Case {
    std::string command;
    int expected;
  };
  const Case cases[] = {
      {program + " --list-formats --settings '" + settings + "' >/dev/null", 0},
      {program + " --list-formats --settings '" + settings + "' >/dev/full", 2},
      {program + " --help >/dev/full", 2},
      {program + " '" + source + "' '" + dir.File("out.mrs") + "' >/dev/full 2>&1", 0},
      {program + " '" + dir.File("missing.csv") + "' '" + dir.File("out.mrs") + "' 2>/dev/full", 2},
      {program + " --bogus 2>/dev/full", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(ExitStatusOf(c.command), c.expected);
  }
}

}  // namespace
}  // namespace mirn
