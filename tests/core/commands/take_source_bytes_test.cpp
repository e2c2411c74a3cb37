// A UTF-8 source is held as it was read and its records are decoded when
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
      // The places named are those of "〓" marks in the records.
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

}  // namespace
}  // namespace mirn
