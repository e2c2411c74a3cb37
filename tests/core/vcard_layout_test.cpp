/*
 * Checks how a record's items become a vCard, in version 3.0 (UTF-8, lines folded with a leading
 * space) and 2.1 (Shift-JIS in quoted-printable, with soft line breaks). Most tests go through
 * Card, which converts readable UTF-8 to the CP932 the layout takes, and then through Properties,
 * which strips the frame of the card. FN and N are written even when empty, so index 2 of the
 * properties is the first line that an item other than a name adds. The folding test undoes the
 * folds and looks for the value in the result.
 */
#include "core/write/vcard_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/assign/item_names.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::Sjis;

// The card of one record whose items are named `names` (UTF-8) and hold
// `values` (UTF-8), as written (UTF-8 for 3.0).
std::string Card(CardVersion version, const std::vector<std::string>& names,
                 const std::vector<std::string>& values) {
  // The layout takes names and values in CP932 for both versions; only the output differs in
  // encoding.
  std::vector<std::string> cp932_names, cp932_values;
  for (const std::string& name : names) cp932_names.push_back(Sjis(name));
  for (const std::string& value : values) cp932_values.push_back(Sjis(value));
  std::string out;
  VcardLayout(version, cp932_names).AppendRecord(cp932_values, out);
  return out;
}

// The property lines of a 3.0 card, without BEGIN, VERSION and END.
std::vector<std::string> Properties(const std::string& card) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < card.size()) {
    // Each line has to end in CR LF, the last one too; the step of end + 2 below passes over that
    // pair.
    const std::size_t end = card.find("\r\n", begin);
    lines.push_back(card.substr(begin, end - begin));
    begin = end + 2;
  }
  EXPECT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "BEGIN:VCARD");
  EXPECT_EQ(lines.back(), "END:VCARD");
  // Two lines go at the front, BEGIN and VERSION, and one at the back, END.
  return std::vector<std::string>(lines.begin() + 2, lines.end() - 1);
}

