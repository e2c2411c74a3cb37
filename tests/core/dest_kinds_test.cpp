// The destination kinds beside the design's layout, written through
// WriteDestFile as the window and the batch command write them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/items/item_texts.h"
#include "core/text/fixed_texts.h"
#include "core/sheets/vcard.h"
#include "core/steps/write_dest_file.h"
#include "core/text/cp932.h"
#include "core/write/dest_layouts.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/split_values.h"

namespace mirn {
namespace {

using testing::FaultyFileStore;
using testing::IsCleanUpCall;
using testing::LineValues;
using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;
using testing::Sjis;

// Reads in binary mode so that the CR LF pairs and the bytes of each encoding reach the comparison
// unchanged. A file that cannot be opened gives an empty string, not an error.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(MIRN_TEST_DATA_DIR) + "/dest_kinds/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The names the fixtures were written with, UTF-8.
const std::vector<std::string> kFixtureNames = {
    "ﾌﾘｶﾞﾅ", "氏名", "敬称", "連名1", "〒", "住所１", "住所２", "Tel.",
    "Fax.", "会社名", "部署名", "役職名", "分類", "備考１", "備考２", "更新日"};

// Items named `names` (UTF-8), item i taking column i.
VectorTextList NamedItems(const std::vector<std::string>& names) {
  // Columns count from 1, so names[0] takes column 1. The names go in as Shift-JIS, and the end
  // marker must come last because it closes the list.
  VectorTextList items;
  for (std::size_t i = 0; i < names.size(); ++i) {
    items.Append(DestItemText(Sjis(names[i]), i + 1, "shown"));
  }
  items.Append(std::string(kEndMarker));
  return items;
}

// What WriteDestFile writes of `source` as `kind`.
std::string Written(const std::string& source, DestKind kind, const VectorTextList& items,
                    RecordingDesktop& desktop) {
  ScratchDir dir;
  const std::string dest = (dir.path() / "dest").string();
  SharedData data;
  data.SrcLines = SourceLines::FromBytes(source);
  data.DstKind = kind;
  // Goes through the whole write to a real file, with the caller's desktop collecting the
  // messages. EXPECT is used since gtest's ASSERT macros cannot stand in a function that returns a
  // value; the bytes are therefore read back even after a failed write.
  const WriteReport report = WriteDestFile(data, items, dest, desktop);
  EXPECT_TRUE(report.file_error.ok());
  return ReadBytes(dest);
}

TEST(DestKinds, TheFixturesAreWhatMirnWrites) {
  // The readers of tests/write read these files; they must stay Mirn's output.
  const std::string source = Fixture("source.csv");
  const struct {
    DestKind kind;
    const char* file;
  } kinds[] = {{DestKind::kVcard30, "vcard.vcf"},
               {DestKind::kVcard21, "vcard21.vcf"},
               {DestKind::kCsvUtf8, "csv-utf8.csv"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.file);
    RecordingDesktop desktop;
    // The comparison stands inside EXPECT_TRUE, so a mismatch names the fixture through
    // SCOPED_TRACE without printing both files.
    EXPECT_TRUE(Written(source, k.kind, NamedItems(kFixtureNames), desktop) == Fixture(k.file));
    EXPECT_TRUE(desktop.MessageTexts().empty());
  }
}

TEST(DestKinds, TheDesignsLayoutStaysTheDefault) {
  const std::string source = Fixture("source.csv");
  RecordingDesktop desktop;
  SharedData data;
  EXPECT_EQ(data.DstKind, DestKind::kMrs);
  const std::string by_default = Written(source, data.DstKind, NamedItems(kFixtureNames), desktop);
  // Eleven bytes: the opening quote, eight bytes of the value, the closing quote and the comma.
  EXPECT_EQ(by_default.substr(0, 11), "\"\xD4\xCF\xC0\xDE \xC0\xDB\xB3\",");
  const std::string last_line =
      Sjis("\"\",\"佐藤一郎\",\"\",\"\",\"12345\",\"\",\"\",\"\",\"\",\"佐藤工業\",\"\",\"\",\"\",\"\",\"\","
           "\"20231231\"\r\n");
  // Empty values are quoted too, and the last record ends with CR LF. If the output were shorter
  // than last_line, the unsigned difference would wrap and substr would throw.
  EXPECT_EQ(by_default.substr(by_default.size() - last_line.size()), last_line);
}

// The cards of `bytes` as Mirn's own reader reads them: rows of UTF-8 values.
std::vector<std::vector<std::string>> ReadBack(const std::string& bytes) {
  TableBuilder table(true);
  ReadVcards(bytes, table);
  const TableText text = std::move(table).Finish();
  // A view into text.bytes, so text has to outlive the loop. Each line must end with '\n', because
  // the next begin is taken from the place where it was found. Row 0 of the result is the heading
  // line.
  const std::string_view lines(text.bytes.data(), text.bytes.size());
  std::vector<std::vector<std::string>> rows;
  for (std::size_t begin = 0; begin < lines.size();) {
    const std::size_t end = lines.find('\n', begin);
    std::vector<std::string> row;
    for (const std::string& field : LineValues(lines.substr(begin, end - begin), ',')) {
      row.push_back(Utf8FromCp932(field));
    }
    rows.push_back(row);
    begin = end + 1;
  }
  return rows;
}

TEST(DestKinds, MirnReadsItsOwnCardsBackIntoTheSameValues) {
  // The second record leaves fields empty and puts ";" and "," inside values. Both characters
  // separate parts of a vCard value, so they come back intact only if the writer escapes them and
  // the reader undoes it. Its name is divided by a full-width space, which must split it as the
  // half-width one does in the first record.
  const std::string source = Sjis(
      "ﾔﾏﾀﾞ ﾀﾛｳ,山田 太郎,154-0001,東京都世田谷区桜町2-3-4,コーポ 101号,03-1234-5678,"
      "03-1234-5679,山田商事株式会社,営業部,課長,一行目,花子\r\n"
      ",鈴木　花子,5300001,大阪府大阪市北区梅田1-1,\"ビル;5F, 南\",,,,,,引用 a;b,\r\n");
  const VectorTextList items = NamedItems({"ﾌﾘｶﾞﾅ", "氏名", "〒", "住所１", "住所２", "Tel.",
                                           "Fax.", "会社名", "部署名", "役職名", "備考１",
                                           "連名1"});
  // The card reader's columns by their headings, whatever it adds after them.
  const std::vector<std::pair<std::string, std::string>> first = {
      {"姓", "山田"}, {"名", "太郎"}, {"姓フリガナ", "ﾔﾏﾀﾞ"}, {"名フリガナ", "ﾀﾛｳ"},
      {"表示名", "山田 太郎"}, {"郵便番号", "154-0001"}, {"番地", "東京都世田谷区桜町2-3-4"},
      {"建物", "コーポ 101号"}, {"自宅電話", "03-1234-5678"}, {"FAX", "03-1234-5679"},
      {"会社", "山田商事株式会社"}, {"部署", "営業部"}, {"役職", "課長"}};
  // The two empty expectations check that a field left out of the card does not pick up the value
  // of the card before.
  const std::vector<std::pair<std::string, std::string>> second = {
      {"姓", "鈴木"}, {"名", "花子"}, {"表示名", "鈴木　花子"}, {"郵便番号", "5300001"},
      {"番地", "大阪府大阪市北区梅田1-1"}, {"建物", "ビル;5F, 南"}, {"メモ", "引用 a;b"},
      {"自宅電話", ""}, {"会社", ""}};
  for (const DestKind kind : {DestKind::kVcard30, DestKind::kVcard21}) {
    SCOPED_TRACE(std::string(DestKindWord(kind)));
    RecordingDesktop desktop;
    const auto rows = ReadBack(Written(source, kind, items, desktop));
    // The headings and two cards. The lambda below indexes rows[0] and rows[r], so the test must
    // stop here if a row is missing.
    ASSERT_EQ(rows.size(), 3u);
    // Looks the column up by heading, so columns may move without breaking the test. A row that
    // ends early gives an empty value, but an unknown heading is a failure, so an expected ""
    // cannot pass merely because the column is gone.
    const auto value = [&rows](std::size_t r, const std::string& heading) {
      for (std::size_t c = 0; c < rows[0].size(); ++c) {
        if (rows[0][c] == heading) return c < rows[r].size() ? rows[r][c] : std::string();
      }
      ADD_FAILURE() << "no column " << heading;
      return std::string();
    };
    for (const auto& [heading, expected] : first) EXPECT_EQ(value(1, heading), expected) << heading;
    for (const auto& [heading, expected] : second) EXPECT_EQ(value(2, heading), expected) << heading;
    // The note keeps both lines, as the reader makes a cell of them.
    EXPECT_NE(value(1, "メモ").find("一行目"), std::string::npos);
    // The joint name is looked for inside the note, labelled with its item name. Using find leaves
    // open how the reader joins the two lines in one cell.
    EXPECT_NE(value(1, "メモ").find("連名1: 花子"), std::string::npos);
  }
  // A double-byte character whose second byte is "\\" comes back whole.
  RecordingDesktop desktop;
  // In CP932 ソ is 0x83 0x5C, and 0x5C alone is the backslash that vCard uses for escapes. Escaping
  // byte by byte would split such characters; the value also holds a real backslash and a ";" that
  // do need it.
  const auto rows = ReadBack(Written(Sjis("ソ表 能,ソ表;x\\y\r\n"), DestKind::kVcard30,
                                     NamedItems({"氏名", "役職名"}), desktop));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0], "ソ表");
  EXPECT_EQ(rows[1][1], "能");
  EXPECT_EQ(rows[1][18], "ソ表;x\\y");  // 役職
}

