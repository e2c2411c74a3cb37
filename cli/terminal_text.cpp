/*
 * Converts between CP932 and UTF-8 through one iconv loop with two policies. Toward CP932 a
 * character without a counterpart fails the whole text, so the caller learns of it; toward UTF-8
 * bad bytes are replaced, so that something can still be shown.
 */
#include "cli/terminal_text.h"

#include <cerrno>
#include <iconv.h>

namespace mirn {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Converts `in` with iconv; an undefined sequence either ends the conversion
// (nothing is returned) or, with `replace`, becomes U+FFFD for one byte.
std::optional<std::string> Convert(std::string_view in, const char* to, const char* from,
                                   bool replace) {
  const iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  char buffer[256];
  char* in_ptr = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  bool ok = true;
  while (in_left > 0) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t rc = ::iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    // E2BIG only means that the 256-byte buffer is full: it has been emptied into `out`, and the
    // next round goes on from in_ptr.
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    if (!replace) {
      ok = false;
      break;
    }
    out.append(kReplacement);
    // Skipping one byte guarantees progress; a lone lead byte 0x81 at the end becomes one U+FFFD.
    ++in_ptr;
    --in_left;
  }
  ::iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> Cp932FromUtf8(std::string_view utf8) {
  return Convert(utf8, "CP932", "UTF-8", false);
}

std::string Utf8FromCp932(std::string_view cp932) {
  return Convert(cp932, "UTF-8", "CP932", true).value_or(std::string());
}

}  // namespace mirn
