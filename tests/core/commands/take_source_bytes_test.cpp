// A UTF-8 or UTF-16 source is held as it was read and its records are decoded when
// they are asked for: each record, the heading line, the joins and the places
// of what CP932 cannot hold are those of the text decoded whole, joined and
// indexed; a sequence that is not UTF-8 shows as "〓" in its record; a mapped
// source that shrinks afterwards reads as zero bytes, is said to have
// changed, and is never converted.
#include "core/commands/take_source_bytes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "core/commands/read_source_file.h"
#include "core/commands/write_dest_file.h"
#include "core/convert/shared_data.h"
#include "core/convert/source_check.h"
#include "core/convert/split_record.h"
#include "core/read/join_quoted_lines.h"
#include "core/read/source_decode.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::RecordingDesktop;
using testing::ScratchDir;
using Values = std::vector<std::string>;

constexpr std::string_view kMark = "\x81\xAC";  // 〓

Values ShownRecords(const SharedData& data) {
  Values records;
  for (std::size_t r = 1; r <= data.SrcLineCount(); ++r) records.push_back(SourceRecord(data, r));
  return records;
}

// The records as the whole text decoded, joined and indexed gives them.
struct Whole {
  Values records;
  std::size_t substitutions = 0;
  std::size_t joined = 0;
};
Whole DecodedWhole(std::string_view bytes, SourceEncoding encoding, bool sheet, bool join) {
  DecodedSource decoded = DecodeSource(bytes, encoding);
  Whole whole;
  whole.substitutions = decoded.substitution_count;
  const std::string_view text(decoded.bytes.data(), decoded.bytes.size());
  if (sheet) whole.joined = JoinSheetRecords(decoded.bytes, SheetCommaSeparator(text));
  if (!sheet && join) whole.joined = JoinQuotedLines(decoded.bytes);
  const SourceLines lines = SourceLines::FromBytes(std::move(decoded.bytes));
  std::string scratch;
  for (std::size_t r = 1; r <= lines.count(); ++r) {
    whole.records.emplace_back(lines.Record(r, scratch));
  }
  return whole;
}

// UTF-8 text of `size` bytes or more, of every kind of piece a record may
// hold: Japanese, quotes (doubled, opening a value over line breaks), every
// line end, characters CP932 cannot hold, bytes that are no UTF-8.
std::string MixedUtf8(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  const char* const bits[] = {"東京都", "a", ",", "\"", "\"\"", "\r\n", "\n", "\r",
                              "\xFF", "😀", "é", "\xE3\x81", "\t", "ｶﾅ"};
  std::string text;
  while (text.size() < size) text += bits[random() % std::size(bits)];
  return text;
}

struct Case {
  const char* name;
  std::string bytes;
  EncodingChoice encoding;
  SourceEncoding found;
  RulesChoice rules;
  bool join;  // the program's own rules: the quoted line breaks joined (はい)
};

// The places named are those of "〓" marks in the records, and as many are
// named as are shown.
void ExpectMarksWhereNamed(SharedData& data) {
  for (const UnmappedCharacter& mark : data.SrcReading.unmapped) {
    const std::string record =
        mark.record == 0 ? data.SrcReading.heading_line : SourceRecord(data, mark.record);
    SplitLine(record, SplittingOf(data).separator, data.SrcFields, SplittingOf(data).rules);
    EXPECT_NE(std::string(data.SrcFields[mark.field]).find(kMark), std::string::npos)
        << mark.record << " " << mark.field;
  }
  EXPECT_EQ(data.SrcReading.unmapped.size(),
            std::min(kFirstShownCount, data.SrcReading.unmapped_count));
}

