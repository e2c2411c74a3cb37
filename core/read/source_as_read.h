// Whether a source is read as its CP932 bytes stand, known from its start:
// then its records are those of its lines, and a caller may convert it
// without holding it whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/read/source_reading.h"

namespace mirn {

// How the bytes of a source that is converted without holding it whole are
// its text.
struct SourceText {
  SourceEncoding encoding = SourceEncoding::kCp932;
  std::uint64_t begin = 0;   // where the text begins: past a byte-order mark
  bool strict_utf8 = false;  // taken for UTF-8 from its start: a byte that is
                             // not UTF-8 means that the file is not UTF-8
  bool ascii_only = false;   // its start was ASCII alone: a byte past ASCII
                             // leaves the encoding to the file read whole
  bool operator==(const SourceText&) const = default;
};

// How a file read under `reading` is read, whatever follows `head` (its
// first bytes; `whole` when that is all of it), when its records are those
// of its lines: no heading kept apart, no lines joined, no question to ask.
// Nothing when the start does not tell. A file without a mark whose start
// is UTF-8 (with a character beyond ASCII, its last line end cut off) is
// taken for UTF-8 with strict_utf8; one whose start is ASCII alone is taken
// for CP932 with ascii_only.
std::optional<SourceText> StreamedText(const SourceReading& reading, std::string_view head,
                                       bool whole);

// True when reading a file under `reading` keeps its bytes as they stand,
// whatever follows `head` (its first bytes; `whole` when that is all of
// it): no heading kept apart, no lines joined, the program's own rules (the
// automatic choice takes them for a CP932 source), no byte-order mark of a
// Unicode encoding, and not valid UTF-8 (a bare UTF-8 file is converted).
// False also when the start does not tell.
bool ReadsAsItStands(const SourceReading& reading, std::string_view head, bool whole);


}  // namespace mirn
