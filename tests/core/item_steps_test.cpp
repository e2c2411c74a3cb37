/*
 * Checks the steps that clean a value, first one at a time through tables of input and output,
 * then together through ApplySteps. The texts are CP932 bytes, so a step has to go through them
 * character by character: the second byte of a double-byte character can look like a half-width
 * kana or like half of a full-width space. The postal steps hand back a value unchanged when it
 * does not fit their form.
 */
#include "core/items/item_steps.h"

#include <gtest/gtest.h>

#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::Sjis;

struct Case {
  const char* what;
  std::string in;
  std::string out;
};

// Works for the steps that share this signature, so a table needs nothing but its texts and the
// function; results are compared byte by byte.
void ExpectEach(const std::vector<Case>& cases, std::string (*step)(std::string_view)) {
  for (const Case& c : cases) {
    EXPECT_EQ(step(c.in), c.out) << c.what;
  }
}

// Spaces of both widths go at the ends, and a run inside shrinks to its first space, whose width
// decides what is left: a, two half-width spaces, a full-width one and b give "a b".
TEST(ItemSteps, Trim) {
  ExpectEach({{"both ends, both widths", Sjis("　 山田　"), Sjis("山田")},
              {"an inner run keeps its first space", Sjis("山田　 　太郎"), Sjis("山田　太郎")},
              {"a half-width run keeps a half-width space", Sjis("a  　b"), "a b"},
              {"only spaces", Sjis(" 　 "), ""},
              {"nothing to do", Sjis("山田 太郎"), Sjis("山田 太郎")},
              {"TABs are no spaces", "\ta\t", "\ta\t"},
              // "ａ@" is 82 81 40: its last two bytes are no full-width space.
              {"a space is found only on a character boundary", "\x82\x81\x40",
               "\x82\x81\x40"},
              {"empty", "", ""}},
             TrimSpaces);
}

// A voiced mark is merged with the kana before it where a combined character exists: the two bytes
// of ｶﾞ become one ガ. For ｱﾞ there is none, so both are widened on their own. A lone lead byte at
// the end has no second byte to read and is copied as it is.
TEST(ItemSteps, KanaToFullWidth) {
  ExpectEach({{"plain kana", Sjis("ﾔﾏﾀﾞ ﾀﾛｳ"), Sjis("ヤマダ タロウ")},
              {"voiced and semi-voiced", Sjis("ｶﾞｷﾞﾊﾟﾋﾟﾎﾟﾌﾞｳﾞ"), Sjis("ガギパピポブヴ")},
              {"a mark that cannot combine stands alone", Sjis("ｱﾞﾏﾟ"), Sjis("ア゛マ゜")},
              {"a mark alone", Sjis("ﾞﾟ"), Sjis("゛゜")},
              {"small kana, long mark and signs", Sjis("ｯｬｰ｡｢｣､･ｦﾝ"), Sjis("ッャー。「」、・ヲン")},
              {"full-width text and ASCII are kept", Sjis("東京ABC"), Sjis("東京ABC")},
              // 0x83 0xB0 is a double-byte character whose second byte is
              // that of the half-width ｰ.
              {"a second byte is never taken for kana", "\x83\xB0\x83\xDE", "\x83\xB0\x83\xDE"},
              {"a lead byte cut at the end stays", "\xB1\x83", Sjis("ア") + "\x83"}},
             WidenKana);
}

// The full-width comma and double quote are left alone because their half-width forms are the
// separator and the quote sign of the written records.
TEST(ItemSteps, NarrowLettersDigitsSigns) {
  ExpectEach({{"letters and digits", Sjis("ＡＢＣ１２３ａｂｃ"), "ABC123abc"},
              {"signs of a mail address", Sjis("ｙａｍａｄａ＠ｅｘ．ｊｐ"), "yamada@ex.jp"},
              {"dash and tilde", Sjis("０３－１２３４～"), "03-1234~"},
              {"comma and double quote stay full width", Sjis("１，２＂"), Sjis("1，2＂")},
              {"kana, kanji and the full-width space stay", Sjis("山田　カナ"),
               Sjis("山田　カナ")},
              {"half-width text stays", "abc-1", "abc-1"}},
             NarrowLetters);
}

// The mark, the spaces and the dash forms are ignored when the digits are gathered, and seven
// digits are written as three, a hyphen and four. With another count or other text the value comes
// back whole, not stripped: 〒123456 keeps its mark.
TEST(ItemSteps, PostalCode) {
  ExpectEach({{"seven digits", "1234567", "123-4567"},
              {"with the mark and a hyphen", Sjis("〒123-4567"), "123-4567"},
              {"full width, long-vowel dash", Sjis("〒１２３ー４５６７"), "123-4567"},
              {"spaces around", Sjis(" 〒 123－4567　"), "123-4567"},
              {"six digits stay", Sjis("〒123456"), Sjis("〒123456")},
              {"eight digits stay", "12345678", "12345678"},
              {"other text stays", Sjis("東京都123-4567"), Sjis("東京都123-4567")},
              {"empty", "", ""}},
             FormatPostalCode);
}

