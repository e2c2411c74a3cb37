// A number as its cell's number format shows it, as the spreadsheet that
// wrote the workbook shows it: the one rule for every workbook kind.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/read/left_out_note.h"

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

// A format code read once and shown many times (a reader keeps one per cell
// style). Shows what ShowNumber shows.
class NumberFormat {
 public:
  explicit NumberFormat(std::string_view code);
  ~NumberFormat();
  NumberFormat(NumberFormat&&) noexcept;
  NumberFormat& operator=(NumberFormat&&) noexcept;

  ShownNumber Show(double value, bool date1904) const;

  // A text cell as the format's text section shows it ("\"TEL \"@" puts
  // "TEL " before it); the text itself where the format has none.
  std::string ShowText(std::string_view text) const;

  // The general format: a number shown as GeneralNumber shows it.
  bool general() const;

  // Whether ShowText may give other than the text itself.
  bool changes_text() const;

 private:
  struct Parsed;
  std::unique_ptr<Parsed> parsed_;
};

// The note, once per column, that a format was not understood and the plain
// value written instead: "シート「名簿」の 3 列目 (C): 表示形式「# ?/?」..."
// (`column` counted from 0).
LeftOutNote FormatNotShownNote(std::string_view sheet, std::size_t column, std::string_view code);

}  // namespace mirn
