#include "core/text/named_charset.h"

#include <cerrno>
#include <iconv.h>

namespace mirn {

std::optional<Utf8Text> Utf8FromCharset(std::string_view bytes, std::string_view charset) {
  // A name as the registry writes them; nothing else reaches iconv_open.
  constexpr std::size_t kLongestName = 40;
  if (charset.empty() || charset.size() > kLongestName) return std::nullopt;
  for (const char c : charset) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
    if (!allowed) return std::nullopt;
  }
  const std::string name(charset);
  const iconv_t cd = ::iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  Utf8Text text;
  std::string& out = text.utf8;
  out.resize(bytes.size() * 4 + 16);
  char* in = const_cast<char*>(bytes.data());  // iconv's signature; it only reads
  std::size_t in_left = bytes.size();
  std::size_t written = 0;
  const auto convert = [&](char** from, std::size_t* from_left) {
    while (true) {
      char* to = out.data() + written;
      std::size_t to_left = out.size() - written;
      const std::size_t result = ::iconv(cd, from, from_left, &to, &to_left);
      written = out.size() - to_left;
      if (result != static_cast<std::size_t>(-1)) return true;
      if (errno != E2BIG) return false;
      out.resize(out.size() * 2);
    }
  };
  while (true) {
    if (convert(&in, &in_left)) break;
    // A sequence that is no character (or is cut at the end): U+FFFD for
    // its first byte, and on after it.
    ++text.unreadable;
    if (out.size() - written < 3) out.resize(out.size() * 2);
    out.replace(written, 3, "\xEF\xBF\xBD");
    written += 3;
    if (in_left == 0) break;
    ++in;
    --in_left;
  }
  // The shift state back to its start (a stateful charset's closing bytes).
  convert(nullptr, nullptr);
  ::iconv_close(cd);
  out.resize(written);
  return text;
}

}  // namespace mirn
