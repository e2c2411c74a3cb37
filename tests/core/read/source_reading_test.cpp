/*
 * Passes source texts as bytes to TakeSourceBytes and checks what it leaves in a SharedData: the
 * records, the heading line, the encoding found and the places of replaced characters. Options go
 * into data.SrcReading before the call, and results come back in the same struct, beside SrcLines.
 * A RecordingDesktop stands in for the user: its answers are set before the call and its messages
 * are read after it. Later tests build item names from the headings, read sample files from disk,
 * and split generated records to confirm the reported places.
 */
#include "core/read/source_reading.h"
#include "core/commands/take_source_bytes.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/assignment/heading_names.h"
#include "core/assignment/item_lists.h"
#include "core/commands/read_source_file.h"
#include "core/fields/split_line.h"
#include "core/convert/split_record.h"
#include "core/convert/shared_data.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/sjis.h"
#include "tests/support/split_values.h"

namespace mirn {
namespace {

// The reader hands over the buffer it read into; the tests give texts.
bool TakeText(SharedData& data, std::string_view bytes, Desktop& desktop) {
  // The range constructor takes the view's full length and copies it, so the buffer given away is
  // separate from the caller's text.
  return TakeSourceBytes(data, ByteBuffer(bytes.begin(), bytes.end()), desktop);
}

using testing::RecordingDesktop;
using testing::Sjis;

// Records count from 1 in SrcLines but from 0 in the returned vector, so Records(data)[0] is
// record 1. The strings are copies and do not depend on data afterwards.
std::vector<std::string> Records(const SharedData& data) {
  std::vector<std::string> records;
  for (std::size_t r = 1; r <= data.SrcLineCount(); ++r) records.emplace_back(data.SrcLines[r]);
  return records;
}

// The first line has an odd quote and the second holds bytes outside plain text, among them EF BB
// without its BF. With default options nothing is joined, replaced or asked: two records come out
// byte for byte.
TEST(TakeSourceBytes, ACp932SourceWithoutOptionsStaysAsItsBytesStand) {
  SharedData data;
  RecordingDesktop desktop;
  const std::string bytes = Sjis("名前,\"住所\r\n") + "\x80,\xEF\xBB\r\n";
  ASSERT_TRUE(TakeText(data, bytes, desktop));
  EXPECT_EQ(Records(data), (std::vector<std::string>{Sjis("名前,\"住所"), "\x80,\xEF\xBB"}));
  EXPECT_EQ(data.SrcReading.found, SourceEncoding::kCp932);
  EXPECT_TRUE(desktop.messages.empty());
}

TEST(TakeSourceBytes, BareUtf8IsAskedAbout) {
  for (const bool yes : {true, false}) {
    SharedData data;
    data.SrcReading.bare_utf8 = ReadingAnswer::kAsk;
    RecordingDesktop desktop;
    // A kYesNo question takes kOk as yes and kCancel as no. Here no does not stop the reading:
    // TakeText still returns true, and the UTF-8 bytes are kept unchanged as CP932.
    desktop.answers = {yes ? MessageAnswer::kOk : MessageAnswer::kCancel};
    ASSERT_TRUE(TakeText(data, "東京,a\r\n", desktop));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, kBareUtf8Question);
    EXPECT_EQ(desktop.messages[0].buttons, MessageButtons::kYesNo);
    EXPECT_EQ(Records(data)[0], yes ? Sjis("東京,a") : std::string("東京,a"));
    EXPECT_EQ(data.SrcReading.found, yes ? SourceEncoding::kUtf8 : SourceEncoding::kCp932);
  }
}

TEST(TakeSourceBytes, UnmappedCharactersAreReportedWithRecordAndField) {
  SharedData data;
  data.SrcReading.heading = true;
  RecordingDesktop desktop;
  const std::string text = "名前,é\r\na,\"x\ny\",𠮷\r\n😀\r\n";
  // Joining is answered in advance and the UTF-8 mark settles the encoding, so the report is the
  // only message expected.
  data.SrcReading.join_quoted_lines = ReadingAnswer::kYes;
  ASSERT_TRUE(TakeText(data, "\xEF\xBB\xBF" + text, desktop));
  EXPECT_EQ(Records(data), (std::vector<std::string>{"a,\"x y\",\x81\xAC", "\x81\xAC"}));
  EXPECT_EQ(data.SrcReading.heading_line, Sjis("名前,") + "\x81\xAC");
  // Record 0 is the heading line, and fields count from 1. Places refer to the joined text: the
  // break in "x\ny" no longer splits its record, so 𠮷 is in record 1, field 3, and 😀 is in record
  // 2 rather than 3.
  EXPECT_EQ(data.SrcReading.unmapped,
            (std::vector<UnmappedCharacter>{{0, 2, 0xE9}, {1, 3, 0x20BB7}, {2, 1, 0x1F600}}));
  EXPECT_EQ(data.SrcReading.joined_records, 1u);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "変換元ファイルに、シフトJIS で表せない文字があります。〓 に置き換えて読み込みます。\n"
            "シフトJIS にない文字 (〓 に置き換え): 3\n"
            "  見出し行 2 列目 é (U+00E9)\n"
            "  1 件目 3 列目 𠮷 (U+20BB7)\n"
            "  2 件目 1 列目 😀 (U+1F600)");
  EXPECT_EQ(desktop.messages[0].buttons, MessageButtons::kOkCancel);
}