TEST(DestKinds, TheCsvHasItsMarkAndHeadingAlsoWithoutRecords) {
  RecordingDesktop desktop;
  const VectorTextList items = NamedItems({"氏名", "メモ"});
  EXPECT_EQ(Written("", DestKind::kCsvUtf8, items, desktop),
            "\xEF\xBB\xBF\"氏名\",\"メモ\"\r\n");
  // Under the default source rules only the outer quotes are removed, so the value is a""b with
  // two quotes. Each is doubled on writing, which gives four. The third column belongs to no item
  // and is not written.
  EXPECT_EQ(Written(Sjis("山田,\"a\"\"b\",x\r\n"), DestKind::kCsvUtf8, items, desktop),
            "\xEF\xBB\xBF\"氏名\",\"メモ\"\r\n\"山田\",\"a\"\"\"\"b\"\r\n");
  // A card file has no heading, so without records it is empty.
  EXPECT_EQ(Written("", DestKind::kVcard30, items, desktop), "");
}

TEST(DestKinds, ShortRecordsAreReportedAsForTheDesignsLayout) {
  RecordingDesktop desktop;
  const std::string written =
      Written("a,b\r\nc\r\n", DestKind::kCsvUtf8, NamedItems({"x", "y", "z"}), desktop);
  // A short record is still written, with "" for what it lacks. In "a,b" column 3 is just past the
  // last field and does not count as missing, so only "c" gives rise to the message, which names
  // columns 2 and 3.
  EXPECT_EQ(written, "\xEF\xBB\xBF\"x\",\"y\",\"z\"\r\n\"a\",\"b\",\"\"\r\n\"c\",\"\",\"\"\r\n");
  ASSERT_EQ(desktop.MessageTexts().size(), 1u);
  EXPECT_EQ(desktop.MessageTexts()[0], MissingColumnsMessage(1, {2, 3}));
}

