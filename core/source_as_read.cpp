#include "core/source_as_read.h"

#include <algorithm>
#include <optional>

#include "core/source_decode.h"

namespace mirn {

bool ReadsAsItStands(const SourceReading& reading, std::string_view head, bool whole) {
  // The spreadsheet rules find records over line ends: the lines are no records.
  if (reading.heading || reading.join_quoted_lines != ReadingAnswer::kNo ||
      reading.rules == RulesChoice::kSheet || !reading.sheet.empty()) {
    return false;
  }
  // A workbook or contact cards are records of cells, not lines.
  if (SourceKindOf(head) != SourceKind::kText) return false;
  if (const std::optional<SourceEncoding> marked = MarkedEncoding(head, reading.encoding)) {
    return *marked == SourceEncoding::kCp932;
  }
  if (reading.bare_utf8 == ReadingAnswer::kNo) return true;
  if (whole) return !DecodeBareUtf8(head);
  // Cut after a line end, which no multi-byte sequence holds: what is not
  // UTF-8 there is not UTF-8 in the whole file either.
  const std::size_t cut = head.find_last_of("\r\n");
  if (cut == std::string_view::npos) return false;
  const std::string_view lines = head.substr(0, cut + 1);
  const bool has_high_byte =
      std::any_of(lines.begin(), lines.end(), [](char c) { return (c & 0x80) != 0; });
  return has_high_byte && !DecodeBareUtf8(lines);
}

}  // namespace mirn
