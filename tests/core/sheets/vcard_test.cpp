/*
 * Feeds vCard text to ReadVcards and checks the table that comes out: values by column, headings,
 * notes on what could not be kept, and the encoding named for the file. The text comes from
 * fixture files or is built in the test, often through Card21. Read does the shared work: it runs
 * the reader into a TableBuilder, checks the CP932 records as bytes, then splits them into rows
 * and turns the fields back into UTF-8. Row 0 holds the headings, so the first card is row 1, and
 * ColumnOf finds a column by its heading. The last test goes through ReadSourceFile instead.
 */
#include "core/sheets/vcard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/cp932.h"
#include "core/commands/read_source_file.h"
#include "core/convert/shared_data.h"
#include "core/read/source_kind.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/split_values.h"

namespace mirn {
namespace {

using testing::LineValues;
using Row = std::vector<std::string>;

// Binary mode keeps the CRLFs and Shift_JIS bytes as they stand in the file. A file that cannot be
// opened gives an empty string here and no error, so the failure shows only in the caller's own
// checks.
std::string Fixture(const char* name) {
  std::ifstream in(std::string(MIRN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What the reader made of cards: rows of UTF-8 values (row 0: the
// headings), and what it says it could not keep.
struct Reading {
  std::vector<Row> rows;
  std::vector<std::string> left_out;
  std::size_t left_out_count = 0;
  std::size_t unmapped_count = 0;
};

// Builds in comma mode, which is why the lines below are split at a comma. The EXPECTs in here run
// for each text a test reads, so a stray NUL or a broken character fails the test even where it
// compares other columns.
Reading Read(const std::string& bytes) {
  TableBuilder table(true);
  ReadVcards(bytes, table);
  // Finish is called on the moved builder and uses it up. The text view below points into
  // table_text, which therefore has to stay alive until the rows are copied out.
  const TableText table_text = std::move(table).Finish();
  const std::string_view text(table_text.bytes.data(), table_text.bytes.size());
  // Whatever the cards hold, the records are CP932 without a NUL.
  EXPECT_EQ(text.find('\0'), std::string_view::npos);
  // The step is the length DecodeCp932 reports, so a two-byte character is checked as one.
  // Stepping byte by byte would take the trail byte 5C of 表 (95 5C) for a character of its own.
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    EXPECT_TRUE(DecodeCp932(text.substr(i), &length)) << "at byte " << i;
  }
  Reading reading;
  std::size_t begin = 0;
  while (begin < text.size()) {
    // Counts on every record, the last one too, ending in a newline, and on no newline inside a
    // value.
    const std::size_t end = text.find('\n', begin);
    Row row;
    for (const std::string& field : LineValues(text.substr(begin, end - begin), ',')) {
      row.push_back(Utf8FromCp932(field));
    }
    reading.rows.push_back(row);
    begin = end + 1;
  }
  reading.left_out = JapaneseTexts(table_text.left_out);
  reading.left_out_count = table_text.left_out_count;
  reading.unmapped_count = table_text.unmapped_count;
  return reading;
}

// The cards of `bytes` as rows of UTF-8 values (row 0: the headings).
std::vector<Row> Cards(const std::string& bytes) { return Read(bytes).rows; }

//                 姓 名 姓フリガナ 名フリガナ 表示名 郵便番号 都道府県 市区町村 番地 建物 国
//                 自宅電話 携帯電話 勤務先電話 FAX メール 会社 部署 役職 誕生日 メモ
//                 自宅電話2 携帯電話2 勤務電話2 FAX2 メール2 ほかの住所
TEST(Vcard, APhoneExportOfVersion3) {
  const std::vector<Row> rows = Cards(Fixture("contacts_v30.vcf"));
  ASSERT_EQ(rows.size(), 3u);
  // The whole heading row is compared, so a heading that is missing, added or out of order fails
  // here before any value is looked at.
  EXPECT_EQ(rows[0], Row(kCardHeadings.begin(), kCardHeadings.end()));
  // The home address stands in the address columns, the work one in
  // ほかの住所; the second e-mail address in メール2.
  EXPECT_EQ(rows[1], (Row{"山田", "太郎", "やまだ", "たろう", "山田 太郎", "154-0001", "東京都",
                          "世田谷区", "桜町2-3-4, 奥", "コーポ山田 101", "日本", "03-9876-5432",
                          "090-1234-5678", "03-1234-5678", "03-1234-5679", "taro@example.jp",
                          "山田商事株式会社", "営業部 第一課", "課長", "1980/01/05",
                          "1行目 2行目, カンマ; セミコロン", "", "", "", "",
                          "taro.home@example.jp", "100-0005 東京都 千代田区 丸の内1-1-1 日本"}));
  // Without a type a number is the home one; the address is the first one.
  EXPECT_EQ(rows[2], (Row{"Smith", "John", "", "", "John Smith", "62701", "IL", "Springfield",
                          "1 Main St", "", "USA", "+1 555 0100", "", "", "", "", "", "", "", "",
                          "This note is folded over two lines by the exporter.", "", "", "", "",
                          "", ""}));
}

TEST(Vcard, AnOlderJapanesePhoneInShiftJisAndQuotedPrintable) {
  const std::vector<Row> rows = Cards(Fixture("contacts_v21_sjis.vcf"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (Row{"鈴木", "花子", "ｽｽﾞｷ", "ﾊﾅｺ", "", "220-0001", "神奈川県", "横浜市",
                          "中央1-2-3", "", "", "0311112222", "09011112222", "", "0311113333",
                          "hanako@example.ne.jp", "", "", "", "1985/03/15", "メモ=UTF-8", "", "",
                          "", "", "", ""}));
}

TEST(Vcard, Version4WithSortStringsAndTelephoneUris) {
  const std::vector<Row> rows = Cards(Fixture("contacts_v40.vcf"));
  ASSERT_EQ(rows.size(), 2u);
  // The telephone numbers are expected without any URI scheme before them, and the birthday as
  // month and day only, 07/04, where a full date reads like 1980/01/05.
  EXPECT_EQ(rows[1], (Row{"佐藤", "次郎", "さとう", "じろう", "佐藤次郎", "530-0001", "大阪府",
                          "大阪市北区", "梅田1-1", "", "日本", "", "+81-80-2222-3333",
                          "+81-6-1111-2222", "", "jiro@example.com", "", "", "", "07/04", "",
                          "", "", "", "", "", ""}));
}

TEST(Vcard, PhotosAreSkippedAndOtherPropertiesStayApart) {
  // A photo of 2.1 without folding ends at an empty line; a property after
  // it, and SORT-STRING as the family reading, still count.
  const std::string card =
      "BEGIN:VCARD\nVERSION:2.1\nN:A;B\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\n /9j/4AAQ\n AAAA\n\n"
      "LOGO;ENCODING=BASE64:/9j/\nAAAA==\n\n"
      "SORT-STRING:えー\nTEL;WORK;FAX:1\nTEL;VOICE:2\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nFN:second\nEND:VCARD\n";
  const std::vector<Row> rows = Cards(card);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "A");
  EXPECT_EQ(rows[1][2], "えー");
  EXPECT_EQ(rows[1][11], "2");   // 自宅電話
  EXPECT_EQ(rows[1][14], "1");   // FAX
  EXPECT_EQ(rows[1][13], "");    // a work fax is no work telephone
  EXPECT_EQ(rows[2][4], "second");
  // Every row has as many fields as there are headings, empty ones included. Columns are picked by
  // index throughout these tests, and a short row would be read past its end.
  for (const Row& row : rows) EXPECT_EQ(row.size(), kCardHeadings.size());
  // A logo's lines that are not folded are its own too: nothing is left out.
  EXPECT_EQ(Read(card).left_out, std::vector<std::string>{});
}

TEST(Vcard, Utf16FilesAsAMailProgramWritesThem) {
  // 𠮷 is U+20BB7, outside the 16-bit range, so it takes two UTF-16 units, and CP932 has no code
  // for it.
  const std::string utf8 = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:𠮷田;花子\r\nEND:VCARD\r\n";
  for (const bool little_endian : {true, false}) {
    SCOPED_TRACE(little_endian);
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (std::size_t i = 0; i < utf8.size();) {
      // DecodeUtf8 moves i past the character it read, which is why the loop has no step of its
      // own. The result is dereferenced unchecked because the literal above is valid UTF-8.
      char32_t c = *DecodeUtf8(utf8, &i);
      std::vector<char16_t> units;
      if (c >= 0x10000) {
        // Splits the character into a surrogate pair. For U+20BB7 the rest is 0x10BB7; its upper
        // bits give 0xD800 + 0x42 = 0xD842 and its lower ten bits 0xDC00 + 0x3B7 = 0xDFB7.
        c -= 0x10000;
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
    // One 〓 for the one character: a reader that mapped the two surrogates one by one would give
    // two.
    EXPECT_EQ(rows[1][0], "〓田");
    EXPECT_EQ(rows[1][1], "花子");
  }
}

// The column headed `heading`.
std::size_t ColumnOf(std::string_view heading) {
  // Compares contents and not pointers, since heading is a string_view.
  for (std::size_t c = 0; c < kCardHeadings.size(); ++c) {
    if (kCardHeadings[c] == heading) return c;
  }
  // ADD_FAILURE does not end the test. Column 0 is returned so that the caller's index stays
  // within the row, while the test is already marked as failed.
  ADD_FAILURE() << "no column " << heading;
  return 0;
}

// One card of version 2.1 around `properties` (lines 3 on).
std::string Card21(const std::string& properties) {
  return "BEGIN:VCARD\r\nVERSION:2.1\r\n" + properties + "END:VCARD\r\n";
}

TEST(Vcard, EscapesAreUndoneOnCharactersAfterDecoding) {
  // The second byte of 表 能 ソ 十 申 予 構 is a backslash, and ISO-2022-JP
  // writes its characters in ASCII bytes (移 is "0\", 山 ";3").
  struct Case {
    const char* name;
    std::string properties;
    const char* family;
    const char* given;
    const char* note;
  };
  const Case cases[] = {
      {"CHARSET=SHIFT_JIS", "N;CHARSET=SHIFT_JIS:\x95\x5C;\x94\x5C\x93\x6F\r\n", "表", "能登", ""},
      {"a CP932 file without charsets",
       "N:\x83\x5C\x8F\x5C;\x90\x5C\x97\x5C\x8D\x5C\r\nNOTE:\x95\x5C\\;\x94\x5C\\\\\r\n", "ソ十",
       "申予構", "表;能\\"},
      {"quoted-printable Shift_JIS",
       "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=95=5C;=94=5C=93=6F\r\n", "表", "能登", ""},
      {"ISO-2022-JP", "N;CHARSET=ISO-2022-JP:\x1b$B0\\;3\x1b(B;\x1b$BB@O:\x1b(B\r\n", "移山",
       "太郎", ""},
      {"ISO-2022-JP in base64", "N;CHARSET=ISO-2022-JP;ENCODING=B:GyRCMFw7MxsoQjsbJEJCQE86GyhC\r\n",
       "移山", "太郎", ""},
      {"ISO-2022-JP in quoted-printable",
       "N;CHARSET=ISO-2022-JP;ENCODING=QUOTED-PRINTABLE:=1B$B0\\;3=1B(B;=1B$BB@O:=1B(B\r\n", "移山",
       "太郎", ""},
      {"ISO-2022-JP without a charset, half-width katakana",
       "N:\x1b$B;3ED\x1b(B;\x1b(I124\x1b(B\r\nNOTE:\x1b$B%=\x1b(B\\n\x1b$B%=\x1b(B\r\n", "山田",
       "ｱｲｴ", "ソ ソ"},
      {"UTF-8", "N:山田\\;;太郎\r\nNOTE:表\\,能\\\\\r\n", "山田;", "太郎", "表,能\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = Read(Card21(c.properties));
    ASSERT_EQ(reading.rows.size(), 2u);
    EXPECT_EQ(reading.rows[1][ColumnOf("姓")], c.family);
    EXPECT_EQ(reading.rows[1][ColumnOf("名")], c.given);
    EXPECT_EQ(reading.rows[1][ColumnOf("メモ")], c.note);
    // A right value is not enough: the reader must neither note a loss nor count an unmapped
    // character for text it could read in full.
    EXPECT_EQ(reading.left_out, std::vector<std::string>{});
    EXPECT_EQ(reading.unmapped_count, 0u);
  }
}

TEST(Vcard, DamagedCardsAreKeptAndSaidWhere) {
  struct Case {
    const char* name;
    std::string file;
    Row display_names;  // of the cards read, in order
    std::vector<std::string> left_out;
  };
  const std::string first = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\nEND:VCARD\r\n";
  const Case cases[] = {
      {"the last card without END", first + "BEGIN:VCARD\r\nFN:b\r\nTEL:1\r\n", {"a", "b"},
       {"連絡先 2 件目 (5 行目から): ファイルの終わりまでに END:VCARD がありません"}},
      {"a card without END before the next BEGIN",
       "BEGIN:VCARD\r\nFN:a\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n", {"a", "b"},
       {"連絡先 1 件目 (1 行目から): 3 行目の BEGIN:VCARD の前に END:VCARD がありません"}},
      {"a soft break on the card's last line",
       "BEGIN:VCARD\r\nFN:a\r\nNOTE;ENCODING=QUOTED-PRINTABLE:x=\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\nFN:b\nEND:VCARD\n",
       {"a", "b"},
       {"連絡先 1 件目 (3 行目): quoted-printable の値が行末の「=」で終わっています"}},
      {"a soft break before the next BEGIN",
       "BEGIN:VCARD\r\nFN:a\r\nNOTE;QUOTED-PRINTABLE:x=\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n",
       {"a", "b"},
       {"連絡先 1 件目 (3 行目): quoted-printable の値が行末の「=」で終わっています",
        "連絡先 1 件目 (1 行目から): 4 行目の BEGIN:VCARD の前に END:VCARD がありません"}},
      {"lines outside the cards",
       "N:x;y\r\n" + first + "TEL:2\r\n\r\nEND:VCARD\r\nPHOTO;ENCODING=b:AAAA\r\n AAAA\r\n\x1A",
       {"a"},
       {"1 行目: BEGIN:VCARD の外にある行を読みませんでした",
        "6 行目: BEGIN:VCARD の外にある行を読みませんでした",
        "9 行目: BEGIN:VCARD の外にある行を読みませんでした"}},
      {"files joined with their byte-order marks", "\xEF\xBB\xBF" + first + "\xEF\xBB\xBF" + first,
       {"a", "a"}, {}},
      {"nothing continues END", first + " x\r\n", {"a"},
       {"5 行目: BEGIN:VCARD の外にある行を読みませんでした"}},
      {"an agent's card inside a card is no card of its own",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:a\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:agent\r\nEND:VCARD\r\n"
       "TEL:1\r\nEND:VCARD\r\n",
       {"a"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = Read(c.file);
    // One more than the cards, for the heading row. It is an ASSERT because the loop below indexes
    // the rows by the expected names.
    ASSERT_EQ(reading.rows.size(), c.display_names.size() + 1);
    for (std::size_t r = 0; r < c.display_names.size(); ++r) {
      EXPECT_EQ(reading.rows[r + 1][ColumnOf("表示名")], c.display_names[r]);
      EXPECT_EQ(reading.rows[r + 1].size(), kCardHeadings.size());
    }
    EXPECT_EQ(reading.left_out, c.left_out);
    EXPECT_EQ(reading.left_out_count, c.left_out.size());
  }
  // The card that lost its END keeps what it holds, and the agent's card
  // does not take the place of its own.
  EXPECT_EQ(Read(cases[0].file).rows[2][ColumnOf("自宅電話")], "1");
  // The cases are picked by position, here the eighth and above the first. A case put in before
  // them moves these checks to another card.
  EXPECT_EQ(Read(cases[7].file).rows[1][ColumnOf("自宅電話")], "1");
}

TEST(Vcard, NoNulAndNoBrokenCharacterIsWritten) {
  using namespace std::string_literals;
  // The column comes last and has a default, so a case that looks at the memo can leave it out;
  // only the NUL in a parameter names another one.
  struct Case {
    const char* name;
    std::string properties;
    const char* value;  // of `column`
    std::vector<std::string> left_out;
    const char* column = "メモ";
  };
  // The s suffix keeps a literal whole past its NUL, where a plain const char* would end. The
  // break in "\xFD" "b" is needed because a hex escape takes every hex digit that follows. In the
  // UTF-16LE case the base64 is the bytes 42 30 43 00, that is U+3042 and U+0043, あC.
  const Case cases[] = {
      {"=00 in quoted-printable", "NOTE;ENCODING=QUOTED-PRINTABLE:a=00b\r\n", "ab",
       {"連絡先 1 件目 (3 行目): NUL 文字を除きました"}},
      {"a NUL in the file", "NOTE:a\0b\r\n"s, "ab",
       {"連絡先 1 件目 (3 行目): NUL 文字を除きました"}},
      {"CHARSET=UTF-16 with its byte-order mark",
       "NOTE;CHARSET=UTF-16;ENCODING=QUOTED-PRINTABLE:=FE=FF=00A=00B\r\n", "AB", {}},
      {"CHARSET=UTF-16 big-endian without a mark",
       "NOTE;CHARSET=UTF-16;ENCODING=QUOTED-PRINTABLE:=30=42=00C\r\n", "あC", {}},
      {"CHARSET=UTF-16LE", "NOTE;CHARSET=UTF-16LE;ENCODING=BASE64:QjBDAA==\r\n", "あC", {}},
      {"CHARSET=UTF-16 holding a NUL",
       "NOTE;CHARSET=UTF-16;ENCODING=QUOTED-PRINTABLE:=00A=00=00=00B\r\n", "AB",
       {"連絡先 1 件目 (3 行目): NUL 文字を除きました"}},
      {"bytes that are no Shift_JIS", "NOTE;CHARSET=SHIFT_JIS:a\x85\x40\xFD" "b\x81\r\n",
       "a〓〓b〓",
       {"連絡先 1 件目 (3 行目): シフトJIS (CP932) にないバイトを 〓 にしました"}},
      {"ISO-2022-JP of a character CP932 lacks and a cut one",
       "NOTE;CHARSET=ISO-2022-JP:\x1b$B\x29\x21\x24\x22\x24\x1b(Ba\x1b$(D\x30\x21\x1b(B\x80\r\n",
       "〓あ〓a〓〓", {"連絡先 1 件目 (3 行目): ISO-2022-JP として読めない文字を 〓 にしました"}},
      {"a NUL in a parameter", "N;SORT-AS=\"a\0b\":x;y\r\n"s, "ab",
       {"連絡先 1 件目 (3 行目): NUL 文字を除きました"}, "姓フリガナ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = Read(Card21(c.properties));
    ASSERT_EQ(reading.rows.size(), 2u);
    EXPECT_EQ(reading.rows[1][ColumnOf(c.column)], c.value);
    EXPECT_EQ(reading.left_out, c.left_out);
  }
}

TEST(Vcard, EveryPhoneMailAndAddressIsKept) {
  // The first of a kind in its column as before, the second in the column
  // after the design's, any more joined to it; repeated single values joined.
  const Reading reading = Read(Card21(
      "N:A;B\r\nN:A;C\r\nTEL;CELL:090-1\r\nTEL;CELL:090-2\r\nTEL;CELL;PREF:090-3\r\n"
      "TEL;HOME:03-1\r\nTEL:03-2\r\nTEL;PAGER:03-3\r\nTEL;WORK:06-1\r\nTEL;WORK:06-2\r\n"
      "TEL;FAX:03-9\r\nTEL;WORK;FAX:06-9\r\nEMAIL:a@x\r\nEMAIL;PREF:b@x\r\nEMAIL:c@x\r\n"
      "ADR;WORK:;;Main 1;Town;;100-0001;\r\nADR;HOME:;コーポ 1;本町 2;市;県;200-0002;日本\r\n"
      "ADR:PO 3;;;;;;USA\r\nNOTE:one\r\nNOTE:two\r\nNOTE:one\r\n"));
  ASSERT_EQ(reading.rows.size(), 2u);
  const Row& row = reading.rows[1];
  // PREF is followed for mail but not for telephones: b@x moves ahead of a@x, while 090-3 stays
  // behind 090-1. The HOME address takes the address columns though the WORK one comes first. The
  // second "one" among the notes is dropped, and so is the second family name A.
  const std::pair<const char*, const char*> expected[] = {
      {"姓", "A"},
      {"名", "B / C"},
      {"携帯電話", "090-1"},
      {"携帯電話2", "090-2 / 090-3"},
      {"自宅電話", "03-1"},
      {"自宅電話2", "03-2 / 03-3"},
      {"勤務先電話", "06-1"},
      {"勤務電話2", "06-2"},
      {"FAX", "03-9"},
      {"FAX2", "06-9"},
      {"メール", "b@x"},
      {"メール2", "a@x / c@x"},
      {"郵便番号", "200-0002"},
      {"建物", "コーポ 1"},
      {"ほかの住所", "100-0001 Town Main 1 / PO 3 USA"},
      {"メモ", "one / two"},
  };
  for (const auto& [heading, value] : expected) EXPECT_EQ(row[ColumnOf(heading)], value) << heading;
  EXPECT_EQ(reading.left_out, std::vector<std::string>{});
}

TEST(Vcard, ManyValuesOfAKindAreEachKeptOnce) {
  // Thirty mobiles, each given twice, and a preferred address among forty.
  std::string properties;
  std::string later_numbers;
  // The second round repeats every number of the first, so it may add nothing to either column.
  for (int round = 0; round < 2; ++round) {
    for (int n = 0; n < 30; ++n) properties += "TEL;CELL:" + std::to_string(n) + "\r\n";
  }
  // Number 0 has the first column to itself. The second column expects 1 to 29 in the order given,
  // "1 / 2 / 3" and so on.
  for (int n = 1; n < 30; ++n) later_numbers += (n > 1 ? " / " : "") + std::to_string(n);
  std::string later_addresses;
  for (int n = 0; n < 40; ++n) {
    const std::string address = "m" + std::to_string(n) + "@x";
    properties += (n == 25 ? "EMAIL;PREF:" : "EMAIL:") + address + "\r\n";
    if (n != 25) later_addresses += (later_addresses.empty() ? "" : " / ") + address;
  }
  // m3@x is given once more at the very end, after the preferred address has been moved, and still
  // must not appear twice.
  const Reading reading = Read(Card21(properties + "EMAIL:m3@x\r\n"));
  ASSERT_EQ(reading.rows.size(), 2u);
  EXPECT_EQ(reading.rows[1][ColumnOf("携帯電話")], "0");
  EXPECT_EQ(reading.rows[1][ColumnOf("携帯電話2")], later_numbers);
  EXPECT_EQ(reading.rows[1][ColumnOf("メール")], "m25@x");
  EXPECT_EQ(reading.rows[1][ColumnOf("メール2")], later_addresses);
}

TEST(Vcard, NewColumnsComeAfterTheOldOnes) {
  // Stored formats name the design's 21 columns by number.
  const char* const old_columns[] = {
      "姓",       "名",       "姓フリガナ", "名フリガナ", "表示名", "郵便番号", "都道府県",
      "市区町村", "番地",     "建物",       "国",         "自宅電話", "携帯電話", "勤務先電話",
      "FAX",      "メール",   "会社",       "部署",       "役職",     "誕生日",   "メモ"};
  ASSERT_GT(kCardHeadings.size(), std::size(old_columns));
  for (std::size_t c = 0; c < std::size(old_columns); ++c) {
    // STREQ compares the characters; EXPECT_EQ on two const char* would compare addresses.
    EXPECT_STREQ(kCardHeadings[c], old_columns[c]);
  }
  for (const char* heading : kCardHeadings) {
    // Each heading is an item name as it stands: at most 10 bytes of CP932.
    const std::optional<std::string> name = Cp932FromUtf8(heading);
    ASSERT_TRUE(name);
    // Ten bytes are five two-byte characters: ほかの住所 just fits, and 勤務電話2 takes 4 * 2 + 1 = 9,
    // where 勤務先電話2 would take 11.
    EXPECT_LE(name->size(), 10u) << heading;
  }
}

TEST(Vcard, TheEncodingIsNamedAsTheValuesWereWritten) {
  struct Case {
    const char* name;
    std::string file;
    SourceEncoding encoding;  // of the file's own bytes
    const char* encoding_name;
    const char* note;
    std::vector<std::string> left_out;
  };
  using namespace std::string_literals;
  // U+5C71 (山) is stored as 71 5C, so a backslash byte stands inside a UTF-16 character here too.
  // The s suffix keeps the NULs, and the break after FE stops the hex escape from taking in the B.
  const std::string utf16 = "\xFF\xFE" "B\0E\0G\0I\0N\0:\0V\0C\0A\0R\0D\0\n\0N\0:\0\x71\x5C\n\0"s;
  // The file's encoding and the named one can differ. Quoted-printable Shift_JIS is pure ASCII as
  // bytes, so the file counts as UTF-8 while the name says Shift_JIS. An unknown charset falls
  // back to the file's encoding: UTF-8 for X-NONE, but CP932 where the bytes 81 40 stand in the
  // file.
  const Case cases[] = {
      {"an older phone's", Fixture("contacts_v21_sjis.vcf"), SourceEncoding::kCp932,
       "シフトJIS (CP932)（一部 quoted-printable）、UTF-8（quoted-printable）", "メモ=UTF-8", {}},
      {"Shift_JIS in quoted-printable alone",
       Card21("NOTE;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=95=5C\r\n"), SourceEncoding::kUtf8,
       "シフトJIS (CP932)（quoted-printable）", "表", {}},
      {"a phone's of today", Fixture("contacts_v30.vcf"), SourceEncoding::kUtf8, "UTF-8",
       "1行目 2行目, カンマ; セミコロン", {}},
      {"ASCII alone", Card21("NOTE:a\r\n"), SourceEncoding::kUtf8, "UTF-8", "a", {}},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + Card21("NOTE:表\r\n"), SourceEncoding::kUtf8Bom,
       "UTF-8 (BOM 付き)", "表", {}},
      {"UTF-16", utf16, SourceEncoding::kUtf16Le, "UTF-16LE", "",
       {"連絡先 1 件目 (1 行目から): ファイルの終わりまでに END:VCARD がありません"}},
      {"ISO-2022-JP", Card21("NOTE:\x1b$BI=\x1b(B\r\n"), SourceEncoding::kUtf8, "ISO-2022-JP",
       "表", {}},
      {"a charset the C library reads",
       Card21("NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:1=B12\r\n"),
       SourceEncoding::kUtf8, "ISO-8859-1（quoted-printable）", "1±2", {}},
      {"a charset nobody knows", Card21("NOTE;CHARSET=X-NONE:a\r\n"), SourceEncoding::kUtf8,
       "UTF-8", "a",
       {"連絡先 1 件目 (3 行目): 文字コード「X-NONE」を知らないので、UTF-8 として読みました"}},
      {"a charset named in bytes no note can show", Card21("NOTE;CHARSET=\x81\x40:a\r\n"),
       SourceEncoding::kCp932, "シフトJIS (CP932)", "a",
       {"連絡先 1 件目 (3 行目): 文字コードを知らないので、シフトJIS (CP932) として読みました"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableBuilder table(true);
    // Called directly because Read drops the returned encoding. The file is then read a second
    // time below for the rows and notes.
    const CardsRead read = ReadVcards(c.file, table);
    EXPECT_EQ(read.encoding, c.encoding);
    EXPECT_EQ(read.encoding_name, c.encoding_name);
    const Reading reading = Read(c.file);
    ASSERT_GE(reading.rows.size(), 2u);
    EXPECT_EQ(reading.rows[1][ColumnOf("メモ")], c.note);
    EXPECT_EQ(reading.left_out, c.left_out);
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
    // The headings are not counted among the lines: the one card is the only line, and it stands
    // at index 1.
    ASSERT_EQ(data.SrcLineCount(), 1u);
    const std::vector<std::string> fields =
        LineValues(data.SrcLines[1], Separator(mode));
    ASSERT_EQ(fields.size(), kCardHeadings.size());
    EXPECT_EQ(Utf8FromCp932(fields[0]), "佐藤");
    // The heading line is split at a comma in TAB mode too, unlike the card's own line, which uses
    // the separator of the mode. Index 20 is the last of the 21 old columns.
    EXPECT_EQ(Utf8FromCp932(LineValues(data.SrcReading.heading_line, ',')[20]), "メモ");
  }
}

}  // namespace
}  // namespace mirn
