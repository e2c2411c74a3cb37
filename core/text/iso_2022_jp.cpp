#include "core/text/iso_2022_jp.h"

#include "core/text/cp932.h"

namespace mirn {
namespace {

constexpr char kEscape = '\x1B';
constexpr std::string_view kMark = "\x81\xAC";  // 〓

enum class Set { kAscii, kJis0208, kKatakana, kUnknownDouble };

bool InGraphicRange(unsigned char byte) { return byte >= 0x21 && byte <= 0x7E; }

// The set the escape sequence whose bytes after ESC begin `rest` selects,
// and how many bytes those are; 0 when it is none that ISO-2022-JP mail uses.
std::size_t EscapeLength(std::string_view rest, Set* set) {
  const auto starts = [&rest](std::string_view prefix) { return rest.starts_with(prefix); };
  if (starts("(B") || starts("(J")) {
    *set = Set::kAscii;
    return 2;
  }
  if (starts("(I")) {
    *set = Set::kKatakana;
    return 2;
  }
  if (starts("$@") || starts("$B") || starts("$(B") || starts("$(O") || starts("$(Q")) {
    // JIS X 0213 plane 1 holds JIS X 0208 as it is; its additions have no
    // place in CP932 and come out as unreadable.
    *set = Set::kJis0208;
    return starts("$(") ? 3 : 2;
  }
  if (starts("$A") || starts("$(C") || starts("$(D") || starts("$(P")) {
    *set = Set::kUnknownDouble;
    return starts("$(") ? 3 : 2;
  }
  return 0;
}

// The CP932 bytes of the JIS X 0208 pair j1 j2 (each 0x21-0x7E).
void AppendShiftJis(unsigned char j1, unsigned char j2, std::string& out) {
  const unsigned lead = ((j1 + 1u) >> 1) + (j1 <= 0x5E ? 0x70u : 0xB0u);
  unsigned trail = 0;
  if (j1 & 1u) {
    trail = j2 + (j2 >= 0x60 ? 0x20u : 0x1Fu);
  } else {
    trail = j2 + 0x7Eu;
  }
  out.push_back(static_cast<char>(lead));
  out.push_back(static_cast<char>(trail));
}

}  // namespace

bool HoldsIso2022JpEscapes(std::string_view bytes) {
  for (std::size_t at = bytes.find(kEscape); at != std::string_view::npos;
       at = bytes.find(kEscape, at + 1)) {
    Set set = Set::kAscii;
    if (EscapeLength(bytes.substr(at + 1), &set) > 0 && set != Set::kAscii) return true;
  }
  return false;
}

Iso2022JpText Cp932FromIso2022Jp(std::string_view bytes) {
  Iso2022JpText text;
  std::string& out = text.cp932;
  out.reserve(bytes.size());
  const auto unreadable = [&] {
    out += kMark;
    ++text.unreadable;
  };
  Set set = Set::kAscii;
  Set shifted_from = Set::kAscii;  // the set SI goes back to
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == static_cast<unsigned char>(kEscape)) {
      if (bytes.substr(i + 1).starts_with("&@")) {  // announces JIS X 0208-1990
        i += 3;
        continue;
      }
      Set chosen = set;
      if (const std::size_t length = EscapeLength(bytes.substr(i + 1), &chosen)) {
        set = chosen;
        i += 1 + length;
      } else {
        unreadable();
        ++i;
      }
      continue;
    }
    if (byte == 0x0E || byte == 0x0F) {  // SO, SI
      if (byte == 0x0E && set != Set::kKatakana) {
        shifted_from = set;
        set = Set::kKatakana;
      } else if (byte == 0x0F && set == Set::kKatakana) {
        set = shifted_from;
      }
      ++i;
      continue;
    }
    if (byte >= 0xA1 && byte <= 0xDF) {
      // Half-width katakana sent as 8-bit bytes are those bytes in CP932.
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    if (byte >= 0x80) {
      unreadable();
      ++i;
      continue;
    }
    if (!InGraphicRange(byte) || set == Set::kAscii) {
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    if (set == Set::kKatakana) {
      if (byte <= 0x5F) {
        out.push_back(static_cast<char>(byte + 0x80));
      } else {
        unreadable();
      }
      ++i;
      continue;
    }
    // A double-byte set: a pair of graphic bytes, or a cut character.
    if (i + 1 >= bytes.size() || !InGraphicRange(static_cast<unsigned char>(bytes[i + 1]))) {
      unreadable();
      ++i;
      continue;
    }
    if (set == Set::kJis0208) {
      const std::size_t start = out.size();
      AppendShiftJis(byte, static_cast<unsigned char>(bytes[i + 1]), out);
      std::size_t length = 0;
      if (!DecodeCp932(std::string_view(out).substr(start), &length)) {
        out.resize(start);
        unreadable();
      }
    } else {
      unreadable();
    }
    i += 2;
  }
  return text;
}

}  // namespace mirn
