/*
 * Words the outcome of a write as one line ending in the file name; a failed write is told first,
 * without counts.
 */
#include "core/steps/written_status.h"

#include "core/text/number_forms.h"

namespace mirn {

std::string WrittenStatusText(const WriteReport& report, std::size_t record_count,
                              const std::string& file) {
  if (!report.written()) return "書き込めませんでした（変換先は元のままです）: " + file;
  const std::string records =
      record_count == 0 ? "0" : FormatGrouped(static_cast<double>(record_count));
  std::string text = records + " 件のレコードを書き込みました";
  // The note on short records appears only when there are some, between the record count and the
  // name.
  if (report.short_records > 0) {
    text += "（列が不足した " + FormatGrouped(static_cast<double>(report.short_records)) +
            " 件は空の値）";
  }
  return text + ": " + file;
}

}  // namespace mirn