TEST(TakeSourceBytes, AUtf8SourceIsDecodedRecordByRecordAsTheWholeTextDecodedGivesIt) {
  ScratchDir dir;
  const std::string small = MixedUtf8(4000, 1);
  const std::string large = MixedUtf8(std::size_t{17} << 20, 2);  // mapped: 16 MiB and more
  const Case cases[] = {
      {"marked, spreadsheet rules", "\xEF\xBB\xBF" + small, EncodingChoice::kAuto,
       SourceEncoding::kUtf8Bom, RulesChoice::kAuto, false},
      {"marked, large", "\xEF\xBB\xBF" + large + "\x1A", EncodingChoice::kAuto,
       SourceEncoding::kUtf8Bom, RulesChoice::kAuto, false},
      {"chosen as UTF-8, own rules", small, EncodingChoice::kUtf8, SourceEncoding::kUtf8,
       RulesChoice::kMirn, false},
      {"chosen, own rules, joined", small + "\r\n", EncodingChoice::kUtf8, SourceEncoding::kUtf8,
       RulesChoice::kMirn, true},
      {"chosen, large, joined", large, EncodingChoice::kUtf8, SourceEncoding::kUtf8,
       RulesChoice::kMirn, true},
      {"bare UTF-8", "名前,\"住所\r\n東京\"\r\nb,😀\x1A", EncodingChoice::kAuto,
       SourceEncoding::kUtf8, RulesChoice::kAuto, false},
  };
  for (const Case& c : cases) {
    for (const bool heading : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (heading ? ", heading" : ""));
      const std::string file = dir.Write("source.csv", c.bytes);
      SharedData data;
      data.SrcFileName = file;
      data.SrcReading.encoding = c.encoding;
      data.SrcReading.rules = c.rules;
      data.SrcReading.heading = heading;
      data.SrcReading.join_quoted_lines = c.join ? ReadingAnswer::kYes : ReadingAnswer::kNo;
      RecordingDesktop desktop;  // OK to what CP932 cannot hold
      ASSERT_TRUE(ReadSourceFile(data, file, desktop));
      EXPECT_TRUE(data.SrcLines.held_as_utf8());
      EXPECT_EQ(data.SrcReading.found, c.found);
      const bool sheet = data.SrcReading.rules_used == SourceRules::kSheet;
      EXPECT_EQ(sheet, c.rules == RulesChoice::kAuto);
      const std::string_view text =
          std::string_view(c.bytes).substr(c.found == SourceEncoding::kUtf8Bom ? 3 : 0);
      Whole whole = DecodedWhole(text, SourceEncoding::kUtf8, sheet, c.join);
      EXPECT_EQ(data.SrcReading.joined_records, whole.joined);
      EXPECT_EQ(data.SrcReading.unmapped_count, whole.substitutions);
      ASSERT_FALSE(whole.records.empty());
      if (heading) {
        // The heading line: record 1, and an end-of-file byte right after it
        // when it is the only line.
        const std::string expected =
            whole.records.size() == 1 && c.bytes.back() == '\x1A' && c.bytes.find_first_of(
                "\r\n") == std::string::npos
                ? whole.records.front() + "\x1A"
                : whole.records.front();
        EXPECT_EQ(data.SrcReading.heading_line, expected);
        whole.records.erase(whole.records.begin());
      }
      EXPECT_TRUE(ShownRecords(data) == whole.records);
      ExpectMarksWhereNamed(data);
    }
  }
}

TEST(TakeSourceBytes, WhatIsNoUtf8ShowsAsTheMarkInItsRecordAndIsNamed) {
  ScratchDir dir;
  // Two bytes that begin no sequence, a sequence cut short before a comma,
  // and a character CP932 has no form for.
  const std::string file =
      dir.Write("marked.csv", "\xEF\xBB\xBF" "a,\xFF\xFE" "b,\xE3\x81\r\nc,😀\r\n");
  SharedData data;
  data.SrcFileName = file;
  RecordingDesktop desktop;
  ASSERT_TRUE(ReadSourceFile(data, file, desktop));
  // Each byte that is no UTF-8 is one mark.
  EXPECT_EQ(ShownRecords(data),
            (Values{"a,\x81\xAC\x81\xAC" "b,\x81\xAC\x81\xAC", "c,\x81\xAC"}));
  EXPECT_EQ(data.SrcReading.unmapped_count, 5u);
  EXPECT_EQ(data.SrcReading.unmapped,
            (std::vector<UnmappedCharacter>{{1, 2, 0xFFFD},
                                            {1, 2, 0xFFFD},
                                            {1, 3, 0xFFFD},
                                            {1, 3, 0xFFFD},
                                            {2, 2, 0x1F600}}));
  ASSERT_EQ(desktop.messages.size(), 1u);  // told at reading, as before
  SplitSourceRecord(data, 2);
  EXPECT_EQ(data.SrcFields[2], kMark);
}

