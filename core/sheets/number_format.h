// A number as its cell's number format shows it, as the spreadsheet that
// wrote the workbook shows it: the one rule for every workbook kind.
#pragma once

#include <string>
#include <string_view>

namespace mirn {

struct ShownNumber {
  std::string text;         // UTF-8
  bool understood = true;   // false: the plain value, the format not understood
};

// `value` as the number format `code` shows it (Excel's format code syntax,
// UTF-8, as .xlsx styles and .xls FORMAT records hold it; "General" or an
// empty code for the general format). Dates count days since 1899-12-30, or
// since 1904-01-01 when `date1904`.
ShownNumber ShowNumber(double value, std::string_view code, bool date1904);

// The code of the built-in number format `id` of .xlsx and .xls, as a
// Japanese-locale spreadsheet shows it; empty for an id it does not know.
std::string_view BuiltinFormatCode(int id);

}  // namespace mirn
