/*
 * Finds the field a byte offset falls in by counting the fields that end before it. The program's
 * own rules are replayed here up to the offset, while the spreadsheet rules go through the shared
 * scanner and compare where each field ends.
 */
#include "core/fields/field_position.h"

#include <algorithm>

namespace mirn {

std::size_t FieldAtOffset(std::string_view line, std::size_t offset, char separator) {
  const bool tab_rules = separator == '\t' || line.find('\t') != std::string_view::npos;
  if (tab_rules) {
    const std::string_view before = line.substr(0, std::min(offset, line.size()));
    return static_cast<std::size_t>(std::count(before.begin(), before.end(), '\t')) + 1;
  }
  // The comma rules of SplitCsvLine, counting the fields closed before offset.
  std::size_t closed = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size() && i < offset; ++i) {
    const char c = line[i];
    if (c == '"') {
      if (!quoted) {
        quoted = true;
      } else if (i + 1 < line.size()) {
        if (line[i + 1] == ',') {
          // In "a,b",c the comma at offset 5 still gives field 1, and offset 6 gives field 2.
          // Without this return, the step over the comma below would already have counted field 1
          // as closed.
          if (i + 1 == offset) return closed + 1;  // the comma ends this field
          ++closed;
          quoted = false;
          ++i;
        }
      } else {
        ++closed;
        quoted = false;
      }
    } else if (c == ',' && !quoted) {
      ++closed;
    }
  }
  return closed + 1;
}

std::size_t FieldAtOffset(std::string_view line, std::size_t offset, Splitting splitting) {
  if (splitting.rules == SourceRules::kMirn) return FieldAtOffset(line, offset, splitting.separator);
  std::size_t field = 0;
  std::size_t found = 0;
  ScanSheetFields(line, splitting.separator, kAllFields, [&](std::string_view raw) {
    ++field;
    // raw points into line, so the difference is its position, and end is the index of the
    // separator after it.
    const std::size_t end = static_cast<std::size_t>(raw.data() - line.data()) + raw.size();
    // The separator after a field counts to it.
    if (found == 0 && offset <= end) found = field;
  });
  // An offset beyond the line matches no field and gives the last one.
  return found != 0 ? found : field;
}

std::size_t QuoteCount(std::string_view line) {
  return static_cast<std::size_t>(std::count(line.begin(), line.end(), '"'));
}

}  // namespace mirn