// The file mapped as the system's store maps it, shrunk by the test
// afterwards.
TEST(TakeSourceBytes, AMappedUtf8SourceThatShrinksAfterItWasReadIsSaidToHaveChanged) {
  ScratchDir dir;
  std::string bytes = "\xEF\xBB\xBF";
  while (bytes.size() < (std::size_t{20} << 20)) bytes += "山田,太郎,東京都\r\n";
  const std::string file = dir.Write("large.csv", bytes);
  SharedData data;
  data.SrcFileName = file;
  RecordingDesktop desktop;
  ASSERT_TRUE(ReadSourceFile(data, file, desktop, SystemFileStore()));
  ASSERT_TRUE(data.SrcLines.held_as_utf8());
  const std::size_t count = data.SrcLineCount();
  EXPECT_EQ(SourceRecord(data, count), "\x8e\x52\x93\x63,\x91\xbe\x98\x59,\x93\x8c\x8b\x9e\x93\x73");
  EXPECT_EQ(SourceChangedMessage(data), std::nullopt);

  ASSERT_EQ(::truncate(file.c_str(), 4096), 0);
  // The lost bytes read as zeros, decoded as they stand; nothing ends the
  // program, and the records are said not to be the file's.
  EXPECT_EQ(SourceRecord(data, count).find_first_not_of('\0'), std::string::npos);
  EXPECT_EQ(SourceRecord(data, 1), "\x8e\x52\x93\x63,\x91\xbe\x98\x59,\x93\x8c\x8b\x9e\x93\x73");
  EXPECT_EQ(SourceChangedMessage(data),
            "変換元ファイルが、読み込んだ後で変更されました。\n" + file);
  const std::string dest = dir.Write("dest.csv", "old");
  const WriteReport report = WriteDestFile(data, PlanFromColumns({1, 2}), dest, desktop);
  EXPECT_EQ(report.file_error.code, FileErrorCode::kSourceChanged);
  EXPECT_TRUE(testing::ReadBytes(dest) == "old");
}