TEST(VcardLayout, EveryStandardNameHasItsProperty) {
  struct Case {
    const char* name;
    const char* value;
    std::vector<std::string> v30;  // the lines after FN and N (or all, for 氏名 and 敬称)
    std::vector<std::string> v21;  // the same in 2.1, where ASCII tells it
  };
  // The address items differ only in their place among the seven parts of ADR: 〒 fills the sixth,
  // 住所１ the third and 住所２ the second. A 更新日 that is no date is not lost but becomes a labelled
  // NOTE.
  const Case cases[] = {
      {"氏名", "山田 太郎", {"FN:山田 太郎", "N:山田;太郎;;;"}, {}},
      {"氏名", "山田　太郎", {"FN:山田　太郎", "N:山田;太郎;;;"}, {}},
      {"敬称", "様", {"FN:", "N:;;;;様"}, {}},
      {"ﾌﾘｶﾞﾅ", "ﾔﾏﾀﾞ ﾀﾛｳ",
       {"X-PHONETIC-LAST-NAME:ﾔﾏﾀﾞ", "X-PHONETIC-FIRST-NAME:ﾀﾛｳ", "SORT-STRING:ﾔﾏﾀﾞ ﾀﾛｳ"},
       {}},
      {"〒", "154-0001", {"ADR;TYPE=HOME:;;;;;154-0001;"}, {"ADR;HOME:;;;;;154-0001;"}},
      {"住所１", "世田谷区桜町2-3", {"ADR;TYPE=HOME:;;世田谷区桜町2-3;;;;"}, {}},
      {"住所２", "コーポ 101", {"ADR;TYPE=HOME:;コーポ 101;;;;;"}, {}},
      {"Tel.", "03-1234-5678", {"TEL;TYPE=HOME,VOICE:03-1234-5678"},
       {"TEL;HOME;VOICE:03-1234-5678"}},
      {"Fax.", "03-1234-5679", {"TEL;TYPE=HOME,FAX:03-1234-5679"}, {"TEL;HOME;FAX:03-1234-5679"}},
      {"会社名", "山田商事", {"ORG:山田商事;"}, {}},
      {"部署名", "営業部", {"ORG:;営業部"}, {}},
      {"役職名", "課長", {"TITLE:課長"}, {}},
      {"分類", "友人", {"CATEGORIES:友人"}, {}},
      {"備考１", "メモ", {"NOTE:メモ"}, {}},
      {"備考２", "memo", {"NOTE:memo"}, {"NOTE:memo"}},
      {"更新日", "2024/1/5", {"REV:2024-01-05"}, {"REV:20240105"}},
      {"更新日", "先週", {"NOTE:更新日: 先週"}, {}},
      {"連名1", "花子", {"NOTE:連名1: 花子"}, {}},
      {"連敬称1", "様", {"NOTE:連敬称1: 様"}, {}},
      {"連名3", "次郎", {"NOTE:連名3: 次郎"}, {}},
      {"メール", "a@example.jp", {"NOTE:メール: a@example.jp"},
       {"NOTE;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=83=81=81=5B=83=8B:=20a@e=",
        "xample.jp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.value);
    std::vector<std::string> lines = Properties(Card(CardVersion::k30, {c.name}, {c.value}));
    const std::string name = c.name;
    // 氏名 and 敬称 fill FN and N themselves, so their expected lists start with those two lines. For
    // any other item both must be there and empty before they are dropped.
    if (name != "氏名" && name != "敬称") {
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[0], "FN:");
      EXPECT_EQ(lines[1], "N:;;;;");
      lines.erase(lines.begin(), lines.begin() + 2);
    }
    EXPECT_EQ(lines, c.v30);
    // An empty v21 means that 2.1 is not compared for this case, not that no lines are expected.
    if (c.v21.empty()) continue;
    std::vector<std::string> lines21 = Properties(Card(CardVersion::k21, {c.name}, {c.value}));
    lines21.erase(lines21.begin(), lines21.begin() + 2);
    EXPECT_EQ(lines21, c.v21);
  }
}

TEST(VcardLayout, TheTableCoversTheTwentyOneStandardNames) {
  std::size_t note_lines = 0;
  for (const std::string_view name : kDefaultItemNames) {
    // Adds 1 for each name without a property of its own.
    note_lines += CardRoleOf(name) == CardRole::kNoteLine;
  }
  EXPECT_EQ(note_lines, 6u) << "連名1-3 and 連敬称1-3";
  EXPECT_EQ(CardRoleOf(Sjis("氏名")), CardRole::kName);
  // The whole name has to match; a longer name that starts with a standard one is an ordinary
  // item.
  EXPECT_EQ(CardRoleOf(Sjis("氏名X")), CardRole::kNoteLine);
}

TEST(VcardLayout, AFullRecordKeepsEveryValueAndARepeatedNameBecomesANoteLine) {
  const std::string card = Card(
      CardVersion::k30,
      {"ﾌﾘｶﾞﾅ", "氏名", "敬称", "連名1", "〒", "住所１", "住所２", "Tel.", "会社名", "部署名",
       "備考１", "備考２", "Tel.", "誕生日"},
      {"ﾔﾏﾀﾞ ﾀﾛｳ", "山田 太郎", "様", "花子", "154-0001", "世田谷区", "101号", "03-1", "山田商事",
       "営業部", "一行目", "二行目", "090-2", "1980/01/05"});
  // The order of the properties is fixed and does not follow the items: ﾌﾘｶﾞﾅ comes first in the
  // record but after N here. Inside NOTE the items keep their record order, and 備考１ and 備考２ carry
  // no label. The second Tel. finds TEL taken and goes to NOTE. The NOTE line breaks after
  // "1980/01" because the text up to there is exactly 75 octets: 68 up to the blank after 誕生日: and
  // 7 more.
  EXPECT_EQ(card,
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "FN:山田 太郎\r\n"
            "N:山田;太郎;;;様\r\n"
            "X-PHONETIC-LAST-NAME:ﾔﾏﾀﾞ\r\n"
            "X-PHONETIC-FIRST-NAME:ﾀﾛｳ\r\n"
            "SORT-STRING:ﾔﾏﾀﾞ ﾀﾛｳ\r\n"
            "ADR;TYPE=HOME:;101号;世田谷区;;;154-0001;\r\n"
            "TEL;TYPE=HOME,VOICE:03-1\r\n"
            "ORG:山田商事;営業部\r\n"
            // folded at 75 octets
            "NOTE:連名1: 花子\\n一行目\\n二行目\\nTel.: 090-2\\n誕生日: 1980/01\r\n"
            " /05\r\n"
            "END:VCARD\r\n");
}

TEST(VcardLayout, EscapesKeepDoubleByteCharactersWhole) {
  // ソ and 表 end in the byte of "\"; they are no escape.
  EXPECT_EQ(Properties(Card(CardVersion::k30, {"役職名"}, {"a,b;c\\d ソ表"}))[2],
            "TITLE:a\\,b\\;c\\\\d ソ表");
  // The ";" between company and department is a bare separator, while one inside a value is
  // escaped, so a reader can tell the two apart.
  EXPECT_EQ(Properties(Card(CardVersion::k30, {"会社名", "部署名"}, {"A;B", "C,D"}))[2],
            "ORG:A\\;B;C\\,D");
  // 2.1 the same (readers take an unescaped comma for the end of a value),
  // in Shift-JIS quoted-printable.
  EXPECT_EQ(Properties(Card(CardVersion::k21, {"役職名"}, {"a,b;c\\d"}))[2], "TITLE:a\\,b\\;c\\\\d");
  // ソ is 83 5C and 表 is 95 5C. Their second bytes are encoded but not doubled as a backslash would
  // be, and "=" itself becomes =3D.
  EXPECT_EQ(Properties(Card(CardVersion::k21, {"役職名"}, {"ソ表=x"}))[2],
            "TITLE;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=83=5C=95=5C=3Dx");
  // Plain ASCII gets neither the CHARSET nor the ENCODING parameter.
  EXPECT_EQ(Properties(Card(CardVersion::k21, {"役職名"}, {"a b"}))[2], "TITLE:a b");
}

TEST(VcardLayout, SplitNamesAndDates) {
  EXPECT_EQ(SplitName(Sjis("山田　太郎")).family, Sjis("山田"));
  EXPECT_EQ(SplitName(Sjis("山田　 太郎")).given, Sjis("太郎"));
  // Only the first run of blanks splits the name; a later blank stays in the given name.
  EXPECT_EQ(SplitName(Sjis("山田 太郎 次")).given, Sjis("太郎 次"));
  EXPECT_FALSE(SplitName(Sjis("山田太郎")).split);
  // With no blank the whole name counts as the family name, and split tells the caller so.
  EXPECT_EQ(SplitName(Sjis("山田太郎")).family, Sjis("山田太郎"));
  // 　 is 0x81 0x40: a "@" after a lead byte is no space, nor is 0x40 alone.
  EXPECT_FALSE(SplitName("\x81\x41" "@").split);

  struct DateCase {
    const char* value;
    const char* v30;
    const char* v21;
  };
  // A date is a four-digit year, month and day with the same separator twice, or eight digits.
  // One-digit months and days are padded. Anything else, such as month 13 or a time after the
  // date, gives an empty text.
  const DateCase dates[] = {
      {"2024/1/5", "2024-01-05", "20240105"}, {"2024-01-05", "2024-01-05", "20240105"},
      {"2024.12.31", "2024-12-31", "20241231"}, {"20240105", "2024-01-05", "20240105"},
      {"2024/13/01", "", ""}, {"2024/1", "", ""}, {"2024/1-5", "", ""}, {"24/1/5", "", ""},
      {"", "", ""}, {"R6/1/5", "", ""}, {"2024/01/05 12:00", "", ""},
  };
  for (const DateCase& d : dates) {
    SCOPED_TRACE(d.value);
    EXPECT_EQ(RevisionDate(d.value, CardVersion::k30), d.v30);
    EXPECT_EQ(RevisionDate(d.value, CardVersion::k21), d.v21);
  }
}

// The lines of `card` with their CR LF, each checked to be at most 75 octets.
std::vector<std::string> CheckedLines(const std::string& card) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < card.size()) {
    const std::size_t end = card.find("\r\n", begin);
    EXPECT_NE(end, std::string::npos);
    lines.push_back(card.substr(begin, end - begin));
    // The limit of 75 leaves out the CR LF, which is already cut off here.
    EXPECT_LE(lines.back().size(), 75u) << lines.back();
    // A lone CR or LF would be a line break that the search for the pair does not see.
    EXPECT_EQ(card.substr(begin, end - begin).find_first_of("\r\n"), std::string::npos);
    begin = end + 2;
  }
  return lines;
}

