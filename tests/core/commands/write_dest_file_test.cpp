#include "core/commands/write_dest_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/commands/read_source_file.h"
#include "core/convert/split_record.h"
#include "tests/support/byte_difference.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::FaultyFileStore;
using testing::IsCleanUpCall;
using testing::MemoryFileStore;
using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;
using testing::Sjis;

// Destination items for the columns given; 0 stands for "--", -1 for column 0.
VectorTextList Items(std::vector<int> columns) {
  VectorTextList items;
  for (int c : columns) {
    if (c == 0) {
      items.Append(std::string(kNewItemText));
    } else if (c < 0) {
      items.Append("item      : [ 0] : ");  // a stored column of 0
    } else {
      items.Append(DestItemText("item", static_cast<std::size_t>(c), "shown"));
    }
  }
  items.Append(std::string(kEndMarker));
  return items;
}

TEST(WriteDestFile, OutputBytes) {
  struct Case {
    const char* name;
    ConvMode mode;
    std::string source;
    std::vector<int> columns;
    std::string expected;
  };
  const Case cases[] = {
      {"columns 2 and 1", kCommaMode, "1,\"a, b\",x\r\n", {2, 1}, "\"a, b\",\"1\"\r\n"},
      {"quotes written unchanged", kCommaMode, "\"a\"\"b\"\r\n", {1}, "\"a\"\"b\"\r\n"},
      {"unassigned item writes an empty value", kCommaMode, "a,b\r\nc\r\n", {0, 1},
       "\"\",\"a\"\r\n\"\",\"c\"\r\n"},
      {"same column twice", kCommaMode, "a,b\r\n", {2, 2}, "\"b\",\"b\"\r\n"},
      {"column just past the last field", kCommaMode, "a,b\r\n", {3}, "\"\"\r\n"},
      {"record without fields, column 1", kCommaMode, "\r\n", {1, 1}, "\"\",\"\"\r\n"},
      {"only the end marker", kCommaMode, "a\r\nb\r\n", {}, "\r\n\r\n"},
      {"no records", kCommaMode, "", {1}, ""},
      {"TAB mode keeps quotes", kTabMode, "\"a\"\tb\r\n", {2, 1}, "\"b\",\"\"a\"\"\r\n"},
      {"comma mode splits a TAB line at TABs", kCommaMode, "a,b\tc\r\n", {1, 2},
       "\"a,b\",\"c\"\r\n"},
      {"double-byte values", kCommaMode, Sjis("東京,表示\r\n"), {2, 1}, Sjis("\"表示\",\"東京\"\r\n")},
      {"column 0 is empty", kCommaMode, "a\r\n", {-1}, "\"\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    SharedData data;
    data.ConvMode = c.mode;
    data.SrcLines = SourceLines::FromBytes(c.source);
    RecordingDesktop desktop;
    const VectorTextList items = Items(c.columns);
    const std::string out = dir.File("out.mrs");

    const WriteReport report = WriteDestFile(data, items, out, desktop);

    EXPECT_TRUE(report.ok());
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(ReadBytes(out), c.expected);
    EXPECT_EQ(desktop.busy_calls, (std::vector<bool>{true, false}));
  }
}

// The report holds the last record written; the fields of the record the
// window shows are not the writer's to change.
TEST(WriteDestFile, ReportsTheLastRecordSplit) {
  ScratchDir dir;
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a,b,c\r\nx,y\r\n");
  SplitRecord(data, data.SrcLines[1]);
  RecordingDesktop desktop;
  const WriteReport report = WriteDestFile(data, Items({1}), dir.File("o"), desktop);
  EXPECT_EQ(report.last_record.ToVector(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(data.SrcFields.ToVector(), (std::vector<std::string>{"a", "b", "c"}));

  SharedData empty;
  EXPECT_EQ(WriteDestFile(empty, Items({1}), dir.File("o"), desktop).last_record.count(), 0u);
}

TEST(WriteDestFile, AMissingColumnIsEmptyAndReportedOnceAfterwards) {
  ScratchDir dir;
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a,b,c\r\nd\r\ne,f,g\r\nh\r\n");
  RecordingDesktop desktop;
  const std::string out = dir.File("out.mrs");

  const WriteReport report = WriteDestFile(data, Items({3, 1}), out, desktop);

  EXPECT_EQ(ReadBytes(out), "\"c\",\"a\"\r\n\"\",\"d\"\r\n\"g\",\"e\"\r\n\"\",\"h\"\r\n");
  EXPECT_EQ(report.error_count, 2u);
  EXPECT_TRUE(report.file_error.ok());
  EXPECT_EQ(report.short_records, 2u);
  EXPECT_EQ(report.first_missing.record, 2u);
  EXPECT_EQ(report.first_missing.column, 3u);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "2 件のレコードで列が不足しています（最初は 2 行目の 3 列目）。空の値を書き込みました。");
  EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kExclamation);
  EXPECT_EQ(desktop.messages[0].title, "Mirn");
  EXPECT_FALSE(desktop.busy_when_shown[0]) << "reported after the pointer is restored";
}

TEST(WriteDestFile, AFileThatCannotBeCreatedIsReportedOnce) {
  ScratchDir dir;
  ::mkdir(dir.File("sub").c_str(), 0755);
  ::mkdir(dir.File("ro").c_str(), 0755);
  dir.Write("plain", "x");
  struct Case {
    const char* name;
    std::string file_name;
    int create_error;  // how the system refuses the new file; 0: its own answer
    std::string message;
  };
  const Case cases[] = {
      {"empty name", "", 0, "ファイル名が指定されていません。\n"},
      {"missing directory", dir.File("nowhere/out.mrs"), 0,
       "変換先ファイルは作成しませんでした。\n指定されたディレクトリが見つかりません。\n" +
           dir.File("nowhere/out.mrs")},
      // Nothing can stand there: no file was kept.
      {"a name under a regular file", dir.File("plain/out.mrs"), 0,
       "変換先ファイルは作成しませんでした。\nパスの途中にディレクトリでないものがあります。\n" +
           dir.File("plain/out.mrs")},
      {"a directory", dir.File("sub"), 0,
       "変換先ファイルは置き換えませんでした（元のままです）。\n同じ名前のディレクトリがあります。\n" +
           dir.File("sub")},
      {"no permission", dir.File("ro/out.mrs"), EACCES,
       "変換先ファイルは作成しませんでした。\nアクセスが拒否されました。\n" + dir.File("ro/out.mrs")},
      {"a read-only file system", dir.File("ro/out.mrs"), EROFS,
       "変換先ファイルは作成しませんでした。\n読み取り専用のファイルシステムです。\n" +
           dir.File("ro/out.mrs")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedData data;
    data.SrcLines = SourceLines::FromBytes("a\r\nb\r\nc\r\n");
    RecordingDesktop desktop;
    FaultyFileStore files(SystemFileStore());
    if (c.create_error != 0) {
      files.fail_calls_starting = "CreateNew " + dir.File("ro/");
      files.fail_error = c.create_error;
    }

    const WriteReport report = WriteDestFile(data, Items({1}), c.file_name, desktop, {}, files);

    EXPECT_EQ(report.error_count, 1u);
    EXPECT_EQ(desktop.MessageTexts(), (std::vector<std::string>{c.message}));
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("ro"))) << "nothing left beside the destination";
}

TEST(WriteDestFile, AFullDiskIsReported) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a\r\n");
  RecordingDesktop desktop;
  const WriteReport report = WriteDestFile(data, Items({1}), "/dev/full", desktop);
  EXPECT_GE(report.error_count, 1u);
  EXPECT_EQ(desktop.MessageTexts(),
            (std::vector<std::string>{
                "変換先に最後まで書き込めませんでした。\nディスクの空き容量が足りません。\n/dev/full"}));
}

