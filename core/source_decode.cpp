#include "core/source_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/cp932.h"
#include "core/unicode_decoder.h"

namespace mirn {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Room for the CP932 text of a whole source: seldom longer than the source.
std::size_t WholeRoom(std::string_view text) { return text.size() + (std::size_t{2} << 20); }

// Decodes `text` piece after piece, the room for each piece made before it:
// the buffer has `first_room` bytes for the first piece and `later_room`
// after it, and grows only for text longer than that.
template <typename DecodePiece>
DecodedSource DecodeInPieces(std::string_view text, std::size_t first_room,
                             std::size_t later_room, DecodeMarks& marks,
                             DecodePiece decode_piece) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  DecodedSource out;
  out.bytes.resize(first_room);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  std::size_t used = 0;
  while (p < end) {
    const unsigned char* stop = end - p > static_cast<std::ptrdiff_t>(kPiece) ? p + kPiece : end;
    const std::size_t room = DecodedRoom(static_cast<std::size_t>(stop - p));
    if (out.bytes.size() - used < room) out.bytes.resize(std::max(out.bytes.size() * 2, used + room));
    std::size_t written = 0;
    p = decode_piece(p, stop, end, out.bytes.data() + used, used, marks, &written);
    used += written;
    if (marks.not_utf8) break;
    if (out.bytes.size() < later_room) out.bytes.resize(later_room);
  }
  out.bytes.resize(used);
  out.substitution_count = marks.count;
  out.first_substitutions = std::move(marks.first);
  return out;
}

// Converts UTF-8 text. `strict`: nothing at the first sequence that is not
// UTF-8, or when no sequence is longer than a byte; otherwise such a sequence
// counts as U+FFFD.
std::optional<DecodedSource> FromUtf8(std::string_view text, bool strict) {
  // A file that may turn out not to be UTF-8 (most often CP932, found at its
  // first Japanese character) gets room for its first piece only, and for
  // all of it once that piece was UTF-8.
  const std::size_t room =
      strict ? DecodedRoom(std::min(text.size(), std::size_t{1} << 20)) : WholeRoom(text);
  DecodeMarks marks;
  DecodedSource decoded = DecodeInPieces(
      text, room, WholeRoom(text), marks,
      [strict](const unsigned char* p, const unsigned char* stop, const unsigned char* end,
               char* out, std::size_t base, DecodeMarks& marks, std::size_t* written) {
        return DecodeUtf8Text(p, stop, end, strict, out, base, marks, written);
      });
  if (strict && (marks.not_utf8 || !marks.multi_byte)) return std::nullopt;
  return decoded;
}

DecodedSource FromUtf16(std::string_view text, bool big_endian) {
  DecodeMarks marks;
  return DecodeInPieces(
      text, WholeRoom(text), WholeRoom(text), marks,
      [big_endian](const unsigned char* p, const unsigned char* stop, const unsigned char* end,
                   char* out, std::size_t base, DecodeMarks& marks, std::size_t* written) {
        return DecodeUtf16Text(p, stop, end, big_endian, out, base, marks, written);
      });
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
      same.bytes = std::string(text);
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
