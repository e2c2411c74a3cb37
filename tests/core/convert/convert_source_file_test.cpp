#include "core/convert/convert_source_file.h"

#include <atomic>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/convert/shared_data.h"
#include "core/read/source_lines.h"
#include "core/read/source_reading.h"
#include "core/commands/take_source_bytes.h"
#include "tests/support/choppy_file_store.h"
#include "tests/support/column_plan.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/sjis.h"
#include "tests/support/string_sink.h"

namespace mirn {
namespace {

using testing::FaultyFileStore;
using testing::MemoryFileStore;
using testing::Plan;
using testing::RecordingDesktop;
using testing::Sjis;
using testing::StringSink;
using testing::Utf16;

struct Conversion {
  std::string bytes;
  ConvertReport report;
  std::string last_record;
  PartRead read_error;
};

// The file's records held whole, converted: what the file's conversion must give.
Conversion FromRecordsHeldWhole(const std::string& file, char separator, const ColumnPlan& plan) {
  const SourceLines lines = SourceLines::FromBytes(std::string_view(file));
  StringSink sink;
  Conversion whole;
  ConvertOptions options;
  options.threads = 1;
  whole.report = ConvertRecords(lines, separator, plan, sink, options);
  whole.bytes = sink.bytes_;
  if (lines.count() > 0) whole.last_record = std::string(lines[lines.count()]);
  return whole;
}

Conversion FromFile(FileStore& files, const std::string& name, std::uint64_t size,
                    char separator, const ColumnPlan& plan, std::size_t block_bytes,
                    std::size_t threads, SourceRules rules = SourceRules::kMirn) {
  FileHandle handle = -1;
  EXPECT_EQ(files.OpenForReading(name, true, &handle), 0);
  StringSink sink;
  FileConvertOptions options;
  options.block_bytes = block_bytes;
  options.threads = threads;
  options.rules = rules;
  const FileConvertReport report =
      ConvertSourceFile(files, handle, size, separator, plan, sink, options);
  files.Close(handle);
  return {sink.bytes_, report.converted, report.last_record, report.read()};
}

// The file "/in" of `store` read as `text` and converted straight from the
// file in blocks of `block` bytes, on three threads for an even size and
// on one for an odd: the bytes written and the report.
struct BlockConversion {
  std::string bytes;
  FileConvertReport report;
};
BlockConversion InBlocks(FileStore& store, std::uint64_t size, const SourceText& text,
                         SourceRules rules, std::size_t block, char separator,
                         const ColumnPlan& plan) {
  FileHandle handle = -1;
  EXPECT_EQ(store.OpenForReading("/in", true, &handle), 0);
  StringSink sink;
  FileConvertOptions options;
  options.text = text;
  options.rules = rules;
  options.block_bytes = block;
  options.threads = block % 2 == 0 ? 3 : 1;
  FileConvertReport report = ConvertSourceFile(store, handle, size, separator, plan, sink, options);
  store.Close(handle);
  return {sink.bytes_, std::move(report)};
}

void ExpectSame(const Conversion& got, const Conversion& want) {
  EXPECT_TRUE(got.read_error.ok()) << got.read_error.error.English();
  EXPECT_EQ(got.bytes, want.bytes);
  EXPECT_EQ(got.report.records_done, want.report.records_done);
  EXPECT_EQ(got.report.missing_values, want.report.missing_values);
  EXPECT_EQ(got.report.short_records, want.report.short_records);
  EXPECT_EQ(got.report.first_missing.record, want.report.first_missing.record);
  EXPECT_EQ(got.report.first_missing.column, want.report.first_missing.column);
  EXPECT_EQ(got.report.last_missing.record, want.report.last_missing.record);
  EXPECT_EQ(got.report.last_missing.column, want.report.last_missing.column);
  EXPECT_EQ(got.last_record, want.last_record);
}

// Blocks of 1 to 9 bytes put a block boundary at every place of these
// files: between CR and LF, just after a lone CR, inside a quoted value, in
// a double-byte character, before the final 0x1A.
TEST(ConvertSourceFile, TheRecordsOfTheFileHeldWholeAtEveryBlockBoundary) {
  const std::vector<std::string> files = {
      "",
      "\r\n",
      "\n\n\r\r\n\r",
      "a,b\r\nc,d\r\ne\r\n",
      "a,b\rc,d\ne,f\r\n\r\ng",
      "1,\"x, y\",3\r\n\"q\"\"q\",2\r\nshort\r\n4,5,6\r\n",
      "no terminator at all",
      "\x1A",
      "a,b\r\n\x1A",
      "a,b\x1A",
      "a\x1A,b\r\n\x1A" "c\r\n",
      "tab\tin\ta comma line\r\nplain,line\r\n",
      Sjis("東京,大阪\r\n\"名古屋、\",札幌\rソ,表\n") + "x",
      std::string(40, 'L') + "\r\n" + "y,z\r\n" + std::string(25, ',') + "\r\n",
  };
  const ColumnPlan plan = Plan({2, 1, 3});
  for (const std::string& file : files) {
    SCOPED_TRACE(::testing::PrintToString(file));
    MemoryFileStore store;
    store.files["/in"] = file;
    for (const char separator : {',', '\t'}) {
      const Conversion want = FromRecordsHeldWhole(file, separator, plan);
      for (std::size_t block = 1; block <= 9; ++block) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        for (const std::size_t threads : {1u, 3u}) {
          ExpectSame(FromFile(store, "/in", file.size(), separator, plan, block, threads), want);
        }
      }
    }
  }
}

// A Unicode text read whole, its records converted: what converting it
// block by block must give, with the characters CP932 cannot hold placed
// as reading the file whole places them.
struct UnicodeConversion {
  Conversion conversion;
  std::size_t unmapped_count = 0;
  std::vector<UnmappedCharacter> unmapped;
};

UnicodeConversion UnicodeHeldWhole(const std::string& file, EncodingChoice encoding,
                                   char separator, const ColumnPlan& plan) {
  SharedData data;
  data.ConvMode = separator == ',' ? kCommaMode : kTabMode;
  data.SrcReading.encoding = encoding;
  data.SrcReading.rules = RulesChoice::kMirn;  // records are lines, as in the blocks
  data.SrcReading.report_unmapped = false;
  RecordingDesktop desktop;
  EXPECT_TRUE(TakeSourceBytes(data, ByteBuffer(file.begin(), file.end()), desktop));
  UnicodeConversion whole;
  StringSink sink;
  ConvertOptions options;
  options.threads = 1;
  whole.conversion.report = ConvertRecords(data.SrcLines, separator, plan, sink, options);
  whole.conversion.bytes = sink.bytes_;
  if (data.SrcLineCount() > 0) {
    whole.conversion.last_record = std::string(data.SrcLines[data.SrcLineCount()]);
  }
  whole.unmapped_count = data.SrcReading.unmapped_count;
  whole.unmapped = data.SrcReading.unmapped;
  return whole;
}

// The texts of the table above and more, in UTF-8 and UTF-16, each cut into
// blocks at every place: between the units of CR LF, inside a character
// and a surrogate pair, before a final 0x1A and an odd last byte; with more
// characters CP932 cannot hold than a report names.
TEST(ConvertSourceFile, UnicodeTextsGiveTheRecordsAndReportOfTheTextReadWhole) {
  const std::vector<std::string> texts = {
      "",
      "\r\n\n\r",
      "a,b\rc,d\ne,f\r\n\r\ng",
      "東京,大阪\r\n\"名古屋、\",札幌\rソ,表\n𠮷,é,😀\r\n",
      "a,𠮷\x1A",
      "1,\"x, y\",3\r\n\"q\"\"q\",2\r\ntab\tin\tline\r\n",
      "〜−‖¢£¬,¥‾—\r\n",
      "𠮷é,😀,𠮷\r\né,é,é,é\r\n,,𠮷,é\r\né𠮷",
      // Characters whose UTF-16 units hold the bytes of CR and LF.
      "\xE0\xB4\x8A\xE0\xA8\x8D,\xE0\xB4\x8D\xE0\xA8\x8A\r\nx\xE0\xB4\x8A",
  };
  struct Form {
    const char* what;
    EncodingChoice choice;
    SourceText text;
    std::function<std::string(const std::string&)> encode;
  };
  const std::vector<Form> forms = {
      {"UTF-8 with its mark", EncodingChoice::kAuto, {SourceEncoding::kUtf8Bom, 3, false},
       [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
      {"UTF-8 with bytes that are not", EncodingChoice::kUtf8, {SourceEncoding::kUtf8, 0, false},
       [](const std::string& t) { return t + "\xE3\x81\r\n\xFF,\x80\xED\xA0\x80,\xE3\x81"; }},
      {"UTF-16LE with its mark", EncodingChoice::kAuto, {SourceEncoding::kUtf16Le, 2, false},
       [](const std::string& t) { return "\xFF\xFE" + Utf16(t, false); }},
      {"UTF-16BE without a mark, a lone surrogate and an odd byte", EncodingChoice::kUtf16Be,
       {SourceEncoding::kUtf16Be, 0, false},
       [](const std::string& t) { return Utf16(t, true) + std::string("\xD8\x01\0\r\xDC\x02x", 7); }},
      {"UTF-16LE ending in 0x1A", EncodingChoice::kUtf16Le, {SourceEncoding::kUtf16Le, 0, false},
       [](const std::string& t) { return Utf16(t + "x\x1A", false); }},
  };
  const ColumnPlan plan = Plan({2, 1, 3});
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    for (const std::string& text : texts) {
      const std::string file = form.encode(text);
      SCOPED_TRACE(::testing::PrintToString(file));
      MemoryFileStore store;
      store.files["/in"] = file;
      for (const char separator : {',', '\t'}) {
        const UnicodeConversion want = UnicodeHeldWhole(file, form.choice, separator, plan);
        for (std::size_t block = 1; block <= 9; ++block) {
          SCOPED_TRACE("blocks of " + std::to_string(block));
          const auto [bytes, got] =
              InBlocks(store, file.size(), form.text, SourceRules::kMirn, block, separator, plan);
          ExpectSame({bytes, got.converted, got.last_record, got.read()}, want.conversion);
          EXPECT_EQ(got.unmapped_count, want.unmapped_count);
          EXPECT_EQ(got.unmapped, want.unmapped);
        }
      }
    }
  }
}

// A file taken for UTF-8 from its start stops at its first byte that is not
// UTF-8, in whichever block it lies, so that it is read whole (as CP932).
TEST(ConvertSourceFile, AFileTakenForUtf8ThatIsNot) {
  std::string file;
  for (int i = 0; i < 200; ++i) file += std::to_string(i) + ",東京\r\n";
  const ColumnPlan plan = Plan({2, 1});
  for (const std::size_t at : {std::size_t{0}, file.size() / 2, file.size()}) {
    std::string broken = file;
    broken.insert(at, Sjis("表"));
    MemoryFileStore store;
    store.files["/in"] = broken;
    FileHandle handle = -1;
    ASSERT_EQ(store.OpenForReading("/in", true, &handle), 0);
    StringSink sink;
    FileConvertOptions options;
    options.text = {SourceEncoding::kUtf8, 0, true};
    options.block_bytes = 100;
    options.threads = 4;
    EXPECT_EQ(
        ConvertSourceFile(store, handle, broken.size(), ',', plan, sink, options).read_instead,
        ReadInstead::kWholeNotUtf8)
        << "at " << at;
    options.text.strict_utf8 = false;
    EXPECT_TRUE(
        ConvertSourceFile(store, handle, broken.size(), ',', plan, sink, options).ok());
  }
}

// A file taken for ASCII from its start goes as it stands while it stays
// ASCII, and stops at its first byte past ASCII, in whichever block it lies,
// so that it is read whole (where the whole file tells CP932 from UTF-8).
TEST(ConvertSourceFile, AFileTakenForAsciiThatIsNot) {
  std::string file;
  for (int i = 0; i < 200; ++i) file += std::to_string(i) + ",tokyo\r\n";
  const ColumnPlan plan = Plan({2, 1});
  FileConvertOptions options;
  options.text = {SourceEncoding::kCp932, 0, false, true};
  options.block_bytes = 100;
  options.threads = 4;
  {
    MemoryFileStore store;
    store.files["/in"] = file;
    FileHandle handle = -1;
    ASSERT_EQ(store.OpenForReading("/in", true, &handle), 0);
    StringSink sink;
    EXPECT_TRUE(
        ConvertSourceFile(store, handle, file.size(), ',', plan, sink, options).ok());
    std::string want;
    for (int i = 0; i < 200; ++i) want += "\"tokyo\",\"" + std::to_string(i) + "\"\r\n";
    EXPECT_EQ(sink.bytes_, want);
  }
  for (const std::size_t at : {std::size_t{0}, file.size() / 2, file.size()}) {
    for (const std::string& beyond : {Sjis("表"), std::string("東京")}) {
      std::string broken = file;
      broken.insert(at, beyond);
      MemoryFileStore store;
      store.files["/in"] = broken;
      FileHandle handle = -1;
      ASSERT_EQ(store.OpenForReading("/in", true, &handle), 0);
      StringSink sink;
      EXPECT_EQ(
          ConvertSourceFile(store, handle, broken.size(), ',', plan, sink, options).read_instead,
          ReadInstead::kWholeNotAscii)
          << "at " << at;
    }
  }
}

// Random files of short records on many threads: the records short of a
// column fall into many blocks, and the report names the first and the last
// of them as one thread over the records held whole does.
TEST(ConvertSourceFile, RandomFilesOnManyThreadsGiveTheBytesAndReportOfTheRecordsHeldWhole) {
  std::mt19937 random(20261220);
  const std::vector<std::string> pieces = {"a", "bc", ",", ",", "\"", "\"\"", "\t", "\r", "\n",
                                           "\r\n", "\r\n", Sjis("表"), "\x1A", " "};
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  const ColumnPlan plan = Plan({3, 1, 0, 2, 5});
  for (int round = 0; round < 60; ++round) {
    std::string file;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 3000)(random);
    while (file.size() < length) file += pieces[piece(random)];
    if (round % 3 == 0) file += '\x1A';
    MemoryFileStore store;
    store.files["/in"] = file;
    const char separator = round % 2 == 0 ? ',' : '\t';
    const std::size_t block = std::uniform_int_distribution<std::size_t>(1, 300)(random);
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectSame(FromFile(store, "/in", file.size(), separator, plan, block, 8),
               FromRecordsHeldWhole(file, separator, plan));
  }
}

// One record far longer than a block: the block it starts in reads on to
// its end, the blocks inside it hold no record.
TEST(ConvertSourceFile, ARecordLongerThanManyBlocks) {
  const std::string file = "a,b\r\n" + std::string(100000, 'x') + ",y\r\nlast,one";
  MemoryFileStore store;
  store.files["/in"] = file;
  const ColumnPlan plan = Plan({2, 1});
  const Conversion got = FromFile(store, "/in", file.size(), ',', plan, 64, 4);
  ExpectSame(got, FromRecordsHeldWhole(file, ',', plan));
  EXPECT_EQ(got.report.records_done, 3u);
  EXPECT_EQ(got.last_record, "last,one");
}

// Reads interrupted once each and handed back a few bytes at a time, the
// head, the blocks, the last byte and the look past the end alike: the
// conversion is the one of the records held whole.
TEST(ConvertSourceFile, InterruptedAndShortReadsGiveTheRecordsHeldWhole) {
  std::string file;
  for (int i = 0; i < 300; ++i) {
    file += std::to_string(i) + ",\"v " + std::to_string(i) + "\"" + (i % 3 ? "\r\n" : "\r");
  }
  file += "last\x1A";
  MemoryFileStore store;
  store.files["/in"] = file;
  const ColumnPlan plan = Plan({2, 1});
  const Conversion want = FromRecordsHeldWhole(file, ',', plan);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    testing::ChoppyFileStore choppy(store, piece);
    ExpectSame(FromFile(choppy, "/in", file.size(), ',', plan, 256, 3), want);
    EXPECT_GT(choppy.interrupted(), 3u);
  }
}