TEST(TakeSourceBytes, CancelOnTheReportKeepsTheRecordsReadBefore) {
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("old\r\n");
  RecordingDesktop desktop;
  desktop.answers = {MessageAnswer::kCancel};
  // Here kCancel goes to the report of replaced characters, and unlike a no to the encoding
  // question it refuses the whole source: the call returns false, with the old record still in
  // place.
  EXPECT_FALSE(TakeText(data, "\xEF\xBB\xBF😀\r\n", desktop));
  EXPECT_EQ(Records(data), std::vector<std::string>{"old"});
  EXPECT_EQ(data.SrcReading.unmapped_count, 0u);
}

TEST(TakeSourceBytes, JoiningIsOfferedOnlyWhenAQuotedValueHoldsABreak) {
  for (const bool yes : {true, false}) {
    SharedData data;
    data.SrcReading.join_quoted_lines = ReadingAnswer::kAsk;
    RecordingDesktop desktop;
    desktop.answers = {yes ? MessageAnswer::kOk : MessageAnswer::kCancel};
    ASSERT_TRUE(TakeText(data, "a,\"b\r\nc\"\r\n", desktop));
    ASSERT_EQ(desktop.MessageTexts(), std::vector<std::string>{kJoinQuestion});
    EXPECT_EQ(data.SrcLineCount(), yes ? 1u : 2u);
  }
  // Same option, but the quotes are closed before each line end, so there is nothing to ask about.
  SharedData data;
  data.SrcReading.join_quoted_lines = ReadingAnswer::kAsk;
  RecordingDesktop desktop;
  ASSERT_TRUE(TakeText(data, "a,\"b\"\r\nc\r\n", desktop));
  EXPECT_TRUE(desktop.messages.empty());
}

// Joined in the buffer the source was read into, before the heading line
// is kept apart: a heading line may take a next line too.
TEST(TakeSourceBytes, JoinedLinesWithAHeadingLine) {
  // No answer is set for the kAsk round, yet its lines are joined as with kYes; the rounds differ
  // only in the number of messages.
  for (const ReadingAnswer join : {ReadingAnswer::kYes, ReadingAnswer::kAsk}) {
    SharedData data;
    data.SrcReading.join_quoted_lines = join;
    data.SrcReading.heading = true;
    RecordingDesktop desktop;
    ASSERT_TRUE(TakeText(data, "h,\"x\r\ny\"\r\na,\"b\r\nc\"\r\nd\r\n\x1A", desktop));
    EXPECT_EQ(desktop.MessageTexts().size(), join == ReadingAnswer::kAsk ? 1u : 0u);
    EXPECT_EQ(data.SrcReading.heading_line, "h,\"x y\"");
    EXPECT_EQ(Records(data), (std::vector<std::string>{"a,\"b c\"", "d"}));
    // The heading line's own join is counted along with that of the first record.
    EXPECT_EQ(data.SrcReading.joined_records, 2u);
    // Counts the records with their line ends, without the heading line or the end-of-file byte: 7
    // + 2 for the first, 1 + 2 for "d".
    EXPECT_EQ(data.SrcLines.byte_count(), 12u);
  }
}

