// The one CP932 converter of the program, in both directions, for the
// windows, the batch command and the reading of Unicode sources alike. Its
// table comes from the system's CP932 mapping (scripts/gen-cp932-table).
// On the way in, the JIS forms of the characters CP932 holds in two forms
// (〜 U+301C, − U+2212, ‖ U+2016, ¢ U+00A2, £ U+00A3, ¬ U+00AC) are taken
// for the same bytes as their CP932 forms (U+FF5E, U+FF0D, U+2225, U+FFE0,
// U+FFE1, U+FFE2); on the way out the bytes show as the CP932 forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirn {

// Whether `byte` opens a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Appends the CP932 bytes of `code_point`; false (nothing appended) when
// CP932 cannot hold it.
bool AppendCp932(char32_t code_point, std::string& out);

// For loops over much text: the CP932 bytes of each character U+0080 to
// U+FFFF by code point (one byte when below 0x100), 0 where CP932 holds none.
// Characters below U+0080 are their own byte.
const std::uint16_t* Cp932EncodingTable();

// The character of the CP932 sequence at the start of `bytes` (one or two
// bytes; *length is set to how many it took, at least 1), or nothing when the
// bytes are not a character CP932 defines.
std::optional<char32_t> DecodeCp932(std::string_view bytes, std::size_t* length);

// A CP932 text as UTF-8; a byte CP932 does not define shows as U+FFFD.
std::string Utf8FromCp932(std::string_view cp932);

// The CP932 bytes of a UTF-8 text, or nothing when it is not UTF-8 or a
// character has no CP932 form: a typed name is refused then, never stored
// with a substitute.
std::optional<std::string> Cp932FromUtf8(std::string_view utf8);

// The character of the UTF-8 sequence at byte *i of `text`, or nothing when
// the bytes there are not a well-formed sequence (an overlong form, a
// surrogate, a cut sequence); *i moves past the character, or by one byte.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t* i);

// The UTF-8 bytes of one character.
std::string Utf8FromCodePoint(char32_t code_point);
void AppendUtf8(char32_t code_point, std::string& out);

}  // namespace mirn