// The destination is the source file itself, under a second name and under
// its own: every record read from it reaches the destination.
TEST(WriteDestFile, TheSourceFileItselfIsConvertedWhole) {
  ScratchDir dir;
  std::string source;
  for (int i = 0; i < 50000; ++i) source += std::to_string(i) + ",\"x, y\"\r\n";
  const std::string file = dir.Write("same.csv", source);
  const std::string other_name = dir.File("link.csv");
  ASSERT_EQ(::link(file.c_str(), other_name.c_str()), 0);
  SharedData data;
  RecordingDesktop desktop;
  ASSERT_TRUE(ReadSourceFile(data, file, desktop));
  ASSERT_EQ(data.SrcLineCount(), 50000u);

  const WriteReport report = WriteDestFile(data, Items({2, 1}), other_name, desktop);

  std::string expected;
  for (int i = 0; i < 50000; ++i) expected += "\"x, y\",\"" + std::to_string(i) + "\"\r\n";
  // The name written is replaced as a whole; the other name of the old file
  // keeps the old bytes (a replacement is a new file, not the old one
  // rewritten in place).
  EXPECT_SAME_BYTES(ReadBytes(other_name), expected);
  EXPECT_SAME_BYTES(ReadBytes(file), source);
  EXPECT_TRUE(report.ok());
  EXPECT_TRUE(desktop.messages.empty());

  // The very file read as the source, written over.
  WriteDestFile(data, Items({2, 1}), file, desktop);
  EXPECT_SAME_BYTES(ReadBytes(file), expected);
  EXPECT_TRUE(desktop.messages.empty());
}

