/*
 * Splits the heading line into headings, makes distinct item names of them and writes those names
 * into the initial destination items. Names and headings share one index, counted from 0, while
 * columns count from 1. Names are measured in CP932 bytes, and each cut goes through
 * CutOnCharacter.
 */
#include "core/assignment/heading_names.h"

#include <algorithm>

#include "core/text/cp932.h"
#include "core/assignment/item_lists.h"
#include "core/items/item_texts.h"
#include "core/fields/split_line.h"
#include "core/convert/split_record.h"

namespace mirn {

// Walks from the start because a byte alone does not tell whether it is a trail byte. Two
// double-byte characters cut to width 3 give 2 bytes, not 3. A lead byte at the very end counts as
// one.
std::string_view CutOnCharacter(std::string_view text, std::size_t width) {
  std::size_t end = 0;
  while (end < text.size()) {
    const bool double_byte = IsCp932LeadByte(static_cast<unsigned char>(text[end]));
    const std::size_t length = double_byte && end + 1 < text.size() ? 2 : 1;
    if (end + length > width) break;
    end += length;
  }
  return text.substr(0, end);
}

std::vector<std::string> Headings(const ConversionSource& data) {
  if (!data.SrcReading.has_heading) return {};
  FieldList fields;
  const Splitting splitting = SplittingOf(data);
  SplitLine(data.SrcReading.heading_line, splitting.separator, fields, splitting.rules,
            kMaxListedFields);
  return fields.ToVector();
}

std::vector<std::string> DistinctItemNames(const std::vector<std::string>& headings) {
  std::vector<std::string> names;
  std::vector<std::string> taken;  // padded, as the items hold them
  for (const std::string& heading : headings) {
    if (heading.empty()) {
      // The empty entry keeps the later names at the index of their headings.
      names.emplace_back();
      continue;
    }
    std::string name(CutOnCharacter(heading, kItemNameWidth));
    // Numbered names are checked as well: "A2", "A", "A" become "A2", "A", "A3". The stem shrinks
    // with the number, so a second "abcdefghij" becomes "abcdefghi2" and a tenth "abcdefgh10".
    for (std::size_t n = 2; std::find(taken.begin(), taken.end(), PadItemName(name)) != taken.end();
         ++n) {
      const std::string number = std::to_string(n);
      std::string_view stem = CutOnCharacter(heading, kItemNameWidth - number.size());
      while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
      name = std::string(stem) + number;
    }
    taken.push_back(PadItemName(name));
    names.push_back(name);
  }
  return names;
}

void NameItemsFromHeadings(const ConversionSource& data, TextList& items) {
  const std::vector<std::string> headings = Headings(data);
  const std::vector<std::string> names = DistinctItemNames(headings);
  if (items.Count() == 0) return;
  for (std::size_t i = 0; i + 1 < items.Count() && i < headings.size(); ++i) {
    if (headings[i].empty()) continue;
    const std::string text = items.Text(i);
    if (text.size() < kItemNameWidth) continue;
    items.Replace(i, PadItemName(names[i]) + text.substr(kItemNameWidth));
  }
  // Headings beyond the fields of the record shown (a trailing empty field is
  // not a field) still get their items, before the end marker.
  const std::size_t last = std::min(headings.size(), kMaxListedFields);
  // The count includes the end marker, so it equals the next free column. With 2 items and 4
  // headings it is 3, and columns 3 and 4 are inserted before the marker.
  for (std::size_t column = items.Count(); column <= last; ++column) {
    const std::string& heading = headings[column - 1];
    const std::string name = heading.empty() ? InitialItemName(column) : names[column - 1];
    items.Insert(items.Count() - 1, DestItemText(name, column, ""));
  }
}

}  // namespace mirn
