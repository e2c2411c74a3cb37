// Whether a source is read as its CP932 bytes stand, known from its start:
// then its records are those of its lines, and a caller may convert it
// without holding it whole.
#pragma once

#include <string_view>

#include "core/source_reading.h"

namespace mirn {

// True when reading a file under `reading` keeps its bytes as they stand,
// whatever follows `head` (its first bytes; `whole` when that is all of
// it): no heading kept apart, no lines joined, the program's own rules (the
// automatic choice takes them for a CP932 source), no byte-order mark of a
// Unicode encoding, and not valid UTF-8 (a bare UTF-8 file is converted).
// False also when the start does not tell.
bool ReadsAsItStands(const SourceReading& reading, std::string_view head, bool whole);

}  // namespace mirn
