#include "core/utf8_runs.h"

#include <cstddef>

namespace mirn {
namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t SequenceLength(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::vector<TextRun> SplitUtf8Runs(std::string_view bytes) {
  std::vector<TextRun> runs;
  const auto add = [&runs](std::string_view piece, bool utf8) {
    if (runs.empty() || runs.back().utf8 != utf8) runs.push_back({std::string(), utf8});
    runs.back().bytes.append(piece);
  };
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t length = SequenceLength(bytes, at);
    if (length > 0) {
      add(bytes.substr(at, length), true);
    } else {
      // A CP932 double-byte character stays whole: its second byte may be
      // ASCII and would otherwise be split off into a UTF-8 run.
      const unsigned char lead = static_cast<unsigned char>(bytes[at]);
      const bool double_byte = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) &&
                               at + 1 < bytes.size();
      length = double_byte ? 2 : 1;
      add(bytes.substr(at, length), false);
    }
    at += length;
  }
  return runs;
}

}  // namespace mirn
