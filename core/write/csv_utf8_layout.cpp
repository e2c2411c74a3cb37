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

void CsvUtf8Layout::AppendRecord(std::span<const std::string> values, std::string& out) const {
  AppendCsvUtf8Line(values, out);
}

}  // namespace mirn
