#include "core/source_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/cp932.h"

namespace mirn {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

// The CP932 text being written: at most two bytes per character, so the
// room for them is checked once per character.
class Encoder {
 public:
  explicit Encoder(std::size_t size_hint)
      : table_(Cp932EncodingTable()) {
    out_.bytes.resize(size_hint + 16);
    w_ = out_.bytes.data();
    end_ = w_ + out_.bytes.size();
  }

  void MakeRoom(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - w_) >= bytes) return;
    const std::size_t used = static_cast<std::size_t>(w_ - out_.bytes.data());
    out_.bytes.resize(out_.bytes.size() * 2 + bytes);
    w_ = out_.bytes.data() + used;
    end_ = out_.bytes.data() + out_.bytes.size();
  }
  // Room for `bytes` in all, at once.
  void Reserve(std::size_t bytes) {
    if (out_.bytes.size() >= bytes) return;
    const std::size_t used = static_cast<std::size_t>(w_ - out_.bytes.data());
    out_.bytes.resize(bytes);
    w_ = out_.bytes.data() + used;
    end_ = out_.bytes.data() + out_.bytes.size();
  }
  void PutAscii(char c) {
    MakeRoom(1);
    *w_++ = c;
  }
  void PutAscii8(const unsigned char* bytes) {
    MakeRoom(8);
    std::memcpy(w_, bytes, 8);
    w_ += 8;
  }
  void Put(char32_t code_point) {
    MakeRoom(2);
    if (code_point < 0x80) {
      *w_++ = static_cast<char>(code_point);
      return;
    }
    const std::uint16_t bytes = code_point <= 0xFFFF ? table_[code_point] : 0;
    if (bytes != 0) {
      if (bytes > 0xFF) *w_++ = static_cast<char>(bytes >> 8);
      *w_++ = static_cast<char>(bytes & 0xFF);
      return;
    }
    ++out_.substitution_count;
    if (out_.first_substitutions.size() < kFirstShownCount) {
      out_.first_substitutions.push_back(
          {static_cast<std::size_t>(w_ - out_.bytes.data()), code_point});
    }
    *w_++ = kSubstituteMark[0];
    *w_++ = kSubstituteMark[1];
  }

  DecodedSource Take() {
    out_.bytes.resize(static_cast<std::size_t>(w_ - out_.bytes.data()));
    return std::move(out_);
  }

 private:
  const std::uint16_t* table_;
  DecodedSource out_;
  char* w_;
  char* end_;
};

// Converts UTF-8 text. `strict`: nothing at the first sequence that is not
// UTF-8, or when no sequence is longer than a byte; otherwise such a sequence
// counts as U+FFFD.
std::optional<DecodedSource> FromUtf8(std::string_view text, bool strict) {
  // A file that may turn out not to be UTF-8 (most often CP932, found at its
  // first Japanese character) gets a small buffer first, which grows.
  constexpr std::size_t kFirstGuess = std::size_t{1} << 20;
  Encoder encoder(strict ? std::min(text.size(), kFirstGuess) : text.size());
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const auto* p = begin;
  bool multi_byte = false;
  bool reserved = !strict;
  while (p < end) {
    // Past its first part the file is taken for UTF-8, whose CP932 text is
    // never longer than itself: room for all of it, once.
    if (!reserved && static_cast<std::size_t>(p - begin) >= kFirstGuess / 2) {
      encoder.Reserve(text.size() + 16);
      reserved = true;
    }
    // Runs of ASCII, eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      if ((chunk & 0x8080808080808080ULL) != 0) break;
      encoder.PutAscii8(p);
      p += 8;
    }
    if (p == end) break;
    const unsigned char b = *p;
    if (b < 0x80) {
      encoder.PutAscii(static_cast<char>(b));
      ++p;
      continue;
    }
    // The three-byte form of nearly all Japanese text, decoded here; the
    // others through the general decoder.
    if (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
        (p[2] & 0xC0) == 0x80) {
      encoder.Put((static_cast<char32_t>(b & 0x0F) << 12) |
                  (static_cast<char32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      p += 3;
      multi_byte = true;
      continue;
    }
    std::size_t i = static_cast<std::size_t>(p - begin);
    const std::optional<char32_t> c = DecodeUtf8(text, &i);
    if (!c && strict) return std::nullopt;
    encoder.Put(c.value_or(kReplacement));
    multi_byte = true;
    p = begin + i;
  }
  if (strict && !multi_byte) return std::nullopt;
  return encoder.Take();
}

DecodedSource FromUtf16(std::string_view text, bool big_endian) {
  Encoder encoder(text.size() / 2 * 2);
  const auto unit = [&](std::size_t k) -> char32_t {
    const auto a = static_cast<unsigned char>(text[k]);
    const auto b = static_cast<unsigned char>(text[k + 1]);
    return big_endian ? (a << 8) | b : (b << 8) | a;
  };
  std::size_t i = 0;
  while (i + 1 < text.size()) {
    const char32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && unit(i) >= 0xDC00 &&
        unit(i) <= 0xDFFF) {
      encoder.Put(0x10000 + ((u - 0xD800) << 10) + (unit(i) - 0xDC00));
      i += 2;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      encoder.Put(kReplacement);  // a surrogate without its pair
    } else {
      encoder.Put(u);
    }
  }
  if (i < text.size()) encoder.Put(kReplacement);  // an odd last byte
  return encoder.Take();
}

}  // namespace

