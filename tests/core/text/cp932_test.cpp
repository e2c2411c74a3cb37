/*
 * Checks the conversion between UTF-8 and CP932 in both directions: characters that share one byte
 * pair, the whole double-byte range against the system's converter, and input that has no
 * counterpart. To CP932, a failure is nullopt for the whole text; from CP932, bad bytes become
 * U+FFFD and the rest is kept.
 */
#include "core/text/cp932.h"

#include <gtest/gtest.h>

#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::Sjis;

TEST(Cp932, JisFormsOfThePairsTakeTheCp932Bytes) {
  struct Case {
    const char* jis_form;
    const char* cp932_form;
    std::string bytes;
  };
  const Case cases[] = {
      {"〜", "～", "\x81\x60"}, {"−", "－", "\x81\x7C"}, {"‖", "∥", "\x81\x61"},
      {"¢", "￠", "\x81\x91"},  {"£", "￡", "\x81\x92"}, {"¬", "￢", "\x81\xCA"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp932FromUtf8(c.jis_form), c.bytes) << c.jis_form;
    EXPECT_EQ(Cp932FromUtf8(c.cp932_form), c.bytes) << c.cp932_form;
    // Shown as the CP932 form, as before.
    EXPECT_EQ(Utf8FromCp932(c.bytes), c.cp932_form);
  }
}

TEST(Cp932, AgreesWithTheSystemConverterOnEveryDoubleByteCharacter) {
  std::size_t checked = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // 0xA0 to 0xDF do not lead a pair; the half-width katakana there are single bytes.
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      std::string expected;
      try {
        expected = testing::Utf8(bytes);
      } catch (const std::exception&) {
        continue;  // not a character of CP932
      }
      ASSERT_EQ(Utf8FromCp932(bytes), expected) << std::hex << lead << " " << trail;
      ++checked;
    }
  }
  // Without this count the loop would also pass if the system converter threw on every pair.
  EXPECT_GT(checked, 9000u);
  // 0xB1 is a character by itself, so the 0x5C after it stays a backslash.
  EXPECT_EQ(Utf8FromCp932("abc\xB1\x5C"), "abcｱ\\");
}

TEST(Cp932, WhatItCannotHoldOrRead) {
  EXPECT_EQ(Cp932FromUtf8("𠮷"), std::nullopt);
  EXPECT_EQ(Cp932FromUtf8("é"), std::nullopt);
  EXPECT_EQ(Cp932FromUtf8("\xE6\x9D"), std::nullopt);      // a cut sequence
  EXPECT_EQ(Cp932FromUtf8("\xC0\xAF"), std::nullopt);      // an overlong "/"
  EXPECT_EQ(Cp932FromUtf8("\xED\xA0\x80"), std::nullopt);  // a surrogate
  EXPECT_EQ(Cp932FromUtf8("東京ｱ1"), Sjis("東京ｱ1"));
  // Undefined bytes show as U+FFFD, one per byte or pair.
  EXPECT_EQ(Utf8FromCp932("\x80" "a\x85\x40" "b\x81"), "\uFFFDa\uFFFDb\uFFFD");
}

}  // namespace
}  // namespace mirn
