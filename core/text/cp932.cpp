/*
 * Converts between CP932, Unicode code points and UTF-8 one character at a time; the whole-string
 * functions loop over the single-character ones. Decoding indexes the included tables directly,
 * while encoding looks up a flat table filled on first use. Both decoders tell how far to move
 * even when they fail, so a loop can go on past bad input. Utf8FromCp932 does so and puts in a
 * replacement, whereas Cp932FromUtf8 gives up at the first character it cannot convert.
 */
#include "core/text/cp932.h"

#include <array>
#include <cstdint>
#include <memory>

namespace mirn {
namespace {

#include "core/text/cp932_table.inc"

constexpr char16_t kUndefined = 0xFFFF;
constexpr char32_t kReplacement = 0xFFFD;

// The JIS forms of the characters CP932 holds in two forms, with the bytes of
// their CP932 forms. The system table holds them too; they are kept here so
// that the rule does not hang on how a table was generated.
constexpr Cp932Encoding kJisForms[] = {
    {0x301C, 0x8160},  // 〜 WAVE DASH (CP932: U+FF5E)
    {0x2212, 0x817C},  // − MINUS SIGN (U+FF0D)
    {0x2016, 0x8161},  // ‖ DOUBLE VERTICAL LINE (U+2225)
    {0x00A2, 0x8191},  // ¢ (U+FFE0)
    {0x00A3, 0x8192},  // £ (U+FFE1)
    {0x00AC, 0x81CA},  // ¬ (U+FFE2)
};

// The bytes of every character from U+0080 to U+FFFF; 0 where CP932 holds none.
using EncodeTable = std::array<std::uint16_t, 0x10000>;

// Built once, on the first call, while concurrent first callers wait. It lives on the heap: 65,536
// entries of two bytes are 128 KB.
const EncodeTable& Encodings() {
  static const std::unique_ptr<EncodeTable> table = [] {
    auto t = std::make_unique<EncodeTable>();
    t->fill(0);
    for (const Cp932Encoding& e : kCp932Encodings) (*t)[e.code_point] = e.bytes;
    // Written last, so these forms win where both lists hold the same character.
    for (const Cp932Encoding& e : kJisForms) (*t)[e.code_point] = e.bytes;
    return t;
  }();
  return *table;
}

int LeadIndex(unsigned char lead) {
  if (!IsCp932LeadByte(lead)) return -1;
  // Packs the two lead ranges without the gap between them: 0x81 to 0x9F give 0 to 30, and 0xE0
  // gives 31.
  return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
}

}  // namespace

const std::uint16_t* Cp932EncodingTable() { return Encodings().data(); }

bool AppendCp932(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
    return true;
  }
  if (code_point > 0xFFFF) return false;
  const std::uint16_t bytes = Encodings()[code_point];
  // Zero can mean "none" because NUL has already taken the ASCII branch. On failure `out` is left
  // untouched.
  if (bytes == 0) return false;
  // A value above 0xFF is a pair, lead byte first: U+2212 has 0x817C and goes out as 0x81, 0x7C.
  if (bytes > 0xFF) out.push_back(static_cast<char>(bytes >> 8));
  out.push_back(static_cast<char>(bytes & 0xFF));
  return true;
}

std::optional<char32_t> DecodeCp932(std::string_view bytes, std::size_t* length) {
  *length = 1;
  if (bytes.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const int index = LeadIndex(lead);
  if (index < 0) {
    const char16_t c = kCp932Single[lead];
    if (c == kUndefined) return std::nullopt;
    return c;
  }
  if (bytes.size() < 2) return std::nullopt;
  const auto trail = static_cast<unsigned char>(bytes[1]);
  // A bad trail byte leaves *length at 1, so the caller meets that byte again as a character of
  // its own; an undefined pair is passed over whole.
  if (trail < 0x40 || trail > 0xFC) return std::nullopt;
  *length = 2;
  // Each lead byte owns 189 slots, for trail bytes 0x40 to 0xFC: 0x81 0x60 is entry 0 * 189 + 32.
  const char16_t c = kCp932Double[index * 189 + (trail - 0x40)];
  if (c == kUndefined) return std::nullopt;
  return c;
}

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf8FromCodePoint(char32_t code_point) {
  std::string out;
  AppendUtf8(code_point, out);
  return out;
}

// *i must be below text.size(). A failure moves it by one byte only, so a valid character right
// after a broken sequence is still found.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t* i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(*i);
  if (b0 < 0x80) {
    ++*i;
    return b0;
  }
  std::size_t length;
  char32_t cp;
  char32_t least;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    ++*i;
    return std::nullopt;
  }
  if (*i + length > text.size()) {
    ++*i;
    return std::nullopt;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(*i + k);
    if ((b & 0xC0) != 0x80) {
      ++*i;
      return std::nullopt;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses what the lead byte alone cannot rule out: E0 80 80 gives 0, below the least of 0x800;
  // ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++*i;
    return std::nullopt;
  }
  *i += length;
  return cp;
}

std::string Utf8FromCp932(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  std::size_t i = 0;
  while (i < cp932.size()) {
    std::size_t length = 1;
    const std::optional<char32_t> c = DecodeCp932(cp932.substr(i), &length);
    // An undefined pair shows as one U+FFFD; a lone undefined byte likewise.
    AppendUtf8(c.value_or(kReplacement), out);
    i += length;
  }
  return out;
}

std::optional<std::string> Cp932FromUtf8(std::string_view utf8) {
  std::string out;
  // Enough for the whole result, as no character takes more bytes in CP932 than in UTF-8.
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::optional<char32_t> c = DecodeUtf8(utf8, &i);
    if (!c || !AppendCp932(*c, out)) return std::nullopt;
  }
  return out;
}

}  // namespace mirn