// The hyphen form has to be accepted as input, because this step runs on the result of the postal
// step when both are set: 〒１２３－４５６７ becomes 123-4567 and then 1234567.
TEST(ItemSteps, PostalCodeAsSevenDigits) {
  ExpectEach({{"with the mark and a hyphen", Sjis("〒123-4567"), "1234567"},
              {"full width", Sjis("１２３４５６７"), "1234567"},
              {"full width with the dash forms", Sjis("〒１２３ー４５６７"), "1234567"},
              {"the hyphen form", "123-4567", "1234567"},
              {"six digits stay", Sjis("〒123-456"), Sjis("〒123-456")},
              {"other text stays", Sjis("東京都1234567"), Sjis("東京都1234567")},
              {"empty", "", ""}},
             FormatPostalDigits);
  // postal then postal7: the digits win; the check knows the form.
  EXPECT_EQ(ApplySteps(Sjis("〒１２３－４５６７"), kStepPostal | kStepPostal7), "1234567");
  EXPECT_EQ(StepOfName("postal7"), kStepPostal7);
  EXPECT_TRUE(IsPostalDigits("1234567"));
  EXPECT_FALSE(IsPostalDigits("123-4567"));
  EXPECT_EQ(AllStepNames(), "trim, kana, narrow, postal, postal7, phone");
}

// Digits are narrowed and the dash forms become a hyphen where they stand. No hyphen is added to
// bare digits, and brackets and spaces are kept.
TEST(ItemSteps, PhoneNumber) {
  ExpectEach({{"full-width digits", Sjis("０３１２３４５６７８"), "0312345678"},
              {"every dash form", Sjis("03ー1234−5678‐9―0"), "03-1234-5678-9-0"},
              {"half-width long mark", Sjis("03ｰ1"), "03-1"},
              {"other signs stay", Sjis("(03) 1234"), Sjis("(03) 1234")},
              {"already clean", "03-1234-5678", "03-1234-5678"}},
             FormatPhoneNumber);
}

// The separator goes between parts that hold something: a, an empty part and c joined by a hyphen
// give a-c, and parts that are all empty give an empty text without a lone separator.
TEST(ItemSteps, JoinSkipsEmptyParts) {
  const std::string space = std::string(kFullWidthSpace);
  struct JoinCase {
    const char* what;
    std::vector<std::string> parts;
    std::string separator;
    std::string out;
  };
  const JoinCase cases[] = {
      {"two parts", {Sjis("山田"), Sjis("太郎")}, space, Sjis("山田　太郎")},
      {"no separator", {"a", "b", "c"}, "", "abc"},
      {"a text of the user's", {"a", "b"}, " / ", "a / b"},
      {"an empty first part", {"", "b"}, space, "b"},
      {"an empty middle part", {"a", "", "c"}, "-", "a-c"},
      {"all empty", {"", ""}, space, ""},
      {"one part", {"a"}, space, "a"},
  };
  for (const JoinCase& c : cases) {
    // The views point into c.parts, which has to stay alive until JoinParts returns.
    const std::vector<std::string_view> parts(c.parts.begin(), c.parts.end());
    EXPECT_EQ(JoinParts(parts, c.separator), c.out) << c.what;
  }
}

TEST(ItemSteps, FixedOrderWhateverTheGivenOrder) {
  // Trim runs before kana: the half-width spaces around go first.
  EXPECT_EQ(ApplySteps(Sjis(" ﾀﾞｲ  ﾁ "), kStepKana | kStepTrim), Sjis("ダイ チ"));
  // Narrow runs before postal: a full-width code is narrowed, then written.
  EXPECT_EQ(ApplySteps(Sjis("〒１２３４５６７"), kStepPostal | kStepNarrow), "123-4567");
  EXPECT_EQ(ApplySteps(Sjis("ﾔﾏﾀﾞ"), 0), Sjis("ﾔﾏﾀﾞ"));
  // Stored recipes name their steps, so each name has to lead back to its own step. Case counts:
  // Trim is not trim.
  for (const StepName& step : kStepNames) {
    EXPECT_EQ(StepOfName(step.name), step.step);
  }
  EXPECT_FALSE(StepOfName("Trim"));
  EXPECT_FALSE(StepOfName(""));
}

// Digits of both widths count: two, four and four make 10. IsPostalCode also looks at the place of
// the hyphen, so 12-34567 is refused although it has seven digits.
TEST(ItemSteps, DigitsAndPostalCodes) {
  EXPECT_EQ(CountDigits(Sjis("０３-1234-５６７８")), 10u);
  EXPECT_EQ(CountDigits(Sjis("〒東京")), 0u);
  EXPECT_TRUE(IsPostalCode("123-4567"));
  for (const char* wrong : {"1234567", "12-34567", "123-456", "123-456a", "1234-567"}) {
    EXPECT_FALSE(IsPostalCode(wrong)) << wrong;
  }
}

}  // namespace
}  // namespace mirn
