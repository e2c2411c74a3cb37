#include "core/read/source_as_read.h"

#include <algorithm>

#include "core/read/source_decode.h"

namespace mirn {

std::optional<SourceText> StreamedText(const SourceReading& reading, std::string_view head,
                                       bool whole) {
  // The spreadsheet rules find records over line ends: the lines are no
  // records. The automatic choice takes them for a Unicode source.
  if (reading.heading || reading.join_quoted_lines != ReadingAnswer::kNo ||
      reading.rules == RulesChoice::kSheet || !reading.sheet.empty()) {
    return std::nullopt;
  }
  // A workbook or contact cards are records of cells, not lines.
  if (SourceKindOf(head) != SourceKind::kText) return std::nullopt;
  // A Unicode text goes by its lines under the program's own rules only.
  const auto unicode = [&](SourceText text) -> std::optional<SourceText> {
    if (reading.rules == RulesChoice::kMirn) return text;
    return std::nullopt;
  };
  if (const std::optional<SourceEncoding> marked = MarkedEncoding(head, reading.encoding)) {
    switch (*marked) {
      case SourceEncoding::kCp932: return SourceText{*marked, 0, false};
      case SourceEncoding::kUtf8: return unicode({*marked, 0, false});
      case SourceEncoding::kUtf8Bom: return unicode({*marked, 3, false});
      case SourceEncoding::kUtf16Le:
        return unicode({*marked, head.starts_with("\xFF\xFE") ? 2u : 0u, false});
      case SourceEncoding::kUtf16Be:
        return unicode({*marked, head.starts_with("\xFE\xFF") ? 2u : 0u, false});
    }
  }
  const SourceText cp932;
  if (reading.bare_utf8 == ReadingAnswer::kNo) return cp932;
  // A question to ask is asked about the file read whole.
  const auto bare_utf8 = [&]() -> std::optional<SourceText> {
    if (reading.bare_utf8 == ReadingAnswer::kYes) return unicode({SourceEncoding::kUtf8, 0, true});
    return std::nullopt;
  };
  if (whole) return DecodeBareUtf8(head) ? bare_utf8() : cp932;
  // Cut after a line end, which no multi-byte sequence holds: what is not
  // UTF-8 there is not UTF-8 in the whole file either.
  const std::size_t cut = head.find_last_of("\r\n");
  if (cut == std::string_view::npos) return std::nullopt;
  const std::string_view lines = head.substr(0, cut + 1);
  const bool has_high_byte =
      std::any_of(lines.begin(), lines.end(), [](char c) { return (c & 0x80) != 0; });
  // ASCII alone tells nothing of the rest, but ASCII is the same bytes in
  // CP932 and UTF-8: it goes as it stands for as long as it stays ASCII.
  if (!has_high_byte) return SourceText{SourceEncoding::kCp932, 0, false, true};
  return DecodeBareUtf8(lines) ? bare_utf8() : cp932;
}

bool ReadsAsItStands(const SourceReading& reading, std::string_view head, bool whole) {
  const std::optional<SourceText> text = StreamedText(reading, head, whole);
  return text && text->encoding == SourceEncoding::kCp932 && !text->ascii_only;
}

}  // namespace mirn