// A handle that cannot be read at an offset cannot be converted from: the
// caller then reads the file whole.
TEST(ConvertSourceFile, AHandleWithoutOffsetsIsAReadError) {
  MemoryFileStore store;
  store.files["/in"] = "a,b\r\n";
  testing::OffsetlessFileStore offsetless(store);
  EXPECT_EQ(FromFile(offsetless, "/in", 5, ',', Plan({1}), 0, 1).read_error.error.errnum, ESPIPE);
}

// A read that fails, whichever it is, is the conversion's error: the bytes
// that reached the sink then count for nothing.
TEST(ConvertSourceFile, EveryFailedReadIsTheError) {
  std::string file;
  for (int i = 0; i < 500; ++i) file += std::to_string(i) + ",\"v " + std::to_string(i) + "\"\r\n";
  MemoryFileStore store;
  store.files["/in"] = file;
  const ColumnPlan plan = Plan({2, 1});
  // The spreadsheet rules read the file once more, for where records begin.
  for (const SourceRules rules : {SourceRules::kMirn, SourceRules::kSheet}) {
    FaultyFileStore counting(store);
    const Conversion got = FromFile(counting, "/in", file.size(), ',', plan, 256, 4, rules);
    if (rules == SourceRules::kMirn) ExpectSame(got, FromRecordsHeldWhole(file, ',', plan));
    EXPECT_TRUE(got.read_error.ok());
    EXPECT_EQ(got.report.records_done, 500u);
    std::size_t reads = 0;
    for (const std::string& call : counting.calls) reads += call.rfind("ReadAt", 0) == 0;
    ASSERT_GT(reads, 10u);
    for (std::size_t fail_at = 1; fail_at <= counting.calls.size(); ++fail_at) {
      if (counting.calls[fail_at - 1].rfind("ReadAt", 0) != 0) continue;
      FaultyFileStore failing(store);
      failing.fail_at = fail_at;
      failing.fail_error = EIO;
      EXPECT_EQ(FromFile(failing, "/in", file.size(), ',', plan, 256, 4, rules).read_error.error.errnum,
                EIO)
          << "failing read " << fail_at;
    }
  }
}