// The UTF-16 form of `utf8` (valid UTF-8), little- or big-endian.
std::string Utf16Of(std::string_view utf8, bool big_endian) {
  std::string out;
  const auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
    char32_t c = byte(0);
    std::size_t length = 1;
    if (c >= 0xF0) {
      c = (c & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
      length = 4;
    } else if (c >= 0xE0) {
      c = (c & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
      length = 3;
    } else if (c >= 0xC0) {
      c = (c & 0x1F) << 6 | (byte(1) & 0x3F);
      length = 2;
    }
    i += length;
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

// UTF-16 text of `size` bytes or more, of every kind of piece a record may
// hold: Japanese, quotes, every line end, characters CP932 cannot hold,
// surrogates without their pair.
std::string MixedUtf16(std::size_t size, bool big_endian, unsigned seed) {
  std::mt19937 random(seed);
  const char* const bits[] = {"東京都", "a", ",", "\"", "\"\"", "\r\n", "\n", "\r",
                              "😀", "é", "\t", "ｶﾅ", "\x1A"};
  const std::string lone_high = big_endian ? std::string("\xD8\x3D") : std::string("\x3D\xD8");
  const std::string lone_low = big_endian ? std::string("\xDE\x00", 2) : std::string("\x00\xDE", 2);
  std::string text;
  while (text.size() < size) {
    const std::size_t pick = random() % (std::size(bits) + 2);
    text += pick == std::size(bits)       ? lone_high
            : pick == std::size(bits) + 1 ? lone_low
                                          : Utf16Of(bits[pick], big_endian);
  }
  return text;
}

TEST(TakeSourceBytes, AUtf16SourceIsDecodedRecordByRecordAsTheWholeTextDecodedGivesIt) {
  ScratchDir dir;
  const std::string le = MixedUtf16(6000, false, 3);
  const std::string be = MixedUtf16(6000, true, 4);
  const std::string large = MixedUtf16(std::size_t{17} << 20, false, 5);  // mapped
  const std::string le_mark = "\xFF\xFE";
  const std::string be_mark = "\xFE\xFF";
  const Case cases[] = {
      {"marked LE, spreadsheet rules", le_mark + le, EncodingChoice::kAuto,
       SourceEncoding::kUtf16Le, RulesChoice::kAuto, false},
      {"marked BE, spreadsheet rules", be_mark + be, EncodingChoice::kAuto,
       SourceEncoding::kUtf16Be, RulesChoice::kAuto, false},
      {"marked LE, large, end mark", le_mark + large + Utf16Of("\x1A", false),
       EncodingChoice::kAuto, SourceEncoding::kUtf16Le, RulesChoice::kAuto, false},
      {"chosen LE without a mark, own rules", le, EncodingChoice::kUtf16Le,
       SourceEncoding::kUtf16Le, RulesChoice::kMirn, false},
      {"chosen BE with its mark, own rules, joined", be_mark + be + Utf16Of("\r\n", true),
       EncodingChoice::kUtf16Be, SourceEncoding::kUtf16Be, RulesChoice::kMirn, true},
      {"chosen LE, large, joined", large, EncodingChoice::kUtf16Le, SourceEncoding::kUtf16Le,
       RulesChoice::kMirn, true},
      {"an odd last byte", le_mark + Utf16Of("名前,a\r\nb,c", false) + "x",
       EncodingChoice::kAuto, SourceEncoding::kUtf16Le, RulesChoice::kAuto, false},
      // Its last two bytes read as one unit would be a LF.
      {"an odd last byte after U+0A0D", le_mark + Utf16Of("a\r\nb,\xE0\xA8\x8D", false) +
                                            std::string(1, '\0'),
       EncodingChoice::kAuto, SourceEncoding::kUtf16Le, RulesChoice::kMirn, false},
      {"one line and an end mark", be_mark + Utf16Of("名前,😀\x1A", true),
       EncodingChoice::kAuto, SourceEncoding::kUtf16Be, RulesChoice::kAuto, false},
  };
  for (const Case& c : cases) {
    for (const bool heading : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (heading ? ", heading" : ""));
      const std::string file = dir.Write("source.csv", c.bytes);
      SharedData data;
      data.SrcFileName = file;
      data.SrcReading.encoding = c.encoding;
      data.SrcReading.rules = c.rules;
      data.SrcReading.heading = heading;
      data.SrcReading.join_quoted_lines = c.join ? ReadingAnswer::kYes : ReadingAnswer::kNo;
      RecordingDesktop desktop;  // OK to what CP932 cannot hold
      ASSERT_TRUE(ReadSourceFile(data, file, desktop));
      EXPECT_TRUE(data.SrcLines.decoded_when_asked());
      EXPECT_EQ(data.SrcReading.found, c.found);
      const bool sheet = data.SrcReading.rules_used == SourceRules::kSheet;
      EXPECT_EQ(sheet, c.rules == RulesChoice::kAuto);
      Whole whole = DecodedWhole(c.bytes, c.found, sheet, c.join);
      EXPECT_EQ(data.SrcReading.joined_records, whole.joined);
      EXPECT_EQ(data.SrcReading.unmapped_count, whole.substitutions);
      ASSERT_FALSE(whole.records.empty());
      if (heading) {
        // As the bytes before the first line end of the CP932 text.
        DecodedSource cp932 = DecodeSource(c.bytes, c.found);
        const std::string_view text(cp932.bytes.data(), cp932.bytes.size());
        std::size_t end = text.find_first_of("\r\n");
        std::string expected = whole.records.front();
        if (end == std::string_view::npos && text.ends_with('\x1A')) expected += '\x1A';
        EXPECT_EQ(data.SrcReading.heading_line, expected);
        whole.records.erase(whole.records.begin());
      }
      EXPECT_TRUE(ShownRecords(data) == whole.records);
      ExpectMarksWhereNamed(data);
    }
  }
}

// A mapped UTF-16 source shrunk after it was read: its records read the lost
// bytes as zeros, and it is never converted.
TEST(TakeSourceBytes, AMappedUtf16SourceThatShrinksAfterItWasReadIsSaidToHaveChanged) {
  ScratchDir dir;
  std::string bytes = "\xFF\xFE";
  const std::string line = Utf16Of("山田,太郎,東京都\r\n", false);
  while (bytes.size() < (std::size_t{20} << 20)) bytes += line;
  const std::string file = dir.Write("large.csv", bytes);
  SharedData data;
  data.SrcFileName = file;
  RecordingDesktop desktop;
  ASSERT_TRUE(ReadSourceFile(data, file, desktop, SystemFileStore()));
  ASSERT_TRUE(data.SrcLines.decoded_when_asked());
  const std::size_t count = data.SrcLineCount();
  const std::string expected = "\x8e\x52\x93\x63,\x91\xbe\x98\x59,\x93\x8c\x8b\x9e\x93\x73";
  EXPECT_EQ(SourceRecord(data, count), expected);
  EXPECT_EQ(SourceChangedMessage(data), std::nullopt);

  ASSERT_EQ(::truncate(file.c_str(), 4096), 0);
  EXPECT_EQ(SourceRecord(data, count).find_first_not_of('\0'), std::string::npos);
  EXPECT_EQ(SourceRecord(data, 1), expected);
  EXPECT_EQ(SourceChangedMessage(data),
            "変換元ファイルが、読み込んだ後で変更されました。\n" + file);
  const std::string dest = dir.Write("dest.csv", "old");
  const WriteReport report = WriteDestFile(data, PlanFromColumns({1, 2}), dest, desktop);
  EXPECT_EQ(report.file_error.code, FileErrorCode::kSourceChanged);
  EXPECT_TRUE(testing::ReadBytes(dest) == "old");
}

}  // namespace
}  // namespace mirn
