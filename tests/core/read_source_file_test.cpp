/*
 * Checks how the bytes of a source become numbered records, and what is left in SharedData when
 * reading goes wrong. SourceLines is tested on small byte strings first; ReadSourceFile then runs
 * on real files in a scratch directory, through stores that inject errors, cannot map, shrink the
 * file or change its bytes. The failure tests load a "kept" record first, so a failed read that
 * replaced the records would show. Results are read from the records, SrcOpenFailed, and the
 * messages and pointer changes the recording desktop collected. Large sources are compared with a
 * separate reference splitter.
 */
#include "core/steps/read_source_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "core/read/join_quoted_lines.h"
#include "core/read/source_reading.h"
#include "core/steps/write_dest_file.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/reference_lines.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::RecordingDesktop;
using testing::ScratchDir;
using Values = std::vector<std::string>;

// Record numbers run from 1 to count(), not from 0. The records are copied into strings, so the
// result stays usable after the SourceLines is gone.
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
  // In "a\r\r\nb" the first CR ends "a" and the CR LF pair ends an empty line, hence three
  // records. The literals with \x1A before a "b" are split because a hex escape swallows all hex
  // digits that follow it. In the double-byte case one trail byte is 0x5C, the code of an ASCII
  // backslash, and must stay part of its character.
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
  // Four old records against three new ones: a read that overwrote records without dropping the
  // rest would leave a fourth behind.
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
  // The file itself can be read. Its refusals come from the store, so the cases do not depend on
  // file permissions, which root bypasses, or on using up the real descriptors.
  const std::string locked = dir.Write("locked.csv", "x\r\n");

  struct Case {
    const char* name;
    std::string file_name;
    int open_error;  // how the system refuses to open the file; 0: its own answer
    const char* reason;  // on a line of its own, as the batch command says it
  };
  const Case cases[] = {
      {"missing file", dir.File("missing.csv"), 0, "ファイルが見つかりません。"},
      {"empty name", "", 0, "ファイルが見つかりません。"},
      {"a directory", dir.path().string(), 0, "同じ名前のディレクトリがあります。"},
      {"no permission", locked, EACCES, "アクセスが拒否されました。"},
      {"too many open files", locked, EMFILE, "開いているファイルが多すぎます。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedData data;
    data.SrcLines = SourceLines::FromBytes("kept\r\n");
    RecordingDesktop desktop;
    testing::FaultyFileStore files(SystemFileStore());
    if (c.open_error != 0) {
      // The store fails calls whose recorded text begins with this, so just the opening of this
      // path is refused. Cases with open_error 0 go through to the system unchanged.
      files.fail_calls_starting = "OpenForReading " + locked;
      files.fail_error = c.open_error;
    }

    EXPECT_FALSE(ReadSourceFile(data, c.file_name, desktop, files));

    EXPECT_TRUE(data.SrcOpenFailed);
    EXPECT_EQ(Records(data.SrcLines), (Values{"kept"}));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "ファイルが開けません．" + c.file_name + "\n" + c.reason);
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
  // Unlike a file that cannot be opened, this one got as far as the reading, so the busy pointer
  // was set and has to be taken back on the failure path too.
  EXPECT_EQ(desktop.busy_calls, (std::vector<bool>{true, false}));
}