// A store whose read number `throw_at` (on whichever thread) finds no memory.
class ReadsRunningOutOfMemory : public FaultyFileStore {
 public:
  using FaultyFileStore::FaultyFileStore;
  std::size_t throw_at = 0;
  int ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size,
             std::size_t* got) override {
    if (++reads_ == throw_at) throw std::bad_alloc();
    return FaultyFileStore::ReadAt(file, offset, buffer, size, got);
  }

 private:
  std::atomic<std::size_t> reads_{0};
};

// Memory running out in any read, the first pass's on its own thread or a
// block's, reaches the caller as the exception (nothing hangs, nothing ends
// the program), and every thread is done when it does.
TEST(ConvertSourceFile, MemoryRunningOutInAnyReadIsThrownAgain) {
  std::string file;
  for (int i = 0; i < 500; ++i) file += std::to_string(i) + ",\"v " + std::to_string(i) + "\"\r\n";
  MemoryFileStore store;
  store.files["/in"] = file;
  for (const SourceRules rules : {SourceRules::kMirn, SourceRules::kSheet}) {
    FaultyFileStore counting(store);
    FromFile(counting, "/in", file.size(), ',', Plan({2, 1}), 256, 4, rules);
    std::size_t reads = 0;
    for (const std::string& call : counting.calls) reads += call.rfind("ReadAt", 0) == 0;
    ASSERT_GT(reads, 10u);
    for (std::size_t throw_at = 1; throw_at <= reads; ++throw_at) {
      ReadsRunningOutOfMemory failing(store);
      failing.throw_at = throw_at;
      EXPECT_THROW(FromFile(failing, "/in", file.size(), ',', Plan({2, 1}), 256, 4, rules),
                   std::bad_alloc)
          << "read " << throw_at;
    }
  }
}

