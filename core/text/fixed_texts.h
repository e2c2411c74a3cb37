// The program's fixed texts that take part in byte layouts, as CP932 bytes.
// (A hex escape swallows every hex digit after it, so a constant that goes on
// with a digit or letter after an escape is split into adjacent literals.)
#pragma once

#include <string_view>

namespace mirn {

// "新規項目": the name of an added item, 8 bytes.
inline constexpr std::string_view kNewItemName = "\x90\x56\x8B\x4B\x8D\x80\x96\xDA";

// "項目": the start of the names the assignment window makes up ("項目01").
inline constexpr std::string_view kItemWord = "\x8D\x80\x96\xDA";

// "///新規項目///": the value shown for an item without source.
inline constexpr std::string_view kNoSourceValue =
    "///\x90\x56\x8B\x4B\x8D\x80\x96\xDA///";

// "[--] : ///新規項目///": the last entry of the source fields list.
inline constexpr std::string_view kNoSourceEntry =
    "[--] : ///\x90\x56\x8B\x4B\x8D\x80\x96\xDA///";

// "新規項目  : [--] : ///新規項目///": a new, unassigned destination item.
inline constexpr std::string_view kNewItemText =
    "\x90\x56\x8B\x4B\x8D\x80\x96\xDA  : [--] : ///\x90\x56\x8B\x4B\x8D\x80\x96\xDA///";

// The last entry of the destination items list; not a destination item.
inline constexpr std::string_view kEndMarker = "----End Of List---";

}  // namespace mirn
