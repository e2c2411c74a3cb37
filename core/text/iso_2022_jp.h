// ISO-2022-JP (mail, and the contact cards some phones write) as CP932. A JIS
// X 0208 character sits in CP932 at a place computed from its two bytes, so
// the text is converted byte pair by byte pair, never through Unicode: what
// the phone wrote comes out as the bytes Windows would have written. The NEC
// row 13 (①, ㈱, №) and the half-width katakana that Japanese phones send in
// ISO-2022-JP convert the same way; glibc's iconv refuses both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mirn {

struct Iso2022JpText {
  std::string cp932;
  // Characters that could not be read (a set CP932 does not hold, such as
  // JIS X 0212; a cut pair; a byte outside the 7-bit code): each is "〓".
  std::size_t unreadable = 0;
};

// The CP932 text of `bytes`. ESC ( B and ESC ( J select ASCII, ESC $ @ and
// ESC $ B (also after ESC & @) JIS X 0208, ESC ( I and SO ... SI half-width
// katakana. Control characters pass in every set; the set in force stays
// over line ends.
Iso2022JpText Cp932FromIso2022Jp(std::string_view bytes);

// Whether `bytes` hold an escape sequence that selects a double-byte or a
// katakana set (a value written in ISO-2022-JP without saying so).
bool HoldsIso2022JpEscapes(std::string_view bytes);

}  // namespace mirn
