// The UTF-8 CSV that spreadsheets and contact apps import: a byte-order
// mark, a heading line of the item names, then one line per record; every
// value in double quotes with its quotes doubled (RFC 4180), joined by
// commas, lines ended by CR LF. The characters are those of CP932, written
// in UTF-8.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/convert/record_layout.h"

namespace mirn {

class CsvUtf8Layout : public RecordLayout {
 public:
  // `names`: the items' names (CP932), the heading line.
  explicit CsvUtf8Layout(std::vector<std::string> names) : names_(std::move(names)) {}

  std::string Head() const override;
  LayoutNotes AppendRecord(std::span<const std::string> values,
                           std::string& out) const override;

 private:
  std::vector<std::string> names_;
};

// Appends one CSV line of the CP932 `values` in UTF-8, ended by CR LF.
void AppendCsvUtf8Line(std::span<const std::string> values, std::string& out);

// The first of `values` (1-based) holding bytes CP932 does not define, which
// UTF-8 writes as U+FFFD; 0 when none does.
std::size_t FirstUndefinedValue(std::span<const std::string> values);

}  // namespace mirn
