// Number formats: for now the general format and the parts of a date or time.
#include "core/sheets/number_format.h"

#include "core/sheets/cell_values.h"

namespace mirn {

ShownNumber ShowNumber(double value, std::string_view code, bool date1904) {
  const DateParts parts = DatePartsOfFormat(code);
  if (parts.any()) return {SerialDateText(value, date1904, parts), true};
  return {GeneralNumber(value), code.empty() || code == "General" || code == "@"};
}

std::string_view BuiltinFormatCode(int id) {
  switch (id) {
    case 0: return "General";
    case 14: return "yyyy/m/d";
    default: return {};
  }
}

}  // namespace mirn
