/*
 * Quotes CP932 values into UTF-8 CSV lines, the heading and the records through the same
 * AppendCsvUtf8Line, while AppendRecord notes undefined bytes from the values before conversion,
 * as the output shows only U+FFFD for them.
 */
#include "core/write/csv_utf8_layout.h"

#include "core/text/cp932.h"

namespace mirn {

void AppendCsvUtf8Line(std::span<const std::string> values, std::string& out) {
  for (std::size_t j = 0; j < values.size(); ++j) {
    if (j > 0) out += ',';
    out += '"';
    // A double quote is one byte of CP932 and of UTF-8 alike, never the
    // second byte of a character.
    for (const char c : Utf8FromCp932(values[j])) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

std::string CsvUtf8Layout::Head() const {
  std::string head = "\xEF\xBB\xBF";
  AppendCsvUtf8Line(names_, head);
  return head;
}

LayoutNotes CsvUtf8Layout::AppendRecord(std::span<const std::string> values,
                                        std::string& out) const {
  AppendCsvUtf8Line(values, out);
  LayoutNotes notes{};
  notes[static_cast<std::size_t>(LayoutLimit::kUndefinedBytes)] = FirstUndefinedValue(values);
  return notes;
}

std::size_t FirstUndefinedValue(std::span<const std::string> values) {
  for (std::size_t j = 0; j < values.size(); ++j) {
    const std::string_view value = values[j];
    for (std::size_t i = 0; i < value.size();) {
      std::size_t length = 1;
      // The result is 1-based because 0 means none: a bad second value gives 2.
      if (!DecodeCp932(value.substr(i), &length)) return j + 1;
      // Stepping by whole characters keeps a second byte from being judged on its own.
      i += length;
    }
  }
  return 0;
}

}  // namespace mirn