TEST(DestKinds, EveryFailedStepLeavesTheOldDestination) {
  std::string source;
  // Each record is 27 bytes in Shift-JIS, so the source comes to 540,000 bytes.
  for (int i = 0; i < 20000; ++i) source += Sjis("山田 太郎,154-0001,東京都\r\n");
  const VectorTextList items = NamedItems({"氏名", "〒", "住所１"});
  for (const DestKind kind : {DestKind::kVcard30, DestKind::kVcard21, DestKind::kCsvUtf8}) {
    SCOPED_TRACE(std::string(DestKindWord(kind)));
    ScratchDir dir;
    const std::string old_bytes = "\"old\"\r\n";
    const std::string dest = dir.Write("dest.vcf", old_bytes);
    SharedData data;
    data.SrcLines = SourceLines::FromBytes(source);
    data.DstKind = kind;
    RecordingDesktop counting_desktop;
    FaultyFileStore counting(SystemFileStore());
    // A first run without a failure records the calls the writer makes to the file store; the loop
    // then repeats the write, failing a different call each time.
    WriteDestFile(data, items, dest, counting_desktop, {}, counting);
    // Shows that the undisturbed run does replace the file. Otherwise finding the old bytes after
    // a failure would prove nothing.
    ASSERT_NE(ReadBytes(dest), old_bytes);
    for (std::size_t fail_at = 1; fail_at < counting.calls.size(); ++fail_at) {
      // fail_at counts from 1, so the call that is to fail stands at fail_at - 1. Clean-up calls
      // are passed over.
      if (IsCleanUpCall(counting.calls[fail_at - 1])) continue;
      // Put back in every round, because a round whose write succeeded in spite of the failed call
      // has replaced the file.
      dir.Write("dest.vcf", old_bytes);
      RecordingDesktop desktop;
      FaultyFileStore failing(SystemFileStore());
      failing.fail_at = fail_at;
      const WriteReport report = WriteDestFile(data, items, dest, desktop, {}, failing);
      if (report.file_error.ok()) continue;  // a size hint only
      SCOPED_TRACE("failing " + counting.calls[fail_at - 1]);
      // Both must hold after a reported error: the destination has its old bytes, and the user is
      // told exactly once.
      EXPECT_TRUE(ReadBytes(dest) == old_bytes);
      EXPECT_EQ(desktop.MessageTexts().size(), 1u);
    }
  }
}

