// Where a cell of a sheet stands: the bounds the spreadsheet programs give a
// sheet, the cell references of Office Open XML, and the notes that name the
// place of a cell that could not be kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/read/left_out_note.h"

namespace mirn {

// Rows 1 to 1,048,576 and columns A to XFD, as Excel and LibreOffice have
// them: a cell beyond is left out, as they leave it out.
inline constexpr std::uint64_t kSheetRows = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kSheetColumns = std::uint64_t{1} << 14;

enum class CellPlace {
  kWithin,      // a place on the sheet
  kBeyond,      // past row 1,048,576 or column XFD
  kUnreadable,  // no reference ("A0", "A-1", "$A$1", "A", "1")
};

// A reference such as "AB12" (the letters in either case, as LibreOffice
// reads them): *row and *column from 0, which count on, saturating, past the
// sheet's bounds.
CellPlace CellReference(std::string_view reference, std::uint64_t* row, std::uint64_t* column);

// A row number from 1 ("12"): *row from 0.
CellPlace RowNumber(std::string_view number, std::uint64_t* row);

// The column's letters (0 is A, 16383 XFD).
std::string ColumnLetters(std::uint64_t column);

// At most a few dozen bytes of `text` (cut at a character, "…" after the
// cut), for a note that quotes it.
std::string CutForNote(std::string_view text);

// A note of what sheet `sheet` could not keep at the cell of `row` and
// `column` (from 0): the values the sheet, the row's number from 1 and the
// column's letters, then `more`.
LeftOutNote CellNote(LeftOutKind kind, std::string_view sheet, std::uint64_t row,
                     std::uint64_t column, std::vector<std::string> more = {});

}  // namespace mirn
