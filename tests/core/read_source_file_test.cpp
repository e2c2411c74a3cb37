#include "core/read_source_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/faulty_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::RecordingDesktop;
using testing::ScratchDir;
using Values = std::vector<std::string>;

Values Records(const SourceLines& lines) {
  Values records;
  for (std::size_t i = 1; i <= lines.count(); ++i) records.emplace_back(lines[i]);
  return records;
}

TEST(SourceLines, LineTerminators) {
  struct Case {
    const char* name;
    std::string bytes;
    Values expected;
  };
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"no terminator after the last line", "a\r\nb", {"a", "b"}},
      {"lone LF", "a\nb\n", {"a", "b"}},
      {"lone CR ends a line", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"empty lines are records", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"CR CR LF is an empty line between", "a\r\r\nb", {"a", "", "b"}},
      {"empty file", "", {}},
      {"only a terminator", "\r\n", {""}},
      {"end-of-file byte at the end is dropped", "a\r\nb\r\n\x1A", {"a", "b"}},
      {"end-of-file byte after a last line", "a\x1A", {"a"}},
      {"end-of-file byte inside is data", "a\x1A" "b\r\n", {"a\x1A" "b"}},
      {"only an end-of-file byte", "\x1A", {}},
      {"double-byte text kept", "\x93\x8C\x8B\x9E,\x95\x5C\r\n", {"\x93\x8C\x8B\x9E,\x95\x5C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Records(SourceLines::FromBytes(c.bytes)), c.expected);
  }
}

TEST(ReadSourceFile, ReadsEveryLineUnderTheHourglass) {
  ScratchDir dir;
  const std::string file = dir.Write("DATA.CSV", "a,b\r\n\r\nc\r\n");
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("old\r\nold\r\nold\r\nold\r\n");
  RecordingDesktop desktop;

  EXPECT_TRUE(ReadSourceFile(data, file, desktop));

  EXPECT_EQ(Records(data.SrcLines), (Values{"a,b", "", "c"}));
  EXPECT_FALSE(data.SrcOpenFailed);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(desktop.busy_calls, (std::vector<bool>{true, false}));
}

TEST(ReadSourceFile, AFileThatCannotBeOpenedKeepsTheRecordsAndSaysSo) {
  ScratchDir dir;
  const std::string locked = dir.Write("locked.csv", "x\r\n");
  ::chmod(locked.c_str(), 0);
  const bool root_reads_anything = ::access(locked.c_str(), R_OK) == 0;

  struct Case {
    const char* name;
    std::string file_name;
  };
  std::vector<Case> cases = {
      {"missing file", dir.File("missing.csv")},
      {"empty name", ""},
      {"a directory", dir.path().string()},
  };
  if (!root_reads_anything) cases.push_back({"no permission", locked});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedData data;
    data.SrcLines = SourceLines::FromBytes("kept\r\n");
    RecordingDesktop desktop;

    EXPECT_FALSE(ReadSourceFile(data, c.file_name, desktop));

    EXPECT_TRUE(data.SrcOpenFailed);
    EXPECT_EQ(Records(data.SrcLines), (Values{"kept"}));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "ファイルが開けません．" + c.file_name);
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kNone);
    EXPECT_EQ(desktop.messages[0].buttons, MessageButtons::kOk);
    EXPECT_EQ(desktop.messages[0].title, "Mirn");
    EXPECT_TRUE(desktop.busy_calls.empty()) << "the pointer is not changed";
  }
}

TEST(ReadSourceFile, AReadErrorAfterOpeningIsNotAWholeFile) {
  // /proc/self/mem opens, but reading at offset 0 fails (nothing is mapped there).
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("kept\r\n");
  RecordingDesktop desktop;

  EXPECT_FALSE(ReadSourceFile(data, "/proc/self/mem", desktop));

  EXPECT_TRUE(data.SrcOpenFailed);
  EXPECT_EQ(Records(data.SrcLines), (Values{"kept"}));
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, "ファイルを最後まで読めません．/proc/self/mem");
  EXPECT_EQ(desktop.busy_calls, (std::vector<bool>{true, false}));
}

TEST(ReadSourceFile, ASuccessfulReadLeavesTheFailedFlagAsItWas) {
  ScratchDir dir;
  const std::string file = dir.Write("a.txt", "x");
  SharedData data;
  data.SrcOpenFailed = true;
  RecordingDesktop desktop;
  EXPECT_TRUE(ReadSourceFile(data, file, desktop));
  EXPECT_TRUE(data.SrcOpenFailed);
  EXPECT_EQ(data.SrcLineCount(), 1u);
}

// Every read call of a source fails in turn, a small one read in one pass
// and a large one read in parts: the records read before stay, and the
// reader says the file could not be read to its end.
TEST(ReadSourceFile, EveryFailedReadKeepsTheRecordsBefore) {
  ScratchDir dir;
  const std::string small = dir.Write("small.csv", "a,b\r\nc,d\r\n");
  const std::string large = dir.Write("large.csv", std::string(40u << 20, 'x') + "\r\n");
  for (const std::string& file : {small, large}) {
    SCOPED_TRACE(file);
    testing::FaultyFileStore counting(SystemFileStore());
    SharedData read_whole;
    RecordingDesktop quiet;
    ASSERT_TRUE(ReadSourceFile(read_whole, file, quiet, counting));
    std::vector<std::size_t> reads;
    for (std::size_t i = 0; i < counting.calls.size(); ++i) {
      const std::string& call = counting.calls[i];
      if (call.rfind("ReadSome", 0) == 0 || call.rfind("ReadAt", 0) == 0) reads.push_back(i + 1);
    }
    ASSERT_FALSE(reads.empty());
    const bool in_parts = counting.calls[reads.front() - 1].rfind("ReadAt", 0) == 0;
    EXPECT_EQ(in_parts, file == large) << "a large source is read in parts";
    for (const std::size_t fail_at : {reads.front(), reads.back()}) {
      SharedData data;
      data.SrcLines = SourceLines::FromBytes("kept\r\n");
      testing::FaultyFileStore failing(SystemFileStore());
      failing.fail_at = fail_at;
      failing.fail_error = EIO;
      RecordingDesktop desktop;
      EXPECT_FALSE(ReadSourceFile(data, file, desktop, failing));
      EXPECT_EQ(Records(data.SrcLines), Values{"kept"});
      EXPECT_TRUE(data.SrcOpenFailed);
      EXPECT_EQ(desktop.MessageTexts(), Values{kCannotReadMessage + file});
    }
  }
}

}  // namespace
}  // namespace mirn
