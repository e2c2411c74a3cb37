// Recognising the encoding of a source file and turning a Unicode source
// into CP932 bytes once, at reading. What CP932 cannot hold becomes the
// substitute mark "〓", and where it stood is kept for the report.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/source_reading.h"

namespace mirn {

// The encoding of `bytes` under `choice`. kAuto: a UTF-8 or UTF-16 byte-order
// mark decides; without one, a file that is valid UTF-8 and holds at least
// one multi-byte sequence is kUtf8, anything else kCp932. A forced choice is
// taken as it stands (kUtf8 with a UTF-8 mark gives kUtf8Bom, so that the
// mark is dropped).
SourceEncoding RecogniseEncoding(std::string_view bytes, EncodingChoice choice);

// A character CP932 cannot hold, where its "〓" stands in the CP932 text.
struct Substitution {
  std::size_t offset = 0;  // byte offset of the mark in DecodedSource::bytes
  char32_t code_point = 0;
  bool operator==(const Substitution&) const = default;
};

struct DecodedSource {
  std::string bytes;  // CP932
  std::size_t substitution_count = 0;
  std::vector<Substitution> first_substitutions;  // at most kFirstShownCount
};

// The CP932 text of `bytes` read as `encoding` (its byte-order mark dropped).
// kCp932 returns the bytes unchanged. A sequence that is not well formed in
// the encoding counts as the character U+FFFD and becomes "〓" too.
DecodedSource DecodeSource(std::string bytes, SourceEncoding encoding);

}  // namespace mirn
