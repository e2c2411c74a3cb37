#include "cli/progress_option.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/command_run.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

TEST(ProgressOption, WhenItShows) {
  struct Case {
    std::vector<std::string> args;
    bool on_terminal;
    bool shown;
  };
  const std::vector<Case> cases = {
      {{}, true, true},
      {{}, false, false},
      {{"--progress"}, false, true},
      {{"--quiet"}, true, false},
      {{"--quiet", "--progress"}, false, true},  // the last one counts
      {{"--progress", "--quiet"}, true, false},
  };
  for (const Case& c : cases) {
    ProgressMode mode = ProgressMode::kAuto;
    for (const std::string& arg : c.args) EXPECT_TRUE(TakeProgressOption(arg, &mode));
    EXPECT_EQ(ShowsProgress(mode, c.on_terminal), c.shown);
  }
  ProgressMode mode = ProgressMode::kAuto;
  EXPECT_FALSE(TakeProgressOption("--tab", &mode));
  EXPECT_EQ(mode, ProgressMode::kAuto);
}

TEST(ProgressOption, OneLineRewrittenAndEndedAtTheLastRecord) {
  std::ostringstream err;
  TerminalProgress progress(err);
  progress.Report(1200, 1000000);
  progress.Report(2400, 1000000);  // within a tenth of a second: not drawn
  progress.Report(1000000, 1000000);
  progress.Finish();  // already ended
  EXPECT_EQ(err.str(),
            "\rmirn-convert: 1,200 / 1,000,000 records (0%)"
            "\rmirn-convert: 1,000,000 / 1,000,000 records (100%)\n");
}

// Converting straight from the file the records are not counted first: the
// share is of the source's bytes, and the last line counts every record.
TEST(ProgressOption, FromTheSourceFileTheShareIsOfItsBytes) {
  std::ostringstream err;
  TerminalProgress progress(err);
  progress.ReportSource(1200, 10, 1000);
  progress.ReportSource(2400, 20, 1000);  // within a tenth of a second: not drawn
  progress.ReportSource(150000, 1000, 1000);
  progress.Finish();  // already ended
  EXPECT_EQ(err.str(),
            "\rmirn-convert: 1,200 records (1%)"
            "\rmirn-convert: 150,000 / 150,000 records (100%)\n");
}

TEST(ProgressOption, TheBatchCommandWithAndWithoutIt) {
  ScratchDir dir;
  const std::string source = dir.Write("in.csv", "a,b\r\nc,d\r\ne\r\n");
  const std::string dest = dir.File("out.mrs");
  const std::string converted = "\"a\",\"b\"\r\n\"c\",\"d\"\r\n\"e\",\"\"\r\n";

  // Record 1 ("a,b") looks like headings: said once the source is read (a
  // source converted straight from the file is read when it is written).
  const std::string hint = testing::HeadingsHint(source);
  auto run = RunCommand({"--progress", source, dest});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, hint + "\rmirn-convert: 3 / 3 records (100%)\n");
  EXPECT_EQ(ReadBytes(dest), converted);

  run = RunCommand({"--progress", "--columns", "2,1", source, dest});
  EXPECT_EQ(run.err, "\rmirn-convert: 3 / 3 records (100%)\n" + hint);

  // Not a terminal here: no progress without --progress; with --quiet, not
  // even the note on the headings.
  for (const auto& [args, err] :
       {std::pair{std::vector<std::string>{source, dest}, hint},
        std::pair{std::vector<std::string>{"--quiet", source, dest}, std::string()}}) {
    run = RunCommand(args);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(ReadBytes(dest), converted);
  }
  // The writer's own message comes on a line of its own after the progress.
  run = RunCommand({"--progress", "--columns", "1,3", source, dest});
  EXPECT_EQ(run.err, "\rmirn-convert: 3 / 3 records (100%)\n" + hint + "mirn-convert: " + source +
                     ": records short of a column: 1 (the first is column 3 of line 3); "
                     "the values were written empty\n");
  EXPECT_NE(RunCommand({"--help"}).out.find("--progress"), std::string::npos);
}

}  // namespace
}  // namespace mirn
