/*
 * Runs contact cards through ReadVcards into a TableBuilder and compares the finished table, one
 * row per card under a heading row, with the expected values. Cards turns the CP932 result back
 * into UTF-8 rows, so expectations can be written as they read. Fixture files supply whole
 * exports, while short literal cards test single points such as photos and UTF-16 input. The last
 * test takes the full path through ReadSourceFile, where the separator follows the conversion
 * mode.
 */
#include "core/sheets/vcard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/cp932.h"
#include "core/steps/read_source_file.h"
#include "core/convert/shared_data.h"
#include "core/read/source_kind.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/split_values.h"

namespace mirn {
namespace {

using testing::LineValues;
using Row = std::vector<std::string>;

// Binary mode keeps line ends and Shift_JIS bytes as stored. A file that cannot be opened gives an
// empty string and no error of its own, so look at the path first when a row count is wrong.
std::string Fixture(const char* name) {
  std::ifstream in(std::string(MIRN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The cards of `bytes` as rows of UTF-8 values (row 0: the headings).
std::vector<Row> Cards(const std::string& bytes) {
  // Comma mode here has to agree with the ',' the lines are split at below.
  TableBuilder table(true);
  ReadVcards(bytes, table);
  // Finish uses up the builder, and the view below points into table_text, which must outlive the
  // loop.
  const TableText table_text = std::move(table).Finish();
  const std::string_view text(table_text.bytes.data(), table_text.bytes.size());
  std::vector<Row> rows;
  std::size_t begin = 0;
  while (begin < text.size()) {
    // Relies on every record, the last one too, ending in a line feed: begin then lands on
    // text.size() and the loop stops.
    const std::size_t end = text.find('\n', begin);
    Row row;
    for (const std::string& field : LineValues(text.substr(begin, end - begin), ',')) {
      row.push_back(Utf8FromCp932(field));
    }
    rows.push_back(row);
    begin = end + 1;
  }
  return rows;
}

//                 姓 名 姓フリガナ 名フリガナ 表示名 郵便番号 都道府県 市区町村 番地 建物 国
//                 自宅電話 携帯電話 勤務先電話 FAX メール 会社 部署 役職 誕生日 メモ
TEST(Vcard, APhoneExportOfVersion3) {
  const std::vector<Row> rows = Cards(Fixture("contacts_v30.vcf"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], Row(kCardHeadings.begin(), kCardHeadings.end()));
  EXPECT_EQ(rows[1], (Row{"山田", "太郎", "やまだ", "たろう", "山田 太郎", "154-0001", "東京都",
                          "世田谷区", "桜町2-3-4, 奥", "コーポ山田 101", "日本", "03-9876-5432",
                          "090-1234-5678", "03-1234-5678", "03-1234-5679", "taro@example.jp",
                          "山田商事株式会社", "営業部 第一課", "課長", "1980/01/05",
                          "1行目 2行目, カンマ; セミコロン"}));
  // Without a type a number is the home one; the address is the first one.
  EXPECT_EQ(rows[2], (Row{"Smith", "John", "", "", "John Smith", "62701", "IL", "Springfield",
                          "1 Main St", "", "USA", "+1 555 0100", "", "", "", "", "", "", "", "",
                          "This note is folded over two lines by the exporter."}));
}

TEST(Vcard, AnOlderJapanesePhoneInShiftJisAndQuotedPrintable) {
  const std::vector<Row> rows = Cards(Fixture("contacts_v21_sjis.vcf"));
  ASSERT_EQ(rows.size(), 2u);
  // The readings are expected in half-width katakana here, unlike the hiragana of the other two
  // fixtures.
  EXPECT_EQ(rows[1], (Row{"鈴木", "花子", "ｽｽﾞｷ", "ﾊﾅｺ", "", "220-0001", "神奈川県", "横浜市",
                          "中央1-2-3", "", "", "0311112222", "09011112222", "", "0311113333",
                          "hanako@example.ne.jp", "", "", "", "1985/03/15", "メモ=UTF-8"}));
}

TEST(Vcard, Version4WithSortStringsAndTelephoneUris) {
  const std::vector<Row> rows = Cards(Fixture("contacts_v40.vcf"));
  ASSERT_EQ(rows.size(), 2u);
  // The birthday has no year, so month and day stand alone.
  EXPECT_EQ(rows[1], (Row{"佐藤", "次郎", "さとう", "じろう", "佐藤次郎", "530-0001", "大阪府",
                          "大阪市北区", "梅田1-1", "", "日本", "", "+81-80-2222-3333",
                          "+81-6-1111-2222", "", "jiro@example.com", "", "", "", "07/04", ""}));
}

TEST(Vcard, PhotosAreSkippedAndOtherPropertiesStayApart) {
  // A photo of 2.1 without folding ends at an empty line; a property after
  // it, and SORT-STRING as the family reading, still count.
  const std::string card =
      "BEGIN:VCARD\nVERSION:2.1\nN:A;B\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\n /9j/4AAQ\n AAAA\n\n"
      "SORT-STRING:えー\nTEL;WORK;FAX:1\nTEL;VOICE:2\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nFN:second\nEND:VCARD\n";
  const std::vector<Row> rows = Cards(card);
  // The heading and two cards: the second one is found only if the photo did not swallow the end
  // of the first.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "A");
  EXPECT_EQ(rows[1][2], "えー");
  // VOICE names no place, so the number goes to the home column. The other number is both WORK and
  // FAX, and there FAX decides.
  EXPECT_EQ(rows[1][11], "2");   // 自宅電話
  EXPECT_EQ(rows[1][14], "1");   // FAX
  EXPECT_EQ(rows[1][13], "");    // a work fax is no work telephone
  EXPECT_EQ(rows[2][4], "second");
  // Columns without a property are present and empty, so the fixed column numbers above fit any
  // card.
  for (const Row& row : rows) EXPECT_EQ(row.size(), kCardHeadings.size());
}

TEST(Vcard, Utf16FilesAsAMailProgramWritesThem) {
  const std::string utf8 = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:𠮷田;花子\r\nEND:VCARD\r\n";
  for (const bool little_endian : {true, false}) {
    SCOPED_TRACE(little_endian);
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (std::size_t i = 0; i < utf8.size();) {
      // The literal is well-formed, so the result can be dereferenced unchecked. DecodeUtf8 moves
      // i on, which is why the loop has no step.
      char32_t c = *DecodeUtf8(utf8, &i);
      std::vector<char16_t> units;
      if (c >= 0x10000) {
        c -= 0x10000;
        // For 𠮷, U+20BB7, c is now 0x10BB7: the upper bits 0x42 give D842 and the lower ten,
        // 0x3B7, give DFB7.
        units = {static_cast<char16_t>(0xD800 + (c >> 10)),
                 static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
      } else {
        units = {static_cast<char16_t>(c)};
      }
      for (const char16_t u : units) {
        const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
        bytes += little_endian ? std::string{low, high} : std::string{high, low};
      }
    }
    EXPECT_EQ(SourceKindOf(bytes), SourceKind::kVcard);
    const std::vector<Row> rows = Cards(bytes);
    ASSERT_EQ(rows.size(), 2u);
    // CP932 has no 𠮷; one mark stands for the whole surrogate pair, not one for each unit.
    EXPECT_EQ(rows[1][0], "〓田");
    EXPECT_EQ(rows[1][1], "花子");
  }
}

TEST(ReadSourceFile, ContactCardsAlwaysHaveTheirHeadings) {
  testing::MemoryFileStore files;
  files.files["/c.vcf"] = Fixture("contacts_v40.vcf");
  for (const ConvMode mode : {kCommaMode, kTabMode}) {
    SharedData data;
    data.ConvMode = mode;
    testing::RecordingDesktop desktop;
    ASSERT_TRUE(ReadSourceFile(data, "/c.vcf", desktop, files));
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(data.SrcReading.kind, SourceKind::kVcard);
    EXPECT_TRUE(data.SrcReading.has_heading);
    // The heading is not counted as a record, and records are numbered from 1, so the only card is
    // SrcLines[1].
    ASSERT_EQ(data.SrcLineCount(), 1u);
    const std::vector<std::string> fields =
        LineValues(data.SrcLines[1], Separator(mode));
    ASSERT_EQ(fields.size(), kCardHeadings.size());
    EXPECT_EQ(Utf8FromCp932(fields[0]), "佐藤");
    // heading_line is split at commas in both modes, unlike the records. Index 20 is the last of
    // the 21 headings.
    EXPECT_EQ(Utf8FromCp932(LineValues(data.SrcReading.heading_line, ',')[20]), "メモ");
  }
}

}  // namespace
}  // namespace mirn
