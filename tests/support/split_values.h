// The splitters' results as plain values, fields 1 to count, for tables of
// expected fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/fields/split_line.h"

namespace mirn::testing {

inline std::vector<std::string> CsvValues(std::string_view line) {
  FieldList fields;
  SplitCsvLine(line, fields);
  return fields.ToVector();
}

inline std::vector<std::string> LineValues(std::string_view line, char separator) {
  FieldList fields;
  SplitLine(line, separator, fields);
  return fields.ToVector();
}

}  // namespace mirn::testing
