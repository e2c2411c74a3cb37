// Texts in a charset the program does not read itself (a contact card's
// CHARSET=ISO-8859-1, EUC-JP, Big5), as UTF-8, through the C library's iconv:
// these are no CP932 bytes to keep, so its Unicode serves.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mirn {

struct Utf8Text {
  std::string utf8;
  // Sequences that are no character of the charset: each is U+FFFD.
  std::size_t unreadable = 0;
};

// The UTF-8 text of `bytes` read in `charset` (a name such as the IANA
// registry gives); nothing when the C library knows no charset of that name.
std::optional<Utf8Text> Utf8FromCharset(std::string_view bytes, std::string_view charset);

}  // namespace mirn
