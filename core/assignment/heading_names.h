// The heading line of a source as the names of the initial destination
// items and as names for source columns.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/items/column_list.h"
#include "core/read/conversion_source.h"
#include "core/items/text_list.h"

namespace mirn {

// The first bytes of `text` that fit in `width`, never cutting a double-byte
// character in two.
std::string_view CutOnCharacter(std::string_view text, std::size_t width);

// The headings of data.SrcReading's heading line, split under the conversion
// mode's rules, as they stand (empty when the source has no heading line).
std::vector<std::string> Headings(const ConversionSource& data);

// The item name of each heading: cut to 10 bytes on a character boundary; a
// name that an earlier heading's already is gets the smallest number from 2
// that makes it distinct ("氏名", "氏名2"), the heading cut shorter to make
// room for it. An empty heading gives an empty name.
std::vector<std::string> DistinctItemNames(const std::vector<std::string>& headings);

// Gives each destination item the name DistinctItemNames gives the heading
// of its position, padded with blanks; an item whose
// heading is missing or empty keeps its name. The items keep their columns.
// Headings beyond the items (record 1 shorter than the heading line) add
// items of their own, each taking the column of its heading. `items` is the
// initial list, ending with the end marker.
void NameItemsFromHeadings(const ConversionSource& data, TextList& items);

}  // namespace mirn
