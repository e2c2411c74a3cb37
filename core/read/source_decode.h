// Recognising the encoding of a source file and turning a Unicode source
// into CP932 bytes once, at reading. What CP932 cannot hold becomes the
// substitute mark "〓", and where it stood is kept for the report.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/byte_buffer.h"
#include "core/read/source_reading.h"

namespace mirn {

// The byte-order mark of UTF-8, dropped from the text it begins.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The encoding of `bytes` under `choice` as far as it shows without reading
// the text: a forced choice as it stands (kUtf8 with a UTF-8 mark gives
// kUtf8Bom, so that the mark is dropped); kAuto: a UTF-8 or UTF-16 byte-order
// mark; nothing for kAuto without a mark (DecodeBareUtf8 tells then).
std::optional<SourceEncoding> MarkedEncoding(std::string_view bytes, EncodingChoice choice);

// A character CP932 cannot hold, where its "〓" stands in the CP932 text.
struct Substitution {
  std::size_t offset = 0;  // byte offset of the mark in DecodedSource::bytes
  char32_t code_point = 0;
  bool operator==(const Substitution&) const = default;
};

struct DecodedSource {
  ByteBuffer bytes;  // CP932
  std::size_t substitution_count = 0;
  std::vector<Substitution> first_substitutions;  // at most kFirstShownCount
  // The line starts of all of `bytes`, found while a large text was decoded
  // (SourceLines::FromScan).
  std::optional<LineScan> lines;
};

// The CP932 text of `bytes` read as `encoding` (its byte-order mark dropped).
// kCp932 returns the bytes unchanged. A sequence that is not well formed in
// the encoding counts as the character U+FFFD and becomes "〓" too.
DecodedSource DecodeSource(std::string_view bytes, SourceEncoding encoding);

// What a pass over UTF-8 text finds without keeping its CP932 form: the
// records are then decoded when they are asked for (SourceLines::FromUtf8).
struct Utf8Survey {
  std::size_t substitution_count = 0;
  // Stretches [first, second) of the text, in order, that together hold its
  // first kFirstShownCount substitutions (or all of them).
  std::vector<std::pair<std::size_t, std::size_t>> marked;
  // The line starts of all of the text, found in the same pass.
  std::optional<LineScan> lines;
};

// The survey of `text`, decoded as DecodeSource decodes it (a sequence that
// is not well formed counts as U+FFFD), on every usable core for a large
// text. Memory running out is std::bad_alloc.
Utf8Survey SurveyUtf8(std::string_view text);

// The same for `bytes` when DecodeBareUtf8 would decode them: valid UTF-8
// holding at least one multi-byte sequence; nothing otherwise.
std::optional<Utf8Survey> SurveyBareUtf8(std::string_view bytes);

// What a pass over UTF-16 text finds without keeping its CP932 form: the
// records are then decoded when they are asked for (SourceLines::FromUtf16).
struct Utf16Survey {
  std::size_t substitution_count = 0;
  // Stretches of the text's bytes, as Utf8Survey::marked.
  std::vector<std::pair<std::size_t, std::size_t>> marked;
  // The text a byte a unit: a unit below U+0080 as its byte, any other (and
  // an odd last byte) as 0x80. Its line ends, quotes and separators are
  // where the CP932 text has them, a unit apart: the records' starts and
  // joins are found in it, and it is given up once they are.
  ByteBuffer narrowed;
  // The line starts of all of `narrowed`, found in the same pass.
  std::optional<LineScan> lines;
};

// The survey of UTF-16 `text` (its byte-order mark left out), decoded as
// DecodeSource decodes it, on every usable core for a large text. Memory
// running out is std::bad_alloc.
Utf16Survey SurveyUtf16(std::string_view text, bool big_endian);

// The bytes of a UTF-16 byte-order mark at the start of `bytes` read as
// `encoding` (kUtf16Le or kUtf16Be): 2, or 0 when there is none.
std::size_t Utf16MarkBytes(std::string_view bytes, SourceEncoding encoding);

// The CP932 text of `bytes` when they are valid UTF-8 holding at least one
// multi-byte sequence; nothing otherwise. Reading and converting are one pass,
// which stops at the first byte that is not UTF-8.
std::optional<DecodedSource> DecodeBareUtf8(std::string_view bytes);

}  // namespace mirn
