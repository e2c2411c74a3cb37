#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/write_dest_file.h"
#include "tests/support/column_plan.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/write_from_source.h"

namespace mirn {
namespace {

using testing::EntriesIn;
using testing::FaultyFileStore;
using testing::IsHarmlessToFail;
using testing::MemoryFileStore;
using testing::Plan;
using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;
using testing::Sjis;
using testing::Utf16;
using testing::Written;

// A CP932 address list of about 3 MB, written in many blocks, with records
// short of column 3 in several of them and a last record without a line end.
std::string LargeSource() {
  std::string source = Sjis("東京都,千代田区,丸の内\r\n");
  for (int i = 1; i <= 120000; ++i) {
    source += i % 30000 == 0 ? Sjis("短い\r\n")
                             : std::to_string(i) + Sjis(",\"山田, 太郎\",大阪\r\n");
  }
  return source + Sjis("最後,の,行");
}

TEST(WriteDestFileFromSource, TheBytesMessagesAndLastRecordOfTheFileReadWhole) {
  ScratchDir dir;
  const std::string large = LargeSource();
  std::string tabbed = large;
  std::replace(tabbed.begin(), tabbed.end(), ',', '\t');
  // Unicode forms of the large list, with characters CP932 cannot hold in
  // many blocks (more than a report names).
  std::string unicode = testing::Utf8(large);
  for (std::size_t at = 1000; at < unicode.size(); at += unicode.size() / 14) {
    at = unicode.find(',', at);
    unicode.insert(at, "𠮷");
  }
  // Under the program's own rules a Unicode source's records are its lines.
  SourceReading mirn_rules;
  mirn_rules.rules = RulesChoice::kMirn;
  std::string ascii_only;
  while (ascii_only.size() < (3u << 19)) ascii_only += "plain,ascii,line\r\nshort\r\n";
  std::string sheet_list = "名前,住所\r\n";
  for (int i = 1; i <= 30000; ++i) {
    sheet_list += i % 7 == 0 ? "\"山田\r\n" + std::to_string(i) + "\",\"a\"\"b\"\n"
                             : std::to_string(i) + ",\"東京, 港区\"\r\n";
  }
  sheet_list += "x,\"never closed\r\nlast,line\r\n";
  std::string sheet_tabbed = sheet_list;
  std::replace(sheet_tabbed.begin(), sheet_tabbed.end(), ',', '\t');
  SourceReading sheet_rules;
  sheet_rules.rules = RulesChoice::kSheet;
  SourceReading forced_utf16_be = mirn_rules;
  forced_utf16_be.encoding = EncodingChoice::kUtf16Be;
  struct Case {
    const char* what;
    std::string bytes;
    char separator;
    SourceReading reading = {};
    SourceEncoding found = SourceEncoding::kCp932;
  };
  const std::vector<Case> cases = {
      {"comma, many blocks", large, ','},
      {"TAB, many blocks", tabbed, '\t'},
      {"one short file", Sjis("あ,い\r\nう\r\n"), ','},
      {"an empty file", "", ','},
      {"bare UTF-8", unicode, ',', mirn_rules, SourceEncoding::kUtf8},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + unicode, ',', mirn_rules,
       SourceEncoding::kUtf8Bom},
      {"UTF-16LE with its mark", "\xFF\xFE" + Utf16(unicode, false), ',', mirn_rules,
       SourceEncoding::kUtf16Le},
      {"UTF-16BE given, TAB", Utf16(testing::Utf8(tabbed), true), '\t', forced_utf16_be,
       SourceEncoding::kUtf16Be},
      {"a short bare UTF-8 file", "東京,大阪\r\n", ',', mirn_rules, SourceEncoding::kUtf8},
      {"ASCII alone, many blocks", ascii_only, ','},
      // The spreadsheet rules, which the automatic choice takes for Unicode:
      // values over line ends in many blocks, a TAB source opened as
      // comma-separated, a quote that never closes near the end.
      {"UTF-8 with its mark, the spreadsheet rules", "\xEF\xBB\xBF" + sheet_list, ',', {},
       SourceEncoding::kUtf8Bom},
      {"UTF-16LE, the spreadsheet rules, TAB guessed", "\xFF\xFE" + Utf16(sheet_tabbed, false),
       ',', {}, SourceEncoding::kUtf16Le},
      {"bare UTF-8, the spreadsheet rules, TAB mode", sheet_tabbed, '\t', {},
       SourceEncoding::kUtf8},
      {"CP932 given the spreadsheet rules", Sjis(sheet_list), ',', sheet_rules},
  };
  const ColumnPlan plan = Plan({3, 1, 0, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = dir.Write("in.csv", c.bytes);
    const Written whole = testing::ReadWholeAndWrite(source, dir.File("whole.csv"), c.separator,
                                                     plan, c.reading);
    const std::optional<Written> straight = testing::WriteFromSource(
        source, dir.Write("dest.csv", "old"), c.separator, plan, c.reading);
    ASSERT_TRUE(straight.has_value());
    testing::ExpectWrittenAsWhole(*straight, whole);
    const SourceReading& found = straight->reading;
    EXPECT_EQ(found.found, c.found);
    EXPECT_EQ(whole.reading.found, c.found);
    EXPECT_EQ(found.unmapped_count, whole.reading.unmapped_count);
    EXPECT_EQ(found.unmapped, whole.reading.unmapped);
    EXPECT_EQ(found.rules_used, whole.reading.rules_used);
    EXPECT_EQ(found.joined_records, whole.reading.joined_records);
    if (whole.reading.rules_used == SourceRules::kSheet) {
      EXPECT_EQ(found.sheet_separator, whole.reading.sheet_separator);
      EXPECT_GT(whole.reading.joined_records, 4000u);
    }
  }
}

// キャンセル on the characters CP932 cannot hold keeps the old destination.
TEST(WriteDestFileFromSource, CancelOnWhatCp932CannotHoldKeepsTheOldFile) {
  ScratchDir dir;
  const std::string source = dir.Write("in.csv", "\xEF\xBB\xBF" "a,𠮷\r\n");
  const std::string dest = dir.Write("dest.csv", "old");
  SharedData data;
  data.SrcFileName = source;
  data.SrcReading.rules = RulesChoice::kMirn;
  RecordingDesktop desktop;
  desktop.answers.push_back(MessageAnswer::kCancel);
  const std::optional<WriteReport> report = WriteDestFileFromSource(data, Plan({2}), dest, desktop);
  ASSERT_TRUE(report.has_value());
  EXPECT_TRUE(report->stopped);
  EXPECT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(ReadBytes(dest), "old");
  EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

// Whatever is not read as its lines stand, or cannot be read from the start,
// is left to reading the file whole: nothing written, nothing shown.
TEST(WriteDestFileFromSource, SourcesNotReadAsTheyStandAreLeftAlone) {
  ScratchDir dir;
  std::string ascii;
  while (ascii.size() < (1u << 20)) ascii += "plain,ascii,line\r\n";
  const std::string cp932_line = Sjis("東京,大阪\r\n");
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string cp932 = dir.Write("cp932.csv", Sjis("東京,大阪\r\n"));
  struct Case {
    const char* what;
    std::string source;
    SourceReading reading;
    std::string dest_name = "dest.csv";
  };
  SourceReading heading;
  heading.heading = true;
  SourceReading join;
  join.join_quoted_lines = ReadingAnswer::kYes;
  // UTF-8 in its first 256 KiB, CP932 later.
  std::string utf8_then_not;
  while (utf8_then_not.size() < (1u << 19)) utf8_then_not += "東京,大阪\r\n";
  utf8_then_not += Sjis("東京,大阪\r\n");
  SourceReading mirn_rules;
  mirn_rules.rules = RulesChoice::kMirn;
  SourceReading ask = mirn_rules;
  ask.bare_utf8 = ReadingAnswer::kAsk;
  const std::vector<Case> cases = {
      {"bare UTF-8 with a question to ask", dir.Write("utf8.csv", "東京,大阪\r\n"), ask},
      {"the spreadsheet rules with a first line longer than the start looked at",
       dir.Write("sheet.csv", "\xEF\xBB\xBF" + std::string(1u << 19, 'a') + "\tb\r\nc\r\n"), {}},
      {"UTF-8 at the start only", dir.Write("later.csv", utf8_then_not), mirn_rules},
      {"a long start of ASCII, CP932 later", dir.Write("ascii.csv", ascii + cp932_line), {}},
      {"a long start of ASCII, UTF-8 later", dir.Write("ascii8.csv", ascii + "東京\r\n"), {}},
      {"a heading", cp932, heading},
      {"joined lines", cp932, join},
      {"no such file", dir.File("missing.csv"), {}},
      {"a directory", dir.path(), {}},
      {"a FIFO", fifo, {}},
      {"no destination name", cp932, {}, ""},
      {"a FIFO destination, which is never opened", cp932, {}, "fifo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool fifo_dest = c.dest_name == "fifo";
    const std::string dest =
        c.dest_name.empty() ? "" : fifo_dest ? fifo : dir.Write(c.dest_name, "old");
    const std::size_t entries = EntriesIn(dir.path());
    SharedData data;
    data.SrcFileName = c.source;
    data.SrcReading = c.reading;
    RecordingDesktop desktop;
    EXPECT_FALSE(WriteDestFileFromSource(data, Plan({2, 1}), dest, desktop).has_value());
    EXPECT_TRUE(desktop.messages.empty());
    if (!dest.empty() && !fifo_dest) {
      EXPECT_EQ(ReadBytes(dest), "old");
    }
    EXPECT_EQ(EntriesIn(dir.path()), entries);
  }
}

// Every file call fails in turn, onto an old destination and onto the source
// itself: the old file stays byte for byte with nothing left beside it. A
// failed read leaves the work to reading the file whole, which says what
// failed; a failed write is the one message, as writing from the records
// held whole gives it.
TEST(WriteDestFileFromSource, EveryFailedStepLeavesTheOldDestination) {
  const std::string large = LargeSource();
  const std::string utf16 = "\xFF\xFE" + Utf16(testing::Utf8(large.substr(0, 1000000)), false);
  const std::vector<std::pair<bool, const std::string*>> runs = {
      {false, &large}, {true, &large}, {false, &utf16}, {true, &utf16}};
  for (const auto& [onto_source, source_of_run] : runs) {
    const std::string& source_bytes = *source_of_run;
    SCOPED_TRACE(onto_source ? "onto the source" : "onto an old destination");
    SCOPED_TRACE(source_of_run == &large ? "CP932" : "UTF-16");
    ScratchDir dir;
    const std::string source = dir.Write("in.csv", source_bytes);
    const std::string dest = onto_source ? source : dir.Write("dest.csv", "\"old\"\r\n");
    const std::string old_bytes = ReadBytes(dest);
    auto run = [&](FileStore& files, RecordingDesktop& desktop) {
      SharedData data;
      data.SrcFileName = source;
      data.SrcReading.rules = RulesChoice::kMirn;
      return WriteDestFileFromSource(data, Plan({2, 1, 3}), dest, desktop, {}, files);
    };
    RecordingDesktop counting_desktop;
    FaultyFileStore counting(SystemFileStore());
    ASSERT_TRUE(run(counting, counting_desktop).has_value());
    std::size_t reads = 0;
    std::size_t writes = 0;
    for (const std::string& call : counting.calls) {
      reads += call.rfind("ReadAt", 0) == 0;
      writes += call.rfind("WriteSome", 0) == 0;
    }
    ASSERT_GE(reads, 10u);
    ASSERT_GE(writes, 2u);

    for (std::size_t fail_at = 1; fail_at <= counting.calls.size(); ++fail_at) {
      const std::string& call = counting.calls[fail_at - 1];
      // The directory sync comes after the rename and cannot undo it; the
      // source is closed when all is done; the clean-up of a killed run's
      // files is only a help.
      if (IsHarmlessToFail(call, source)) continue;
      SCOPED_TRACE("failing " + call);
      dir.Write(onto_source ? "in.csv" : "dest.csv", old_bytes);
      RecordingDesktop desktop;
      FaultyFileStore failing(SystemFileStore());
      failing.fail_at = fail_at;
      const std::optional<WriteReport> report = run(failing, desktop);
      EXPECT_TRUE(ReadBytes(dest) == old_bytes);
      EXPECT_EQ(EntriesIn(dir.path()), onto_source ? 1u : 2u) << "no new file left";
      if (!report) {
        EXPECT_TRUE(desktop.messages.empty());
        continue;
      }
      EXPECT_EQ(report->file_error.errnum, ENOSPC);
      EXPECT_EQ(desktop.MessageTexts(),
                std::vector<std::string>{
                    "変換先ファイルは置き換えませんでした（元のままです）。\n"
                    "ディスクの空き容量が足りません。\n" + dest});
    }
  }
}

// A destination that turns into a pipe between the look at it and its
// opening takes what was converted before the source failed; the failure is
// told as reading the source whole tells it, and nothing is written twice.
TEST(WriteDestFileFromSource, APipeThatTookPartOfASourceThatFailed) {
  struct Racing : testing::PipeAfterTheFirstLook {
    // The source fails past its first MiB (its last byte aside, which is
    // looked at first).
    int ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size,
               std::size_t* got) override {
      if (offset >= (1u << 20) && offset + 1 < files.at("/d/in.csv").size()) return EIO;
      return MemoryFileStore::ReadAt(file, offset, buffer, size, got);
    }
  } files;
  files.files["/d/in.csv"] = LargeSource();
  files.others["/d/pipe"] = "";
  SharedData data;
  data.SrcFileName = "/d/in.csv";
  RecordingDesktop desktop;
  const std::optional<WriteReport> report =
      WriteDestFileFromSource(data, Plan({1}), "/d/pipe", desktop, {}, files);
  ASSERT_TRUE(report.has_value());
  EXPECT_FALSE(report->ok());
  EXPECT_TRUE(data.SrcOpenFailed);
  EXPECT_EQ(desktop.MessageTexts(),
            std::vector<std::string>{"ファイルを最後まで読めません．/d/in.csv"});
  const std::string& piped = files.others["/d/pipe"];
  const std::string first_line = "\"" + Sjis("東京都") + "\"\r\n";
  EXPECT_EQ(piped.find(first_line), 0u);
  EXPECT_EQ(piped.find(first_line, 1), std::string::npos) << "written once";
}

TEST(WriteDestFileFromSource, MemoryRunningOutLeavesTheOldDestination) {
  struct Exhausted : MemoryFileStore {
    int WriteSome(FileHandle, const char*, std::size_t, std::size_t*) override {
      throw std::bad_alloc();
    }
  } files;
  files.files["/d/in.csv"] = Sjis("あ\r\n");
  files.files["/d/dest.csv"] = "old";
  SharedData data;
  data.SrcFileName = "/d/in.csv";
  RecordingDesktop desktop;
  const std::optional<WriteReport> report =
      WriteDestFileFromSource(data, Plan({1}), "/d/dest.csv", desktop, {}, files);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->file_error.errnum, ENOMEM);
  EXPECT_EQ(files.files.at("/d/dest.csv"), "old");
  EXPECT_EQ(files.files.size(), 2u);
  EXPECT_EQ(desktop.MessageTexts(),
            std::vector<std::string>{
                "変換先ファイルは置き換えませんでした（元のままです）。\nメモリが足りません。\n"
                "/d/dest.csv"});
}

TEST(WriteDestFileFromSource, ProgressReachesTheEndOfTheSourceAndAStopLeavesTheOldFile) {
  ScratchDir dir;
  const std::string source_bytes = LargeSource();
  const std::string source = dir.Write("in.csv", source_bytes);
  const std::string dest = dir.Write("out.mrs", "the old file\r\n");
  SharedData data;
  data.SrcFileName = source;
  RecordingDesktop desktop;
  std::vector<std::uint64_t> reached;
  std::size_t records = 0;
  std::optional<WriteReport> report = WriteDestFileFromSource(
      data, Plan({2, 1}), dest, desktop,
      [&](std::size_t done, std::uint64_t bytes, std::uint64_t total) {
        EXPECT_EQ(total, source_bytes.size());
        EXPECT_GE(done, records);
        records = done;
        reached.push_back(bytes);
        return true;
      });
  ASSERT_TRUE(report.has_value());
  ASSERT_GT(reached.size(), 2u);
  EXPECT_TRUE(std::is_sorted(reached.begin(), reached.end()));
  EXPECT_EQ(reached.back(), source_bytes.size());
  EXPECT_EQ(records, 120002u);

  for (const std::size_t stop_at : {std::size_t{1}, reached.size()}) {
    SCOPED_TRACE(stop_at);
    dir.Write("out.mrs", "the old file\r\n");
    std::size_t calls = 0;
    RecordingDesktop quiet;
    report = WriteDestFileFromSource(
        data, Plan({2, 1}), dest, quiet,
        [&](std::size_t, std::uint64_t, std::uint64_t) { return ++calls < stop_at; });
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->stopped);
    EXPECT_EQ(ReadBytes(dest), "the old file\r\n");
    EXPECT_TRUE(quiet.messages.empty());
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
  }
}

}  // namespace
}  // namespace mirn
