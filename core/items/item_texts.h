// The texts of the two assignment lists, fixed byte by byte, and the rule that
// reads a destination item's source column back.
//
// Source item text:       "[" + column "@@" + "] : " + field value
// Destination item text:  name (10 bytes) + ": [" + column "@@" or "--"
//                         + "] : " + value shown
// Every reader takes bytes 1-10 of a destination item text as the name and
// bytes 14-15 as the column marker, and the value of a source item text from
// byte 8 on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/items/text_list.h"

namespace mirn {

// Width in bytes of the name part of a destination item text; the longest
// item name accepted.
inline constexpr std::size_t kItemNameWidth = 10;

// The highest column the two bytes of a column marker, and the two digits of
// a stored format, can hold.
inline constexpr std::size_t kMaxMarkerColumn = 99;

// The source fields list shows at most this many fields of a record: every
// column it offers fits a marker. Its "[--]" entry then stands for column
// 100, which no marker holds: an item without source stays "--" there, and
// writes an empty value whatever the record's width.
inline constexpr std::size_t kMaxListedFields = kMaxMarkerColumn;

// The column marker of an item without source.
inline constexpr std::string_view kNoSourceMarker = "--";

std::string SourceItemText(std::size_t column, std::string_view value);

// The value part of a source item text (from byte 8 on).
std::string_view SourceItemValue(std::string_view source_item_text);

// `name` is cut or padded with blanks to exactly 10 bytes.
std::string PadItemName(std::string_view name);

// A column past kMaxMarkerColumn gives the text of an item without source.
std::string DestItemText(std::string_view name, std::size_t column, std::string_view value);
std::string UnassignedItemText(std::string_view name);  // "--" and "///新規項目///"

// Bytes 1-10 and 14-15 of a destination item text (shorter texts give what
// they hold).
std::string_view ItemName(std::string_view dest_item_text);
std::string_view ItemMarker(std::string_view dest_item_text);

// An item name without the blanks that pad it to 10 bytes.
std::string_view TrimmedItemName(std::string_view name);

// The source column of a destination item text: "--" gives
// `field_entry_count`, the entry count of the source fields list (the column
// just past the fields shown), anything else its numeric value (not a number
// gives 0).
int ItemSourceColumn(std::string_view dest_item_text, std::size_t field_entry_count);

// The value a destination item shows for column `column` of the source
// fields list `fields`: the value part of entry `column` (1-based); for the
// last entry, "[--] : ///新規項目///", its value part; for any column without
// an entry, nothing. (The writer takes its values from the fields of each
// record through the column plan instead.)
std::string ListedValue(const TextList& fields, int column);

}  // namespace mirn