// A file that is not the size it was when the conversion began.
TEST(ConvertSourceFile, AFileThatShrankOrGrewMeanwhile) {
  const std::string file = "a,b\r\nc,d\r\ne,f\r\n";
  const ColumnPlan plan = Plan({2, 1});
  MemoryFileStore store;
  store.files["/in"] = file;
  for (const std::uint64_t size : {file.size() + 4, file.size() - 3, std::uint64_t{1} << 40}) {
    for (const std::size_t block : {4u, 1000u}) {
      for (const SourceRules rules : {SourceRules::kMirn, SourceRules::kSheet}) {
        EXPECT_EQ(FromFile(store, "/in", size, ',', plan, block, 2, rules).read_error.error.code,
                  FileErrorCode::kSourceChanged)
            << "size " << size << ", blocks of " << block;
      }
    }
  }
}

TEST(ConvertSourceFile, ProgressInRecordOrderAndAStop) {
  std::string file;
  for (int i = 0; i < 100; ++i) file += "r" + std::to_string(i) + "\r\n";
  MemoryFileStore store;
  store.files["/in"] = file;
  FileHandle handle = -1;
  ASSERT_EQ(store.OpenForReading("/in", true, &handle), 0);
  std::vector<std::uint64_t> reached;
  std::size_t last_records = 0;
  FileConvertOptions options;
  options.block_bytes = 50;
  options.threads = 4;
  options.progress = [&](std::size_t records, std::uint64_t bytes, std::uint64_t total) {
    EXPECT_EQ(total, file.size());
    EXPECT_GE(records, last_records);
    last_records = records;
    reached.push_back(bytes);
    return true;
  };
  StringSink sink;
  FileConvertReport report =
      ConvertSourceFile(store, handle, file.size(), ',', Plan({1}), sink, options);
  ASSERT_FALSE(reached.empty());
  EXPECT_EQ(reached.back(), file.size());
  EXPECT_TRUE(std::is_sorted(reached.begin(), reached.end()));
  EXPECT_EQ(last_records, 100u);

  // Stopped after the second block: nothing more reaches the sink.
  int calls = 0;
  options.progress = [&](std::size_t, std::uint64_t, std::uint64_t) { return ++calls < 2; };
  StringSink stopped;
  report = ConvertSourceFile(store, handle, file.size(), ',', Plan({1}), stopped, options);
  EXPECT_TRUE(report.converted.stopped);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(stopped.bytes_, sink.bytes_.substr(0, stopped.bytes_.size()));
  EXPECT_LT(stopped.bytes_.size(), sink.bytes_.size() / 2);
}

