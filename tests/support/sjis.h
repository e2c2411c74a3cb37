// Test helper: CP932 bytes from readable UTF-8 source text, through glibc's
// iconv ("CP932" is the Windows table, as the program's texts are).
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace mirn::testing {

inline std::string Convert(std::string_view text, const char* to, const char* from) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string out(text.size() * 4 + 4, '\0');
  char* in_ptr = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  const std::size_t rc = ::iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  ::iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv");
  out.resize(out.size() - out_left);
  return out;
}

// "東京" -> "\x93\x8C\x8B\x9E"
inline std::string Sjis(std::string_view utf8) { return Convert(utf8, "CP932", "UTF-8"); }
inline std::string Utf8(std::string_view cp932) { return Convert(cp932, "UTF-8", "CP932"); }
inline std::string Utf16(std::string_view utf8, bool big_endian) {
  return Convert(utf8, big_endian ? "UTF-16BE" : "UTF-16LE", "UTF-8");
}

}  // namespace mirn::testing
