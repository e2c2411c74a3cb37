/*
 * Builds the lines of both assignment lists and reads them back by fixed byte offsets, so a
 * changed prefix or width must change in its reader too. The views returned point into the
 * caller's text, which must outlive them.
 */
#include "core/items/item_texts.h"

#include "core/text/fixed_texts.h"
#include "core/text/number_forms.h"

namespace mirn {

std::string SourceItemText(std::size_t column, std::string_view value) {
  std::string text = "[" + FormatAt2(static_cast<std::int64_t>(column)) + "] : ";
  text.append(value);
  return text;
}

std::string_view SourceItemValue(std::string_view source_item_text) {
  // The prefix "[05] : " is 7 bytes; a text no longer than that has an empty value.
  return source_item_text.size() > 7 ? source_item_text.substr(7) : std::string_view();
}

std::string PadItemName(std::string_view name) {
  std::string padded(name.substr(0, kItemNameWidth));
  padded.resize(kItemNameWidth, ' ');
  return padded;
}

std::string DestItemText(std::string_view name, std::size_t column, std::string_view value) {
  // Column 100 would need three digits and shift the value, so it becomes "--" and `value` is
  // dropped.
  if (column > kMaxMarkerColumn) return UnassignedItemText(name);
  std::string text = PadItemName(name);
  text += ": [";
  text += FormatAt2(static_cast<std::int64_t>(column));
  text += "] : ";
  text.append(value);
  return text;
}

std::string UnassignedItemText(std::string_view name) {
  std::string text = PadItemName(name);
  text += ": [--] : ";
  text.append(kNoSourceValue);
  return text;
}

std::string_view ItemName(std::string_view dest_item_text) {
  return dest_item_text.substr(0, kItemNameWidth);
}

std::string_view ItemMarker(std::string_view dest_item_text) {
  // The marker starts at offset 13, after the name and ": ["; substr would throw on a shorter
  // text.
  if (dest_item_text.size() <= kItemNameWidth + 3) return {};
  return dest_item_text.substr(kItemNameWidth + 3, 2);
}

int ItemSourceColumn(std::string_view dest_item_text, std::size_t field_entry_count) {
  const std::string_view marker = ItemMarker(dest_item_text);
  // With 5 entries "--" gives 5, which ListedValue reads as index 4, the last entry.
  if (marker == kNoSourceMarker) return static_cast<int>(field_entry_count);
  return ParseLeadingNumber(marker);
}

std::string ListedValue(const TextList& fields, int column) {
  // Rejecting columns below 1 first keeps the cast and the subtraction from wrapping.
  if (column < 1 || static_cast<std::size_t>(column) > fields.Count()) return {};
  return std::string(SourceItemValue(fields.Text(static_cast<std::size_t>(column) - 1)));
}

std::string_view TrimmedItemName(std::string_view name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

}  // namespace mirn
