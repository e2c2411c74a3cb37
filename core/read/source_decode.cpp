#include "core/read/source_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "core/text/cp932.h"
#include "core/read/unicode_decoder.h"
#include "core/platform/usable_cores.h"

namespace mirn {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Below twice this a text is decoded on one thread; above it each thread
// takes at least this much.
constexpr std::size_t kPartBytes = std::size_t{4} << 20;

// The first place at `at` or later where a part of `text` may begin, so that
// the parts decoded apart give what the whole decoded gives: in UTF-8 before
// an ASCII byte, which no sequence holds; in UTF-16 at a unit that is no low
// surrogate, which nothing before it pairs with.
std::size_t PartStart(std::string_view text, std::size_t at, bool utf16, bool big_endian) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (!utf16) {
    while (at < text.size() && byte(at) >= 0x80) ++at;
    return at;
  }
  at -= at % 2;
  while (at + 1 < text.size() && ((big_endian ? byte(at) : byte(at + 1)) & 0xFC) == 0xDC) at += 2;
  return std::min(at, text.size());
}

using DecodeText = const unsigned char* (*)(const unsigned char*, const unsigned char*,
                                            const unsigned char*, bool, char*, std::size_t,
                                            DecodeMarks&, std::size_t*);

// Decodes `text` with `decode` (given `flag`), in parts on every usable core
// for a large text, each part into a buffer of its own, then into one
// buffer. Memory running out in a part is std::bad_alloc.
DecodedSource DecodeInParts(std::string_view text, bool utf16, bool big_endian,
                            DecodeText decode, bool flag, DecodeMarks& marks) {
  const std::size_t size = text.size();
  const std::size_t parts = std::max<std::size_t>(1, std::min(UsableCores(), size / kPartBytes));
  std::vector<std::size_t> starts(parts + 1, size);
  starts[0] = 0;
  for (std::size_t i = 1; i < parts; ++i) {
    starts[i] = std::max(starts[i - 1], PartStart(text, size / parts * i, utf16, big_endian));
  }
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  std::vector<ByteBuffer> decoded(parts);
  std::vector<DecodeMarks> part_marks(parts);
  std::vector<char> failed(parts, 0);
  RunParts(parts, [&](std::size_t i) {
    try {
      ByteBuffer& out = decoded[i];
      out.resize(DecodedRoom(starts[i + 1] - starts[i]));
      std::size_t written = 0;
      decode(begin + starts[i], begin + starts[i + 1], begin + starts[i + 1], flag, out.data(), 0,
             part_marks[i], &written);
      out.resize(written);
    } catch (...) {
      failed[i] = 1;
    }
  });
  if (std::find(failed.begin(), failed.end(), 1) != failed.end()) throw std::bad_alloc();

  DecodedSource out;
  std::vector<std::size_t> offsets(parts + 1, 0);
  for (std::size_t i = 0; i < parts; ++i) {
    const DecodeMarks& found = part_marks[i];
    offsets[i + 1] = offsets[i] + decoded[i].size();
    marks.count += found.count;
    marks.not_utf8 = marks.not_utf8 || found.not_utf8;
    marks.multi_byte = marks.multi_byte || found.multi_byte;
    for (const Substitution& mark : found.first) {
      if (marks.first.size() < kFirstShownCount) {
        marks.first.push_back({offsets[i] + mark.offset, mark.code_point});
      }
    }
  }
  if (marks.not_utf8 && flag) return out;  // strict UTF-8 that is not
  if (parts == 1) {
    out.bytes = std::move(decoded[0]);
  } else {
    out.bytes.resize(offsets[parts]);
    RunParts(parts, [&](std::size_t i) {
      std::memcpy(out.bytes.data() + offsets[i], decoded[i].data(), decoded[i].size());
      ByteBuffer().swap(decoded[i]);
    });
  }
  out.substitution_count = marks.count;
  out.first_substitutions = marks.first;
  return out;
}

const unsigned char* DecodeUtf16Le(const unsigned char* p, const unsigned char* stop,
                                   const unsigned char* end, bool, char* out, std::size_t base,
                                   DecodeMarks& marks, std::size_t* written) {
  return DecodeUtf16Text(p, stop, end, false, out, base, marks, written);
}

const unsigned char* DecodeUtf16Be(const unsigned char* p, const unsigned char* stop,
                                   const unsigned char* end, bool, char* out, std::size_t base,
                                   DecodeMarks& marks, std::size_t* written) {
  return DecodeUtf16Text(p, stop, end, true, out, base, marks, written);
}

// Converts UTF-8 text. `strict`: nothing at the first sequence that is not
// UTF-8, or when no sequence is longer than a byte; otherwise such a sequence
// counts as U+FFFD.
std::optional<DecodedSource> FromUtf8(std::string_view text, bool strict) {
  DecodeMarks marks;
  DecodedSource decoded = DecodeInParts(text, false, false, DecodeUtf8Text, strict, marks);
  if (strict && (marks.not_utf8 || !marks.multi_byte)) return std::nullopt;
  return decoded;
}

DecodedSource FromUtf16(std::string_view text, bool big_endian) {
  DecodeMarks marks;
  return DecodeInParts(text, true, big_endian, big_endian ? DecodeUtf16Be : DecodeUtf16Le, false,
                       marks);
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

DecodedSource DecodeSource(std::string_view text, SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::kCp932: {
      DecodedSource same;
      same.bytes.assign(text.begin(), text.end());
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