TEST(VcardLayout, LongLinesAreFoldedAt75OctetsWithoutCuttingACharacter) {
  std::string long_value;
  for (int i = 0; i < 40; ++i) long_value += "住所";  // 240 octets of UTF-8
  long_value += "x";
  const std::string card = Card(CardVersion::k30, {"住所１"}, {long_value});
  std::string unfolded;
  for (const std::string& line : CheckedLines(card)) {
    if (!line.empty() && line[0] == ' ') {
      // The leading space is the mark of the fold, not part of the value, so it is dropped.
      unfolded += line.substr(1);
      // A continuation never starts inside a character.
      EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80u);
    } else {
      unfolded += "\n" + line;
    }
  }
  // The line breaks at both ends of the searched text prove that the whole ADR line came back,
  // with nothing lost or added at a fold.
  EXPECT_NE(unfolded.find("\nADR;TYPE=HOME:;;" + long_value + ";;;;\n"), std::string::npos);

  // 2.1: soft line breaks of quoted-printable, a character's bytes on one line.
  const std::string card21 = Card(CardVersion::k21, {"住所１"}, {long_value});
  std::string joined;
  bool soft = false;
  for (const std::string& line : CheckedLines(card21)) {
    // Here soft still tells about the previous line, so it must be read before the next statement
    // sets it for this one.
    joined += soft ? line : "\n" + line;
    soft = !line.empty() && line.back() == '=';
    // The closing "=" only marks the soft break and is no part of the value.
    if (soft) joined.pop_back();
    // Every "=XX" whole on its line.
    const std::size_t last = line.rfind('=', soft ? line.size() - 2 : std::string::npos);
    // The line with the ":" is left out, as its parameters hold "=" signs that start no hex pair.
    // On a soft line the closing "=" is skipped too: in "=8E=" the last code starts at 0 and has
    // to end by 3.
    if (last != std::string::npos && line.find(':') == std::string::npos) {
      EXPECT_LE(last + 3, line.size() - (soft ? 1 : 0)) << line;
    }
  }
  std::string encoded;
  for (const char c : Sjis(long_value)) {
    char hex[4];
    // Without the cast a byte above 0x7F would be negative where char is signed, and print as more
    // than two digits.
    std::snprintf(hex, sizeof hex, "=%02X", static_cast<unsigned char>(c));
    // Every byte of a double-byte character is encoded, even one that is printable alone: 住 is 8E
    // 5A and becomes =8E=5A, not =8EZ. Only the x stays plain.
    encoded += c == 'x' ? std::string("x") : std::string(hex);
  }
  EXPECT_NE(joined.find("\nADR;HOME;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:;;" + encoded +
                        ";;;;\n"),
            std::string::npos)
      << joined;
}