// Uses the enum value as the index into kind_limits. The result refers into check, so check must
// outlive it.
const RecordPlaces& Limit(const SourceCheck& check, LayoutLimit limit) {
  return check.kind_limits[static_cast<std::size_t>(limit)];
}

TEST(DestKinds, TheCheckAndTheWriterSayWhatAKindCannotHold) {
  SharedData data;
  // Record 1 suits a card. Record 2 has no space in the name, but its full-width postal code with
  // the mark still counts as seven digits. Record 3 fails on both, with four digits. Record 4 is
  // empty and counts for nothing. Record 5 has an unsplit name and bytes that are no character,
  // which also fail as a postal code. That makes 3 names, 2 postal codes and 1 undefined value.
  data.SrcLines = SourceLines::FromBytes(
      Sjis("山田 太郎,154-0001\r\n山田太郎,〒１５４－０００１\r\n鈴木花子,1234\r\n,\r\n") +
      "\x82\xA0,\x85\x40\r\n");  // 0x85 0x40: no character of CP932
  const VectorTextList items = NamedItems({"氏名", "〒"});
  const ColumnPlan plan = PlanFromItems(items);
  SourceCheck card;
  CheckKindValues(data, plan, DestKind::kVcard30, card);
  EXPECT_EQ(Limit(card, LayoutLimit::kNameUnsplit).count, 3u);  // あ too; an empty 氏名 is none
  EXPECT_EQ(Limit(card, LayoutLimit::kNameUnsplit).first[0], (RecordPlace{2, 1}));
  EXPECT_EQ(Limit(card, LayoutLimit::kPostalNotSeven).count, 2u);
  EXPECT_EQ(Limit(card, LayoutLimit::kPostalNotSeven).first[0], (RecordPlace{3, 2}));
  EXPECT_EQ(Limit(card, LayoutLimit::kUndefinedBytes).count, 1u);
  EXPECT_EQ(Limit(card, LayoutLimit::kUndefinedBytes).first[0], (RecordPlace{5, 2}));
  EXPECT_FALSE(card.KindValuesClean());
  EXPECT_FALSE(card.Clean());

  SourceCheck card21;  // Shift-JIS as its bytes stand: a reader may pair them anew
  CheckKindValues(data, plan, DestKind::kVcard21, card21);
  EXPECT_EQ(Limit(card21, LayoutLimit::kUndefinedBytes).count, 1u);
  EXPECT_EQ(Limit(card21, LayoutLimit::kNameUnsplit).count, 3u);
  SourceCheck csv;
  CheckKindValues(data, plan, DestKind::kCsvUtf8, csv);
  // The CSV keeps name and postal code as plain text, so neither limit applies. Undefined bytes
  // still count, since they have no character to write as UTF-8.
  EXPECT_EQ(Limit(csv, LayoutLimit::kNameUnsplit).count, 0u);
  EXPECT_EQ(Limit(csv, LayoutLimit::kPostalNotSeven).count, 0u);
  EXPECT_EQ(Limit(csv, LayoutLimit::kUndefinedBytes).count, 1u);
  SourceCheck mrs;
  CheckKindValues(data, plan, DestKind::kMrs, mrs);
  // The default layout sets none of these limits, so the same records give no finding.
  EXPECT_TRUE(mrs.KindValuesClean());

  const std::vector<std::string> lines = CheckReportLines(card, false);
  EXPECT_EQ(lines[0], "姓と名の間に空白がない氏名 (vCard の N は姓だけになります): 3");
  EXPECT_EQ(lines[1], "  2 件目 1 番目の項目");

  // The writer counts the same, and writes the values as they stand.
  ScratchDir dir;
  data.DstKind = DestKind::kVcard30;
  RecordingDesktop desktop;
  const WriteReport report = WriteDestFile(data, items, (dir.path() / "d.vcf").string(), desktop);
  // Values that a kind cannot hold are no error: the write succeeds without a message, and the
  // findings are only in the report.
  EXPECT_TRUE(report.ok());
  EXPECT_TRUE(desktop.MessageTexts().empty());
  // The report keeps one first place per limit, while the check keeps a list, so the list's first
  // entry is compared. first[0] needs a non-empty list: the records above must therefore go
  // against every limit, and a new LayoutLimit needs a record of its own there.
  for (std::size_t limit = 0; limit < kLayoutLimitCount; ++limit) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(report.kind_limits[limit].count, card.kind_limits[limit].count);
    EXPECT_EQ(report.kind_limits[limit].first.record, card.kind_limits[limit].first[0].record);
    EXPECT_EQ(report.kind_limits[limit].first.column, card.kind_limits[limit].first[0].column);
  }
  // Without a space the whole name goes into the first of the five parts of N, and the others stay
  // empty.
  EXPECT_NE(ReadBytes((dir.path() / "d.vcf").string()).find("N:山田太郎;;;;\r\n"), std::string::npos);
}

