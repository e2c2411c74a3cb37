// Which field of a record a byte belongs to, under the same rules as the
// splitters, so that a report can name the field of a character or a quote.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/fields/split_line.h"

namespace mirn {

// The 1-based field of `line` that holds byte `offset` when the line is split
// with `separator` (a line holding a TAB is split at its TABs). A delimiter
// counts to the field it ends; an offset past the end gives the field that
// would follow the last byte.
std::size_t FieldAtOffset(std::string_view line, std::size_t offset, char separator);
// The same under either rules.
std::size_t FieldAtOffset(std::string_view line, std::size_t offset, Splitting splitting);

// The number of double-quote bytes in `line`.
std::size_t QuoteCount(std::string_view line);

}  // namespace mirn