TEST(TakeSourceBytes, TheHeadingLineIsKeptApart) {
  struct Case {
    std::string bytes;
    std::vector<std::string> records;
    std::string heading;
  };
  // CR LF, a lone LF and a lone CR each end the heading line. In "h\r\r\nb" the first CR ends it,
  // and the CR LF after it ends an empty record 1.
  const Case cases[] = {
      {"h1,h2\r\na,b\r\n", {"a,b"}, "h1,h2"},
      {"h1,h2", {}, "h1,h2"},
      {"h\n\nb", {"", "b"}, "h"},
      {"h\r\r\nb", {"", "b"}, "h"},
      {"h\r\nb\r\n\x1A", {"b"}, "h"},
      {"\r\n", {}, ""},
      // An end-of-file byte after the only line stays in the heading line.
      {"h,x\x1A", {}, "h,x\x1A"},
      {"\x1A", {}, "\x1A"},
  };
  for (const Case& c : cases) {
    SharedData data;
    data.SrcReading.heading = true;
    RecordingDesktop desktop;
    ASSERT_TRUE(TakeText(data, c.bytes, desktop));
    EXPECT_EQ(Records(data), c.records);
    // This flag tells an empty heading line from none: "\r\n" sets it with an empty text, while
    // the source without bytes below leaves it false.
    EXPECT_TRUE(data.SrcReading.has_heading);
    EXPECT_EQ(data.SrcReading.heading_line, c.heading);
  }
  SharedData empty;
  empty.SrcReading.heading = true;
  RecordingDesktop desktop;
  ASSERT_TRUE(TakeText(empty, "", desktop));
  EXPECT_FALSE(empty.SrcReading.has_heading);
}

TEST(HeadingNames, NameTheInitialItemsCutOnACharacterBoundary) {
  SharedData data;
  data.SrcReading.heading = true;
  RecordingDesktop desktop;
  ASSERT_TRUE(TakeText(
      data, Sjis("名前,,メールアドレス,ﾌﾘｶﾞﾅﾌﾘｶﾞﾅﾌﾘｶﾞﾅ,a住所１２３\r\na,b,c,d,e,f\r\n"), desktop));
  VectorTextList fields(VectorTextList::Selection::kSingle);
  VectorTextList items;
  // The order matters: the record's fields are listed first, items are made from them, and only
  // then can the headings rename those items.
  ShowRecord(data, 1, fields);
  FillItemList(fields, items);
  NameItemsFromHeadings(data, items);
  // Names fill 10 bytes. "a住所１２３" is cut after 9, since the next character would end at 11, and
  // gets one space. The empty second heading and the missing sixth leave the numbered names 項目02
  // and 項目06.
  EXPECT_EQ(items.Texts(),
            (std::vector<std::string>{
                Sjis("名前      : [ 1] : a"), Sjis("項目02    : [ 2] : b"),
                Sjis("メールアド: [ 3] : c"), Sjis("ﾌﾘｶﾞﾅﾌﾘｶﾞﾅ: [ 4] : d"),
                Sjis("a住所１２ : [ 5] : e"), Sjis("項目06    : [ 6] : f"),
                std::string(kEndMarker)}));
  // The lookup compares the whole heading, not the name cut to 10 bytes, and a part of one such as
  // 住所 finds nothing. Columns count from 1.
  EXPECT_EQ(HeadingColumn(Headings(data), Sjis("a住所１２３")), 5u);
  EXPECT_EQ(HeadingColumn(Headings(data), Sjis("住所")), std::nullopt);
}

TEST(HeadingNames, HeadingsBeyondRecordOneAddTheirItems) {
  SharedData data;
  data.SrcReading.heading = true;
  RecordingDesktop desktop;
  ASSERT_TRUE(TakeText(data, Sjis("名前,,メモ\r\na,\r\n"), desktop));
  VectorTextList fields(VectorTextList::Selection::kSingle);
  VectorTextList items;
  ShowRecord(data, 1, fields);
  FillItemList(fields, items);
  NameItemsFromHeadings(data, items);
  // Record 1 has two fields but there are three headings, so an item with an empty value is added
  // ahead of the end marker.
  EXPECT_EQ(items.Texts(), (std::vector<std::string>{
                               Sjis("名前      : [ 1] : a"), Sjis("項目02    : [ 2] : "),
                               Sjis("メモ      : [ 3] : "), std::string(kEndMarker)}));
}

TEST(CutOnCharacter, NeverHalvesADoubleByteCharacter) {
  EXPECT_EQ(CutOnCharacter(Sjis("あいうえおか"), 10), Sjis("あいうえお"));
  // The text is 11 bytes long and a cut at 10 would split お, so the result has 9.
  EXPECT_EQ(CutOnCharacter(Sjis("aあいうえお"), 10), Sjis("aあいうえ"));
  EXPECT_EQ(CutOnCharacter(Sjis("ｱあ"), 2), Sjis("ｱ"));
  EXPECT_EQ(CutOnCharacter("abc", 10), "abc");
}

