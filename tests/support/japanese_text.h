// Whether a text holds Japanese: kana, kanji, or the full-width punctuation
// of a Japanese sentence. 〓, the mark that stands for a character CP932
// cannot hold, is no word of either language.
#pragma once

#include <string_view>

namespace mirn::testing {

inline bool IsJapaneseCodePoint(char32_t c) {
  return (c >= 0x3001 && c <= 0x3012) || (c >= 0x3014 && c <= 0x303F) ||  // 、。「」（ but not 〓
         (c >= 0x3040 && c <= 0x30FF) ||                                     // kana
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||     // kanji
         (c >= 0xFF01 && c <= 0xFF9F);  // full-width forms, half-width katakana
}

// The first Japanese character of UTF-8 `text`, as its offset; npos for none.
inline std::size_t FirstJapanese(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (IsJapaneseCodePoint(c)) return i;
    i += length;
  }
  return std::string_view::npos;
}

inline bool HasJapanese(std::string_view text) { return FirstJapanese(text) != std::string_view::npos; }

}  // namespace mirn::testing
