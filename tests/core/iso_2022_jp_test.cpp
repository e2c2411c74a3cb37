/*
 * Checks the conversion of ISO-2022-JP bytes to CP932, including the "〓" mark and the count given
 * for what cannot be read. A table covers the switches between character sets and damaged input,
 * then every two-byte pair is compared with the C library's own decoder. The last test covers the
 * detection that tells such text from plain strings.
 */
#include "core/text/iso_2022_jp.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <string>

#include "core/text/cp932.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::Sjis;

TEST(Cp932FromIso2022Jp, ConvertsEachSetAsPhonesWriteIt) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string cp932;
    std::size_t unreadable;
  };
  // Two bytes make one character in the JIS X 0208 set: 0x3B 0x33 (";3") becomes 0x8E 0x52, "山".
  // Katakana bytes gain the high bit, so "6" (0x36) becomes 0xB6. The count goes by marks written,
  // not bytes: a bad pair adds 1, while two stray eight-bit bytes add 2. The literals around SO
  // and SI are split because a hex escape would otherwise swallow the following "6E" or "b".
  const Case cases[] = {
      {"ASCII alone", "Yamada;Taro\r\n", "Yamada;Taro\r\n", 0},
      {"JIS X 0208", "\x1b$B;3ED\x1b(B Taro", Sjis("山田 Taro"), 0},
      {"the older JIS X 0208 escape", "\x1b$@B@O:\x1b(J!", Sjis("太郎!"), 0},
      {"the 1990 announcement", "\x1b&@\x1b$BI=\x1b(B", Sjis("表"), 0},
      {"second bytes that are backslash and semicolon", "\x1b$B0\\;3\x1b(B", Sjis("移山"), 0},
      {"NEC row 13", "\x1b$B-!-j-b\x1b(B", Sjis("①㈱№"), 0},
      {"half-width katakana by escape", "\x1b(I6E\x1b(B", Sjis("ｶﾅ"), 0},
      {"half-width katakana by SO and SI", "a\x0e" "6E\x0f" "b", Sjis("aｶﾅb"), 0},
      {"half-width katakana in eight bits", "\xb6\xc5", Sjis("ｶﾅ"), 0},
      {"line ends pass and the set stays", "\x1b$B;3\r\nED\x1b(B", Sjis("山\r\n田"), 0},
      {"no JIS X 0208 row 9", "\x1b$B)!\x1b(B", Sjis("〓"), 1},
      {"JIS X 0212", "\x1b$(D0!\x1b(Bx", Sjis("〓x"), 1},
      {"a cut pair", "\x1b$B;", Sjis("〓"), 1},
      {"a cut pair before an escape", "\x1b$B;\x1b(Bx", Sjis("〓x"), 1},
      {"an unknown escape", "\x1b" "Zx", Sjis("〓Zx"), 1},
      {"eight-bit bytes", "a\x80\xff", Sjis("a〓〓"), 2},
      {"katakana beyond its range", "\x1b(I\x60\x1b(B", Sjis("〓"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Iso2022JpText text = Cp932FromIso2022Jp(c.bytes);
    EXPECT_EQ(text.cp932, c.cp932);
    EXPECT_EQ(text.unreadable, c.unreadable);
  }
}

// The C library's ISO-2022-JP as UTF-8, or nothing where it refuses.
std::optional<std::string> LibraryDecoding(const std::string& bytes) {
  // Convert throws when the library rejects the bytes. Turning that into an empty optional lets
  // the loop below treat a refusal as an ordinary outcome.
  try {
    return testing::Convert(bytes, "UTF-8", "ISO-2022-JP");
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

TEST(Cp932FromIso2022Jp, EveryPairAsTheCLibraryReadsItOrMore) {
  // Where glibc reads a pair, the CP932 bytes are the same character (its
  // JIS forms of 〜 − ‖ ¢ £ ¬ are CP932's); where it refuses one (row 13),
  // the bytes are CP932's own or "〓".
  std::size_t same = 0;
  std::size_t beyond = 0;
  // Both bytes run over the 94 printable codes, 8836 pairs in all, and each falls into one of
  // three groups: read by the library, read only here, or unreadable.
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      const std::string pair = {static_cast<char>(j1), static_cast<char>(j2)};
      const std::string bytes = "\x1b$B" + pair + "\x1b(B";
      const Iso2022JpText ours = Cp932FromIso2022Jp(bytes);
      const std::optional<std::string> library = LibraryDecoding(bytes);
      if (library) {
        const std::optional<std::string> cp932 = Cp932FromUtf8(*library);
        ASSERT_TRUE(cp932) << std::hex << j1 << " " << j2;
        EXPECT_EQ(ours.cp932, *cp932) << std::hex << j1 << " " << j2;
        ++same;
      } else if (ours.unreadable == 0) {
        // There is no library answer to compare with here, so the result only has to decode as one
        // character that takes both bytes.
        std::size_t length = 0;
        EXPECT_TRUE(DecodeCp932(ours.cp932, &length));
        EXPECT_EQ(length, 2u);
        ++beyond;
      } else {
        // These two bytes are "〓" in CP932.
        EXPECT_EQ(ours.cp932, "\x81\xAC");
      }
    }
  }
  // The exact total guards the comparison itself: if the library refused more pairs, they would
  // slip into the looser branches unnoticed.
  EXPECT_EQ(same, 6879u);  // JIS X 0208's characters
  EXPECT_GT(beyond, 0u);   // NEC row 13, IBM's rows 89-92
}

// An escape counts only if it selects a Japanese set. A return to ASCII, a terminal colour
// sequence and an ESC with nothing after it do not.
TEST(HoldsIso2022JpEscapes, TellsAValueWrittenInIt) {
  EXPECT_TRUE(HoldsIso2022JpEscapes("a\x1b$B;3\x1b(B"));
  EXPECT_TRUE(HoldsIso2022JpEscapes("\x1b(I1"));
  EXPECT_FALSE(HoldsIso2022JpEscapes("plain"));
  EXPECT_FALSE(HoldsIso2022JpEscapes("a\x1b(Bb"));  // ASCII only
  EXPECT_FALSE(HoldsIso2022JpEscapes("\x1b[0m"));
  EXPECT_FALSE(HoldsIso2022JpEscapes("\x1b"));
}

}  // namespace
}  // namespace mirn