TEST(ReadSourceFile, TheSampleExportsGiveCp932Records) {
  // Record 4 of each sample, as the values read in CP932.
  struct Case {
    const char* file;
    SourceEncoding found;
    const char* record4;
  };
  const Case cases[] = {
      {"contacts_utf8.csv", SourceEncoding::kUtf8,
       "〓田 花子,よしだ はなこ,836-9324,福岡県北九州市小倉北区大手町2-23-14,092-495-1450,"
       "hanako@example.jp,\"株式会社青葉建設, 東京支社\",\"\"\"要\"\"確認\""},
      {"excel_utf8_bom.csv", SourceEncoding::kUtf8Bom,
       "〓田 花子,よしだ はなこ,836-9324,福岡県北九州市小倉北区大手町2-23-14,092-495-1450,"
       "hanako@example.jp,\"株式会社青葉建設, 東京支社\",\"\"\"要\"\"確認\""},
      {"excel_unicode.txt", SourceEncoding::kUtf16Le,
       "〓田 花子\tよしだ はなこ\t836-9324\t福岡県北九州市小倉北区大手町2-23-14\t092-495-1450\t"
       "hanako@example.jp\t株式会社青葉建設, 東京支社\t\"\"\"要\"\"確認\""},
      {"header_sjis.csv", SourceEncoding::kCp932,
       "吉田 花子,よしだ はなこ,836-9324,福岡県北九州市小倉北区大手町2-23-14,092-495-1450,"
       "hanako@example.jp,\"株式会社青葉建設, 東京支社\",\"\"\"要\"\"確認\""},
  };
  for (const Case& c : cases) {
    SharedData data;
    RecordingDesktop desktop;
    ASSERT_TRUE(ReadSourceFile(data, std::string(MIRN_TEST_DATA_DIR) + "/" + c.file, desktop));
    EXPECT_EQ(data.SrcReading.found, c.found) << c.file;
    ASSERT_GE(data.SrcLineCount(), 4u) << c.file;
    EXPECT_EQ(data.SrcLines[4], Sjis(c.record4)) << c.file;
    // The CP932 sample holds 吉 where the Unicode ones come out with "〓", so only those have
    // replaced characters to count.
    EXPECT_EQ(data.SrcReading.unmapped_count, c.found == SourceEncoding::kCp932 ? 0u : 2u);
  }
}

}  // namespace
}  // namespace mirn

namespace mirn {
namespace {

// Generated sources: each character that became "〓" is named with a record
// and field that, split as the window splits them under either rules, really
// hold a "〓".
TEST(TakeSourceBytes, UnmappedPlacesHoldTheMarkInGeneratedSources) {
  const std::vector<std::string> pieces = {"a", ",", "\"", "\r\n", "\n", "\t", "東", "😀"};
  std::uint32_t seed = 777;
  // The fixed seed gives the same texts on each run, and unsigned overflow simply wraps. The upper
  // 16 bits are used because the low bits of such a generator repeat after short periods.
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 16;
  };
  for (int round = 0; round < 1000; ++round) {
    std::string text = "😀";  // at least one multi-byte character
    const unsigned length = next() % 30;
    for (unsigned i = 0; i < length; ++i) text += pieces[next() % pieces.size()];
    SharedData data;
    // The round number picks the options: round 5 is comma mode, no heading, joined, kMirn; round
    // 6 is TAB mode, heading, not joined, kSheet.
    data.ConvMode = round % 3 == 0 ? kTabMode : kCommaMode;
    data.SrcReading.heading = round % 2 == 0;
    data.SrcReading.join_quoted_lines = round % 4 < 2 ? ReadingAnswer::kYes : ReadingAnswer::kNo;
    data.SrcReading.report_unmapped = false;
    data.SrcReading.rules = round / 2 % 2 == 0 ? RulesChoice::kMirn : RulesChoice::kSheet;
    RecordingDesktop desktop;
    SCOPED_TRACE(text);
    ASSERT_TRUE(TakeText(data, text, desktop));
    const Splitting splitting = SplittingOf(data);
    for (const UnmappedCharacter& c : data.SrcReading.unmapped) {
      const std::string line = c.record == 0 ? data.SrcReading.heading_line
                                             : std::string(data.SrcLines[c.record]);
      ASSERT_TRUE(c.record <= data.SrcLineCount());
      FieldList split;
      SplitLine(line, splitting.separator, split, splitting.rules);
      const std::vector<std::string> fields = split.ToVector();
      // Fields count from 1 and the vector from 0; this check keeps the index c.field - 1 below
      // within the vector.
      ASSERT_GE(fields.size(), c.field) << "record " << c.record;
      EXPECT_NE(fields[c.field - 1].find("\x81\xAC"), std::string::npos)
          << "record " << c.record << " field " << c.field;
    }
  }
}

}  // namespace
}  // namespace mirn