// A source large enough to be written in several blocks, with a record short
// of the assigned column, so that a column error is there to be hidden.
std::string LargeSource() {
  std::string source;
  for (int i = 0; i < 300000; ++i) source += std::to_string(i) + ",\"value " + std::to_string(i) + "\"\r\n";
  return source + "short\r\n";
}

// Every file call of a destination write fails in turn, onto an existing
// destination and onto the source itself: the old file stays byte for byte,
// nothing else is left beside it, one message says nothing was replaced.
TEST(WriteDestFile, EveryFailedStepLeavesTheOldDestination) {
  const std::string source = LargeSource();
  for (const bool onto_source : {false, true}) {
    SCOPED_TRACE(onto_source ? "onto the source" : "onto an old destination");
    ScratchDir dir;
    const std::string old_bytes = onto_source ? source : "\"old\"\r\n";
    const std::string dest = dir.Write("dest.csv", old_bytes);
    ::chmod(dest.c_str(), 0640);
    SharedData data;
    data.SrcLines = SourceLines::FromBytes(source);

    RecordingDesktop counting_desktop;
    FaultyFileStore counting(SystemFileStore());
    WriteDestFile(data, Items({2, 1, 3}), dest, counting_desktop, {}, counting);
    const std::string written = ReadBytes(dest);
    ASSERT_EQ(counting_desktop.MessageTexts().size(), 1u);  // the short record
    std::size_t writes = 0;
    for (const std::string& call : counting.calls) writes += call.rfind("WriteSome", 0) == 0;
    ASSERT_GE(writes, 2u) << "written in several blocks";

    // The directory sync comes after the rename and cannot undo it.
    for (std::size_t fail_at = 1; fail_at < counting.calls.size(); ++fail_at) {
      if (IsCleanUpCall(counting.calls[fail_at - 1])) continue;  // only a help
      SCOPED_TRACE("failing " + counting.calls[fail_at - 1]);
      dir.Write("dest.csv", old_bytes);
      RecordingDesktop desktop;
      FaultyFileStore failing(SystemFileStore());
      failing.fail_at = fail_at;
      const WriteReport report = WriteDestFile(data, Items({2, 1, 3}), dest, desktop, {}, failing);
      const bool status_hint = counting.calls[fail_at - 1].rfind("Status", 0) == 0 &&
                               report.file_error.ok();
      if (status_hint) continue;  // a size hint only; see below
      EXPECT_EQ(report.file_error.errnum, ENOSPC);
      EXPECT_TRUE(ReadBytes(dest) == old_bytes);
      EXPECT_EQ(std::filesystem::status(dest).permissions(),
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read);
      std::size_t entries = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
      }
      EXPECT_EQ(entries, 1u) << "no new file left";
      EXPECT_EQ(desktop.MessageTexts(),
                std::vector<std::string>{
                    "変換先ファイルは置き換えませんでした（元のままです）。\n"
                    "ディスクの空き容量が足りません。\n" + dest});
    }
    EXPECT_EQ(std::filesystem::status(dest).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_NE(written, old_bytes);
  }
}

TEST(WriteDestFile, MemoryRunningOutLeavesTheOldDestination) {
  // A store whose writing throws as an allocation would.
  struct Exhausted : MemoryFileStore {
    int WriteSome(FileHandle, const char*, std::size_t, std::size_t*) override {
      throw std::bad_alloc();
    }
  } files;
  files.files["/d/dest.csv"] = "old";
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a\r\n");
  RecordingDesktop desktop;
  const WriteReport report = WriteDestFile(data, Items({1}), "/d/dest.csv", desktop, {}, files);
  EXPECT_EQ(report.file_error.errnum, ENOMEM);
  EXPECT_EQ(files.files, (std::map<std::string, std::string>{{"/d/dest.csv", "old"}}));
  EXPECT_EQ(desktop.MessageTexts(),
            std::vector<std::string>{
                "変換先ファイルは置き換えませんでした（元のままです）。\nメモリが足りません。\n/d/dest.csv"});
}