TEST(ReadSourceFile, ASuccessfulReadLeavesTheFailedFlagAsItWas) {
  ScratchDir dir;
  const std::string file = dir.Write("a.txt", "x");
  SharedData data;
  // Set beforehand to show that success does not clear the flag: a caller that wants to learn
  // about one read has to reset it first or use the return value.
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
    // A first run without faults records the calls, which tells where the reads fall in the
    // sequence. The later runs use those positions to fail a chosen read.
    testing::FaultyFileStore counting(SystemFileStore());
    SharedData read_whole;
    RecordingDesktop quiet;
    ASSERT_TRUE(ReadSourceFile(read_whole, file, quiet, counting));
    std::vector<std::size_t> reads;
    for (std::size_t i = 0; i < counting.calls.size(); ++i) {
      const std::string& call = counting.calls[i];
      // rfind with position 0 matches at the start alone, so this is a prefix test. Positions are
      // kept from 1, as fail_at counts them: calls[0] is call 1, and the lookup below subtracts 1
      // again.
      if (call.rfind("ReadSome", 0) == 0 || call.rfind("ReadAt", 0) == 0) reads.push_back(i + 1);
    }
    ASSERT_FALSE(reads.empty());
    const bool in_parts = counting.calls[reads.front() - 1].rfind("ReadAt", 0) == 0;
    EXPECT_EQ(in_parts, file == large) << "a large source is read in parts";
    // The first read fails before any data has arrived, the last one after the other reads
    // recorded before it. If a file takes a single read, both rounds fail the same call.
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

namespace mirn {
namespace {

// A large source, read in parts and indexed by the threads that read it:
// every 4 KiB (where parts and pieces begin) a line end straddles the cut,
// a CR LF pair or a lone CR, between dense mixed line ends and quotes.
std::string LargeSource(bool odd_line) {
  // The fixed seed makes the same bytes on every call with the same argument, so a failure can be
  // repeated.
  std::mt19937 random(5);
  const char* const bits[] = {"\r\n", "\n", "\r", "a\"b\"", "text", "\x93\x8C", ","};
  const std::size_t size = std::size_t{24} << 20;  // read in parts: 16 MiB and more
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    // When the text has grown to exactly one byte short of a 4 KiB boundary, a two-byte piece is
    // laid across it. At 4095 the quotient 0 is even, so CR lands on 4095 and LF on 4096; at 8191
    // it is 1, so a lone CR lands on 8191 and "x" on 8192.
    const std::size_t at = bytes.size();
    if (at % 4096 == 4095) {
      bytes += (at / 4096) % 2 == 0 ? "\r\n" : "\rx";
    } else {
      bytes += bits[random() % 7];
    }
  }
  // The last piece may overshoot the size. Cutting to two bytes less and adding two gives exactly
  // 24 MiB, ending in a lone CR and an end-of-file byte that must not become a record.
  bytes.resize(size - 2);
  bytes += "\r\x1A";
  // The quotes in the pieces come in pairs, so a single one put near the middle leaves its line
  // with an odd number, which is what raises the question about joining lines.
  if (odd_line) bytes[size / 2 + 3] = '"';
  return bytes;
}

// Read in parts (a store that cannot map files), or mapped.
TEST(ReadSourceFile, ALargeSourceReadInPartsHasTheRecordsOfTheLineRules) {
  ScratchDir dir;
  testing::FaultyFileStore reading(SystemFileStore());
  for (FileStore* files : {static_cast<FileStore*>(&reading), &SystemFileStore()}) {
    for (const bool odd_line : {false, true}) {
      for (const bool heading : {false, true}) {
        // Three of the four combinations run: plain, with a heading, and with an odd line.
        if (odd_line && heading) continue;
        SCOPED_TRACE(std::to_string(odd_line) + " " + std::to_string(heading) +
                     (files == &reading ? " read" : " mapped"));
        const std::string bytes = LargeSource(odd_line);
        const std::string file = dir.Write("large.csv", bytes);
        SharedData data;
        data.SrcReading.join_quoted_lines = ReadingAnswer::kAsk;
        data.SrcReading.bare_utf8 = ReadingAnswer::kAsk;
        data.SrcReading.heading = heading;
        RecordingDesktop desktop;
        desktop.answers = {MessageAnswer::kCancel};  // いいえ: no joining

        ASSERT_TRUE(ReadSourceFile(data, file, desktop, *files));

        std::vector<std::string_view> expected = testing::ReferenceRecords(bytes);
        // With a heading, the first line is no record: it moves to heading_line, and record 1 is
        // the file's second line.
        if (heading) expected.erase(expected.begin());
        ASSERT_EQ(data.SrcLineCount(), expected.size());
        std::size_t differing = 0;
        for (std::size_t i = 1; i <= data.SrcLineCount(); ++i) {
          // Adds 1 for a differing record, so a failure reports one count instead of a message for
          // each of a great many records.
          differing += data.SrcLines[i] != expected[i - 1];
        }
        EXPECT_EQ(differing, 0u);
        const std::string first_line = bytes.substr(0, bytes.find_first_of("\r\n"));
        EXPECT_EQ(data.SrcReading.heading_line, heading ? first_line : "");
        // Confirms that the generated bytes really have, or lack, the odd quote before the
        // messages are judged by it: one question with it, none without.
        ASSERT_EQ(testing::ReferenceQuotedLineBreak(bytes), odd_line);
        EXPECT_EQ(desktop.MessageTexts(), odd_line ? Values{kJoinQuestion} : Values{});
      }
    }
  }
}

// A mapped source that shrinks while it is read is not read to its end; one
// that shrinks after it was read shows zeros where its bytes were lost, and
// its conversion is never written. Joining lines copies the mapped file.
class ShrinkingStore : public testing::FaultyFileStore {
 public:
  explicit ShrinkingStore(std::string name)
      : FaultyFileStore(SystemFileStore()), name_(std::move(name)) {}
  // The file is cut after the mapping has succeeded, so the reader holds a mapping of the full 24
  // MiB while 4096 bytes remain on disk. Touching a mapped page wholly past the new end raises
  // SIGBUS instead of returning an error code, and the read must still end as an ordinary failure.
  // The cut goes by path, so name_ must be the file being opened.
  int MapForReading(FileHandle file, std::unique_ptr<MappedFile>* mapping) override {
    const int error = SystemFileStore().MapForReading(file, mapping);
    if (error == 0 && shrink_) {
      EXPECT_EQ(::truncate(name_.c_str(), 4096), 0);
    }
    return error;
  }
  // When false, mapping leaves the file alone and the test can cut it later, at a moment of its
  // own choosing.
  bool shrink_ = true;

 private:
  std::string name_;
};

TEST(ReadSourceFile, AMappedSourceThatShrinks) {
  ScratchDir dir;
  const std::string bytes = LargeSource(true);
  const std::string file = dir.Write("large.csv", bytes);
  {
    SCOPED_TRACE("while it is read");
    ShrinkingStore store(file);
    SharedData data;
    data.SrcLines = SourceLines::FromBytes("kept\r\n");
    RecordingDesktop desktop;
    EXPECT_FALSE(ReadSourceFile(data, file, desktop, store));
    EXPECT_EQ(Records(data.SrcLines), Values{"kept"});
    EXPECT_TRUE(data.SrcOpenFailed);
    EXPECT_EQ(desktop.MessageTexts(), Values{kCannotReadMessage + file});
  }
  {
    SCOPED_TRACE("after it was read");
    // The block before left the file at 4096 bytes, so the full content is written again.
    dir.Write("large.csv", bytes);
    ShrinkingStore store(file);
    store.shrink_ = false;
    SharedData data;
    RecordingDesktop desktop;
    desktop.answers = {MessageAnswer::kCancel};  // no joining
    ASSERT_TRUE(ReadSourceFile(data, file, desktop, store));
    // The records are views of the mapped file, so cutting it now takes away bytes that were
    // already indexed. The last record lies far beyond 4096 and has to read as zeros rather than
    // end the process.
    ASSERT_EQ(::truncate(file.c_str(), 4096), 0);
    const std::size_t count = data.SrcLineCount();
    EXPECT_EQ(data.SrcLines[count].find_first_not_of('\0'), std::string_view::npos);
    const std::string dest = dir.Write("dest.csv", "old");
    const WriteReport report = WriteDestFile(data, PlanFromColumns({1, 2}), dest, desktop);
    EXPECT_EQ(report.file_error.code, FileErrorCode::kSourceChanged);
    // The destination keeps its former content: the changed source is noticed before the old file
    // is replaced.
    EXPECT_EQ(testing::ReadBytes(dest), "old");
    EXPECT_EQ(desktop.MessageTexts().back(),
              "変換先ファイルは置き換えませんでした（元のままです）。\n"
              "変換元ファイルが、読み込んだ後で変更されました。\n" + dest);
    // The two entries are large.csv and dest.csv; a temporary file left by the abandoned write
    // would be a third.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2) << "no new file left";
  }
  {
    SCOPED_TRACE("joined");
    dir.Write("large.csv", bytes);
    // Collects the joined records once from the store that reads and once from the one that maps.
    // They are copies, since each SharedData ends with its loop round, and both ways must give the
    // same list.
    std::vector<Values> joined;
    testing::FaultyFileStore reading(SystemFileStore());
    for (FileStore* files : {static_cast<FileStore*>(&reading), &SystemFileStore()}) {
      SharedData data;
      data.SrcReading.join_quoted_lines = ReadingAnswer::kAsk;
      RecordingDesktop desktop;  // OK: join
      ASSERT_TRUE(ReadSourceFile(data, file, desktop, *files));
      EXPECT_EQ(data.SrcReading.joined_records, 1u);
      joined.push_back(Records(data.SrcLines));
    }
    EXPECT_TRUE(joined[0] == joined[1]);
  }
}

// A store whose reads at offsets give other bytes than the file holds, and
// which says the file grew meanwhile: the file is read again in one pass,
// and the records are those of that read, not of the pieces seen before.
class ChangingStore : public testing::FaultyFileStore {
 public:
  ChangingStore() : FaultyFileStore(SystemFileStore()) {}
  // Only reads at an offset are falsified; the store's other calls still give the file's real
  // bytes, so a second read in one pass sees the true content.
  int ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size,
             std::size_t* got) override {
    const int error = SystemFileStore().ReadAt(file, offset, buffer, size, got);
    if (error != 0) return error;
    // An empty result for a one-byte request is the check for data past the end. Answering it with
    // a byte makes the file seem longer than when the reading began.
    if (*got == 0 && size == 1) {  // the look past the end: one byte more
      *buffer = 'x';
      *got = 1;
      return 0;
    }
    // Without a line end or quote among the "y" bytes, an index built from these pieces would find
    // far fewer records than the file has, so using it by mistake shows in the count.
    std::fill(buffer, buffer + *got, 'y');
    return 0;
  }
};

TEST(ReadSourceFile, ASourceThatChangedWhileReadInPartsIsIndexedAsReadAgain) {
  ScratchDir dir;
  const std::string bytes = LargeSource(false);
  const std::string file = dir.Write("large.csv", bytes);
  ChangingStore store;
  SharedData data;
  RecordingDesktop desktop;

  ASSERT_TRUE(ReadSourceFile(data, file, desktop, store));

  // The count catches line ends taken from the falsified pieces, and the first record catches
  // their bytes.
  EXPECT_EQ(data.SrcLineCount(), testing::ReferenceRecords(bytes).size());
  EXPECT_EQ(data.SrcLines[1], testing::ReferenceRecords(bytes)[0]);
}

}  // namespace
}  // namespace mirn
