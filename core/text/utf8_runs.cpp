#include "core/text/utf8_runs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/text/cp932.h"

namespace mirn {
namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t SequenceLength(std::string_view bytes, std::size_t at) {
  std::size_t next = at;
  return DecodeUtf8(bytes, &next) ? next - at : 0;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    // ASCII, which most texts mostly are, eight bytes a step.
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::uint64_t word = 0;
    while (at + sizeof word <= bytes.size()) {
      std::memcpy(&word, bytes.data() + at, sizeof word);
      if ((word & kHighBits) != 0) break;
      at += sizeof word;
    }
    if (at == bytes.size()) break;
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // The three-byte forms of Japanese text (no overlong form, no
    // surrogate after E1 to EF but ED), checked here, the rest decoded.
    if (lead >= 0xE1 && lead != 0xED && at + 2 < bytes.size() &&
        (static_cast<unsigned char>(bytes[at + 1]) & 0xC0) == 0x80 &&
        (static_cast<unsigned char>(bytes[at + 2]) & 0xC0) == 0x80 && lead <= 0xEF) {
      at += 3;
      continue;
    }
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
      const bool double_byte =
          IsCp932LeadByte(static_cast<unsigned char>(bytes[at])) && at + 1 < bytes.size();
      length = double_byte ? 2 : 1;
      add(bytes.substr(at, length), false);
    }
    at += length;
  }
  return runs;
}

}  // namespace mirn