std::optional<SourceEncoding> MarkedEncoding(std::string_view bytes, EncodingChoice choice) {
  const bool utf8_bom = bytes.starts_with(kUtf8Bom);
  switch (choice) {
    case EncodingChoice::kCp932: return SourceEncoding::kCp932;
    case EncodingChoice::kUtf8: return utf8_bom ? SourceEncoding::kUtf8Bom : SourceEncoding::kUtf8;
    case EncodingChoice::kUtf16Le: return SourceEncoding::kUtf16Le;
    case EncodingChoice::kUtf16Be: return SourceEncoding::kUtf16Be;
    case EncodingChoice::kAuto: break;
  }
  if (utf8_bom) return SourceEncoding::kUtf8Bom;
  if (bytes.starts_with(kUtf16LeBom)) return SourceEncoding::kUtf16Le;
  if (bytes.starts_with(kUtf16BeBom)) return SourceEncoding::kUtf16Be;
  return std::nullopt;
}

std::optional<DecodedSource> DecodeBareUtf8(std::string_view bytes) {
  // Before anything is written, the first byte that is not ASCII tells: a
  // file of ASCII alone, or one whose first such byte begins no UTF-8
  // sequence (CP932, nearly always), is not copied on the way to learning it.
  std::size_t first = 0;
  for (; bytes.size() - first >= 8; first += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, bytes.data() + first, 8);
    if ((chunk & 0x8080808080808080ULL) != 0) break;
  }
  while (first < bytes.size() && static_cast<unsigned char>(bytes[first]) < 0x80) ++first;
  if (first == bytes.size()) return std::nullopt;
  std::size_t i = first;
  if (!DecodeUtf8(bytes, &i)) return std::nullopt;
  return FromUtf8(bytes, true);
}

DecodedSource DecodeSource(std::string bytes, SourceEncoding encoding) {
  const std::string_view text(bytes);
  switch (encoding) {
    case SourceEncoding::kCp932: {
      DecodedSource same;
      same.bytes = std::move(bytes);
      return same;
    }
    case SourceEncoding::kUtf8: return *FromUtf8(text, false);
    case SourceEncoding::kUtf8Bom: return *FromUtf8(text.substr(kUtf8Bom.size()), false);
    case SourceEncoding::kUtf16Le:
      return FromUtf16(text.starts_with(kUtf16LeBom) ? text.substr(2) : text, false);
    case SourceEncoding::kUtf16Be:
      return FromUtf16(text.starts_with(kUtf16BeBom) ? text.substr(2) : text, true);
  }
  return {};
}

}  // namespace mirn