TEST(VcardLayout, ALeadByteAloneTakesNoLineBreakOrSeparatorWithIt) {
  // A value ending in a lead byte, joined into NOTE before another: the
  // line break after it is still escaped, and the lone byte is U+FFFD.
  std::string out;
  // The values go in as raw bytes, not through Card, since no UTF-8 text converts to half a
  // character. 0x8E followed by the backslash of the escape would read as one pair and swallow the
  // break.
  VcardLayout(CardVersion::k30, {Sjis("備考１"), Sjis("備考２")})
      .AppendRecord(std::vector<std::string>{"a\x8E", "b"}, out);
  EXPECT_NE(out.find("NOTE:a\xEF\xBF\xBD\\nb\r\n"), std::string::npos) << out;
  // AppendRecord adds to the text, so the first card has to go.
  out.clear();
  VcardLayout(CardVersion::k30, {Sjis("会社名"), Sjis("部署名")})
      .AppendRecord(std::vector<std::string>{"a\x8E", ";"}, out);
  EXPECT_NE(out.find("ORG:a\xEF\xBF\xBD;\\;\r\n"), std::string::npos) << out;
}

TEST(VcardLayout, ALineBreakInAValue) {
  // CR LF counts as one break, and a lone LF gives the same escape.
  EXPECT_EQ(Properties(Card(CardVersion::k30, {"備考１"}, {"a\r\nb\nc"}))[2], "NOTE:a\\nb\\nc");
  EXPECT_EQ(Properties(Card(CardVersion::k21, {"備考１"}, {"a\r\nb"}))[2],
            "NOTE;ENCODING=QUOTED-PRINTABLE:a=0D=0Ab");
}

}  // namespace
}  // namespace mirn