// Each list under the spreadsheet rules, in every Unicode form and in
// CP932, converted block by block in blocks of each size and held whole:
// the same bytes, the same report, the same joins and the same characters
// placed. *joined_somewhere: the records joined over all lists held whole.
void ExpectSheetFileLikeWhole(const std::vector<std::string>& texts,
                              const std::vector<std::size_t>& block_sizes,
                              std::size_t* joined_somewhere) {
  struct Form {
    EncodingChoice choice;
    SourceText text;
    std::function<std::string(const std::string&)> encode;
  };
  const std::vector<Form> forms = {
      {EncodingChoice::kAuto, {SourceEncoding::kUtf8Bom, 3, false},
       [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
      {EncodingChoice::kUtf8, {SourceEncoding::kUtf8, 0, false},
       [](const std::string& t) { return t; }},
      {EncodingChoice::kAuto, {SourceEncoding::kUtf16Le, 2, false},
       [](const std::string& t) { return "\xFF\xFE" + Utf16(t, false); }},
      {EncodingChoice::kUtf16Be, {SourceEncoding::kUtf16Be, 0, false},
       [](const std::string& t) { return Utf16(t, true); }},
      {EncodingChoice::kUtf16Le, {SourceEncoding::kUtf16Le, 0, false},
       [](const std::string& t) { return Utf16(t, false) + "\""; }},  // an odd last byte
      {EncodingChoice::kCp932, {SourceEncoding::kCp932, 0, false},
       [](const std::string& t) { return Sjis(t); }},
  };
  const ColumnPlan plan = Plan({2, 1, 3});
  *joined_somewhere = 0;
  for (const std::string& text : texts) {
    for (const Form& form : forms) {
      // CP932 cannot hold every piece: those lists go in the Unicode forms only.
      if (form.text.encoding == SourceEncoding::kCp932 && (text.find("𠮷") != std::string::npos || text.find("é") != std::string::npos)) {
        continue;
      }
      const std::string file = form.encode(text);
      SCOPED_TRACE(::testing::PrintToString(file));
      MemoryFileStore store;
      store.files["/in"] = file;
      for (const ConvMode mode : {kCommaMode, kTabMode}) {
        SharedData data;
        data.ConvMode = mode;
        data.SrcReading.encoding = form.choice;
        data.SrcReading.rules = RulesChoice::kSheet;
        data.SrcReading.report_unmapped = false;
        RecordingDesktop desktop;
        ASSERT_TRUE(TakeSourceBytes(data, ByteBuffer(file.begin(), file.end()), desktop));
        const char separator = data.SrcReading.sheet_separator;
        ASSERT_EQ(mode == kCommaMode ? SheetCommaSeparatorAtStart(file, true, form.text)
                                     : std::optional<char>('\t'),
                  separator);
        StringSink whole_sink;
        ConvertOptions whole_options;
        whole_options.threads = 1;
        whole_options.rules = SourceRules::kSheet;
        Conversion want;
        want.report = ConvertRecords(data.SrcLines, separator, plan, whole_sink, whole_options);
        want.bytes = whole_sink.bytes_;
        if (data.SrcLineCount() > 0) want.last_record = std::string(data.SrcLines[data.SrcLineCount()]);
        *joined_somewhere += data.SrcReading.joined_records;
        for (const std::size_t block : block_sizes) {
          SCOPED_TRACE("blocks of " + std::to_string(block));
          const auto [bytes, got] =
              InBlocks(store, file.size(), form.text, SourceRules::kSheet, block, separator, plan);
          ExpectSame({bytes, got.converted, got.last_record, got.read()}, want);
          EXPECT_EQ(got.converted.odd_quote_records, want.report.odd_quote_records);
          EXPECT_EQ(got.joined_records, data.SrcReading.joined_records);
          EXPECT_EQ(got.unmapped_count, data.SrcReading.unmapped_count);
          EXPECT_EQ(got.unmapped, data.SrcReading.unmapped);
        }
      }
    }
  }
}

// Random lists under the spreadsheet rules, in every Unicode form and in
// CP932, converted block by block (a block boundary at every place) and
// held whole: the same bytes, the same report, the same joins and the same
// characters placed. The pieces make quoted line breaks, doubled quotes,
// quotes in the middle of a field, CR, LF and CR LF, values whose quote
// never closes and 0x1A at the end.
TEST(ConvertSourceFile, SpreadsheetRecordsGiveWhatTheTextHeldWholeGives) {
  const std::vector<std::string> pieces = {
      "a", "東", "𠮷", "é", ",", ",", "\t", "\"", "\"", "\"\"", "\r", "\n", "\r\n", "\r\n", " "};
  std::mt19937 random(23);
  std::vector<std::string> texts = {
      "", "\"", "\"\r\n", "a,\"b\r\nc\"\r\n", "a,\"b\r\nc\r\nd", "\"a\n\"\"\n\"\"",
      "x,\"open\r\ny\r\nz\r\n", "\"a\"\"\r\nb", "a\t\"b\tc\"\r\n\"\r\"\x1A",
      "\"a\r\n\x1A\"\x1A", "\"\r\n\x1A\x1A", "a,b\"c\r\nd\"\r\n"};
  for (int n = 0; n < 150; ++n) {
    std::string text;
    const int length = static_cast<int>(random() % 30);
    for (int k = 0; k < length; ++k) text += pieces[random() % pieces.size()];
    if (random() % 6 == 0) text += "\x1A";
    texts.push_back(text);
  }
  std::size_t joined_somewhere = 0;
  ExpectSheetFileLikeWhole(texts, {1, 2, 3, 4, 5, 6, 7, 8, 9}, &joined_somewhere);
  EXPECT_GT(joined_somewhere, 100u) << "the lists hold values over line ends";
}

// The separator a comma source takes under the spreadsheet rules, from the
// first line of the start of its file in each encoding.
// Long lists of records as spreadsheets write them, now and then broken
// (a quote in the middle of a field, a value over a line end, one whose
// quote never closes), so that runs of well-formed records alternate with
// the odd ones and stretches of every length lie between quotes.
TEST(ConvertSourceFile, LongSpreadsheetListsGiveWhatTheTextHeldWholeGives) {
  const std::vector<std::string> plain = {"a", "東京", "𠮷", "é", "", " ", "12-3", "ｱｲ"};
  const std::vector<std::string> odd = {"a\"b", "\"a\r\nb\"", "\"a\nb\"\"c\"", "\"open", "\"\"",
                                        "\"a\"b", "\r", "\"\"\"", "\"x\r\"\"\n\""};
  const std::vector<std::string> ends = {"\r\n", "\r\n", "\n", "\r"};
  std::mt19937 random(64);
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  std::vector<std::string> texts;
  for (int n = 0; n < 24; ++n) {
    std::string text;
    const int records = 5 + static_cast<int>(random() % 40);
    const int odd_one_in = n % 3 == 0 ? 1000 : 4 + n;  // a third without any
    for (int r = 0; r < records; ++r) {
      const int fields = 1 + static_cast<int>(random() % 9);
      for (int f = 0; f < fields; ++f) {
        if (f > 0) text += random() % 5 == 0 ? "\t" : ",";
        std::string value;
        for (int k = static_cast<int>(random() % 4); k > 0; --k) value += pick(plain);
        if (random() % odd_one_in == 0) {
          text += pick(odd);
        } else if (random() % 3 == 0) {
          text += "\"" + value + (random() % 4 == 0 ? "\"\",\"\"" : "") + "\"";
        } else {
          text += value;
        }
      }
      if (r + 1 < records || random() % 2 == 0) text += pick(ends);
    }
    texts.push_back(text);
  }
  // What ends one window of 64 units and what begins the next: a line end,
  // a separator or a quote at the last unit, a quote at the first.
  std::string tail;
  for (int r = 0; r < 40; ++r) tail += "b,\"c\"\n";
  for (std::size_t n = 58; n < 70; ++n) {
    for (const char* at_end : {"\n", "\r\n", "\r", ",", "\"\"", ",\"x\"", ",\"x\"\""}) {
      texts.push_back(std::string(n, 'a') + at_end + "\"q\r\nr\",\"s\"\n" + tail);
    }
  }
  std::size_t joined_somewhere = 0;
  ExpectSheetFileLikeWhole(texts, {1, 7, 64, 150, 4096}, &joined_somewhere);
  EXPECT_GT(joined_somewhere, 10u) << "the lists hold values over line ends";
}

TEST(ConvertSourceFile, SheetSeparatorFromTheFirstLine) {
  struct Case {
    std::string head;
    bool whole;
    SourceText text;
    std::optional<char> separator;
  };
  const SourceText utf8{SourceEncoding::kUtf8Bom, 3, false};
  const SourceText utf16{SourceEncoding::kUtf16Le, 2, false};
  const Case cases[] = {
      {"\xEF\xBB\xBF" "a\tb\tc,d\r\n,,,", false, utf8, '\t'},
      {"\xEF\xBB\xBF" "\"a\tb\tc\",d\r\n", false, utf8, ','},
      {"\xEF\xBB\xBF" "a\tb", false, utf8, std::nullopt},
      {"\xEF\xBB\xBF" "a\tb", true, utf8, '\t'},
      {"\xFF\xFE" + Utf16("東\t京\n,,,", false), false, utf16, '\t'},
      {"\xFF\xFE" + Utf16("東,京\t\r", false), false, utf16, ','},
      // Units whose bytes are those of TAB, CR and LF stand for no TAB.
      {"\xFF\xFE" + Utf16("\xE0\xA4\x89\xE0\xA8\x8D,\r\n", false), false, utf16, ','},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SheetCommaSeparatorAtStart(c.head, c.whole, c.text), c.separator)
        << ::testing::PrintToString(c.head);
  }
}

}  // namespace
}  // namespace mirn
