#include "core/read/unicode_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text/instruction_sets.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

// The decoding one character at a time: each well-formed character its
// CP932 bytes or "〓", anything else "〓" for one byte (UTF-8) or one unit.
struct Reference {
  std::string bytes;
  DecodeMarks marks;
};

void Substitute(char32_t code_point, Reference& out) {
  ++out.marks.count;
  if (out.marks.first.size() < kFirstShownCount) {
    out.marks.first.push_back({out.bytes.size(), code_point});
  }
  out.bytes += kSubstituteMark;
}

Reference Utf8Reference(std::string_view text) {
  Reference out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::optional<char32_t> c = DecodeUtf8(text, &i);
    const char32_t code_point = c.value_or(0xFFFD);
    if (!AppendCp932(code_point, out.bytes)) Substitute(code_point, out);
  }
  return out;
}

Reference Utf16Reference(std::string_view text, bool big_endian) {
  Reference out;
  const auto unit = [&](std::size_t k) -> char32_t {
    const auto a = static_cast<unsigned char>(text[k]);
    const auto b = static_cast<unsigned char>(text[k + 1]);
    return big_endian ? (a << 8) | b : (b << 8) | a;
  };
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < text.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (!AppendCp932(c, out.bytes)) Substitute(c, out);
  }
  if (i < text.size()) Substitute(0xFFFD, out);
  return out;
}

// Decodes `text` in two stretches cut at `cut` (for UTF-16 an even place),
// the second going on where the first stopped.
template <typename Decode>
Reference InTwoStretches(std::string_view text, std::size_t cut, Decode decode) {
  Reference out;
  out.bytes.resize(DecodedRoom(text.size()));
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  std::size_t first = 0;
  const unsigned char* p = decode(begin, begin + cut, end, out.bytes.data(), 0, out.marks, &first);
  std::size_t second = 0;
  if (p < end) decode(p, end, end, out.bytes.data() + first, first, out.marks, &second);
  out.bytes.resize(first + second);
  return out;
}

void ExpectSame(const Reference& got, const Reference& want) {
  EXPECT_EQ(got.bytes, want.bytes);
  EXPECT_EQ(got.marks.count, want.marks.count);
  EXPECT_EQ(got.marks.first, want.marks.first);
}

// Random texts of ASCII runs, Japanese, characters CP932 holds in one byte
// or not at all, and bytes that are no UTF-8, decoded in two stretches cut
// anywhere: the bytes and the substitutions of one character at a time.
// With each set of instructions; every third text is ASCII and three-byte
// forms alone (CP932 holding some, "갑" and "丂" not), long enough for the
// 64-byte blocks to take most of it.
TEST(UnicodeDecoder, RandomTextsGiveWhatOneCharacterAtATimeGives) {
  const std::vector<std::string> pieces = {
      "a", "0123456789abcdefghij", ",", "\r\n", "東京都", "ｱｲ", "é", "¢〜", "𠮷", "€",
      "\xE0\xA0\x80", "\xE3\x81", "\xED\xA0\x80", "\xC0\xAF", "\xFF", "\x80", "\xEF\xBF\xBD",
      "\xE3\x81\x82\xE3", "\xF0\x9F\x98", std::string(1, '\0')};
  const std::vector<std::string> block_pieces = {
      "a", "0123456789abcdefghij", ",", "\r\n", "東京都", "ｱｲ", "갑", "丂", "〓", "\xEF\xBF\xBF"};
  for (const InstructionSet set : {InstructionSet::kAvx512, InstructionSet::kScalar}) {
    if (!UseInstructions(set)) continue;  // a build or processor without them
    SCOPED_TRACE(set == InstructionSet::kAvx512 ? "AVX-512" : "scalar");
    std::mt19937 random(1220);
    for (int round = 0; round < 600; ++round) {
      const bool blocks = round % 3 == 0;
      const std::vector<std::string>& kinds = blocks ? block_pieces : pieces;
      std::uniform_int_distribution<std::size_t> piece(0, kinds.size() - 1);
      std::string text;
      const std::size_t length =
          std::uniform_int_distribution<std::size_t>(0, blocks ? 1000 : 200)(random);
      while (text.size() < length) text += kinds[piece(random)];
      const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
      SCOPED_TRACE(::testing::PrintToString(text) + " cut at " + std::to_string(cut));
      ExpectSame(InTwoStretches(text, cut,
                                [](auto p, auto stop, auto end, char* out, std::size_t base,
                                   DecodeMarks& marks, std::size_t* written) {
                                  return DecodeUtf8Text(p, stop, end, false, out, base, marks,
                                                        written);
                                }),
                 Utf8Reference(text));

      // The same text as UTF-16 (what iconv makes of its valid parts), with a
      // lone surrogate and an odd byte now and then.
      std::string units;
      std::size_t i = 0;
      while (i < text.size()) {
        const std::optional<char32_t> c = DecodeUtf8(text, &i);
        if (!c) continue;
        units += testing::Convert(Utf8FromCodePoint(*c), "UTF-16LE", "UTF-8");
      }
      if (round % 3 == 0) units.insert(units.size() / 4 * 2, "\x01\xD8", 2);
      if (round % 5 == 0) units += "x";
      for (const bool big_endian : {false, true}) {
        std::string form = units;
        if (big_endian) {
          for (std::size_t k = 0; k + 1 < form.size(); k += 2) std::swap(form[k], form[k + 1]);
        }
        const std::size_t even_cut = cut / 2 * 2 > form.size() ? form.size() / 2 * 2 : cut / 2 * 2;
        ExpectSame(InTwoStretches(form, even_cut,
                                  [big_endian](auto p, auto stop, auto end, char* out,
                                               std::size_t base, DecodeMarks& marks,
                                               std::size_t* written) {
                                    return DecodeUtf16Text(p, stop, end, big_endian, out, base,
                                                           marks, written);
                                  }),
                   Utf16Reference(form, big_endian));
      }
    }
    UseInstructions(InstructionSet::kWidest);
  }
}

// Strict UTF-8 stops at the first byte that is not, and says so.
TEST(UnicodeDecoder, StrictUtf8StopsWhereTheTextIsNotUtf8) {
  struct Case {
    std::string text;
    bool not_utf8;
    bool multi_byte;
  };
  const Case cases[] = {
      {"plain ASCII, longer than sixteen bytes", false, false},
      {"東京,大阪\r\n", false, true},
      {"ok " + testing::Sjis("表"), true, false},
      {"東京" + std::string("\xE3\x81"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out(DecodedRoom(c.text.size()), '\0');
    DecodeMarks marks;
    std::size_t written = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(c.text.data());
    DecodeUtf8Text(p, p + c.text.size(), p + c.text.size(), true, out.data(), 0, marks, &written);
    EXPECT_EQ(marks.not_utf8, c.not_utf8);
    EXPECT_EQ(marks.multi_byte, c.multi_byte);
    EXPECT_EQ(marks.count, 0u);
  }
}

}  // namespace
}  // namespace mirn