TEST(DestKinds, ThePreviewShowsTheLineOrTheCard) {
  const ColumnPlan plan = PlanFromItems(NamedItems({"氏名", "備考１", "x"}));
  const std::string record = Sjis("山田 太郎,\"say\"\"\"");
  // Under the kSheet rules the doubled quote in the source becomes a single one, so the value is
  // say" and the CSV doubles it again.
  const PreviewLine csv = BuildKindPreview(record, ',', plan, SourceRules::kSheet, DestKind::kCsvUtf8);
  EXPECT_EQ(Utf8FromCp932(csv.line), "\"山田 太郎\",\"say\"\"\",\"\"");
  ASSERT_EQ(csv.values.size(), 3u);
  // The record has two fields, so column 3 is the one just past them: empty, not missing.
  EXPECT_FALSE(csv.values[2].missing);
  // begin and length count bytes of the CP932 line, not of its UTF-8 form. The span leaves out the
  // enclosing quotes but includes both halves of a doubled one.
  EXPECT_EQ(csv.line.substr(csv.values[1].begin, csv.values[1].length), "say\"\"");
  const PreviewLine card = BuildKindPreview(record, ',', PlanFromItems(NamedItems({"氏名", "備考１", "x", "y"})),
                                            SourceRules::kSheet, DestKind::kVcard30);
  EXPECT_EQ(Utf8FromCp932(card.line),
            "BEGIN:VCARD ¶ VERSION:3.0 ¶ FN:山田 太郎 ¶ N:山田;太郎;;; ¶ NOTE:say\" ¶ END:VCARD");
  ASSERT_EQ(card.values.size(), 4u);
  // Values in a card preview have no span in the line, so a caller must test begin against
  // kNoPlace before using it.
  EXPECT_EQ(card.values[0].begin, kNoPlace);
  // Column 4 lies beyond the column just past the two fields, so it is missing and the note names
  // it. The card itself has no line for either empty item.
  EXPECT_TRUE(card.values[3].missing);
  EXPECT_EQ(PreviewNote(card), "このレコードには 4 列目がありません（空の値になります）");
}

}  // namespace
}  // namespace mirn