TEST(WriteDestFile, ANonRegularDestinationIsWrittenDirectly) {
  MemoryFileStore files;
  files.others["/dev/pipe"] = "";
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a,b\r\n");
  RecordingDesktop desktop;
  EXPECT_TRUE(WriteDestFile(data, Items({2, 1}), "/dev/pipe", desktop, {}, files).ok());
  EXPECT_EQ(files.others["/dev/pipe"], "\"b\",\"a\"\r\n");
  EXPECT_TRUE(files.files.empty());
}

// Records short of a column in many blocks of the parallel conversion are
// counted and the first is named, as one thread would; a file that fails is
// the one error whatever the records hold.
TEST(WriteDestFile, ShortRecordsOfManyBlocksAndAFailedFileAreReportedOnce) {
  std::string large;  // 3.6 MB, a short record every 50000
  for (int i = 1; i <= 200000; ++i) {
    large += i % 50000 == 0 ? "short\r\n" : "a,b,c,0123456789\r\n";
  }
  struct Case {
    const char* name;
    std::string file_name;
    std::string message;
  };
  ScratchDir dir;
  std::vector<Case> cases = {
      {"short records in many blocks", dir.File("out.mrs"),
       "4 件のレコードで列が不足しています（最初は 50000 行目の 3 列目）。"
       "空の値を書き込みました。"},
  };
  if (::access("/dev/full", W_OK) == 0) {
    cases.push_back({"short records on a full disk", "/dev/full",
                     "変換先に最後まで書き込めませんでした。\nディスクの空き容量が足りません。\n"
                     "/dev/full"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedData data;
    data.SrcLines = SourceLines::FromBytes(large);
    RecordingDesktop desktop;

    const WriteReport report = WriteDestFile(data, Items({3, 1}), c.file_name, desktop);

    EXPECT_FALSE(report.ok());
    EXPECT_EQ(desktop.MessageTexts(), (std::vector<std::string>{c.message}));
  }
}

TEST(WriteDestFile, ProgressCountsTheRecordsAndAStopLeavesTheOldFile) {
  ScratchDir dir;
  std::string source;
  for (int i = 0; i < 200000; ++i) source += std::to_string(i) + ",abcdefghij\r\n";
  const std::string destination = dir.Write("out.mrs", "the old file\r\n");
  SharedData data;
  data.SrcLines = SourceLines::FromBytes(source);

  // Every call: more records than before, of all of them.
  std::vector<std::size_t> seen;
  RecordingDesktop desktop;
  WriteReport report = WriteDestFile(data, Items({2, 1}), destination, desktop,
                                     [&](std::size_t done, std::size_t total) {
                                       EXPECT_EQ(total, 200000u);
                                       seen.push_back(done);
                                       return true;
                                     });
  EXPECT_FALSE(report.stopped);
  ASSERT_GT(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 200000u);
  const std::string converted = ReadBytes(destination);
  EXPECT_EQ(converted.substr(0, 21), "\"abcdefghij\",\"0\"\r\n\"ab");

  // Stopped at the first, at a middle and at the last call: nothing written,
  // nothing reported, and no new file left beside the old one.
  for (const std::size_t stop_at : {std::size_t{1}, seen.size() / 2, seen.size()}) {
    SCOPED_TRACE(stop_at);
    dir.Write("out.mrs", "the old file\r\n");
    std::size_t calls = 0;
    desktop = RecordingDesktop();
    report = WriteDestFile(data, Items({2, 1}), destination, desktop,
                           [&](std::size_t, std::size_t) { return ++calls < stop_at; });
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(calls, stop_at);
    EXPECT_EQ(ReadBytes(destination), "the old file\r\n");
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
  }
  // A destination that did not exist is not made.
  report = WriteDestFile(data, Items({1}), dir.File("new.mrs"), desktop,
                         [](std::size_t, std::size_t) { return false; });
  EXPECT_TRUE(report.stopped);
  EXPECT_FALSE(std::filesystem::exists(dir.File("new.mrs")));
}

}  // namespace
}  // namespace mirn
