// Reading a source kept in cells (a workbook, contact cards) into the
// shared records, as the reading of a text source does: the same records,
// heading line and report of the characters CP932 cannot hold.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/desktop.h"
#include "core/convert/record_pieces.h"
#include "core/read/conversion_source.h"
#include "core/sheets/vcard.h"
#include "core/sheets/workbook.h"

namespace mirn {

// The question of the window when a workbook holds more than one sheet.
inline constexpr const char* kSheetQuestion = "読み込むシートを選んでください。";

// The sheet `wanted` names among `names`: a name as it stands, or else a
// number from 1. Nothing when it names none.
std::optional<std::size_t> SheetIndex(const std::string& wanted,
                                      const std::vector<std::string>& names);

enum class TableOutcome { kRead, kCancelled, kRefused };

// Reads `bytes`, of kind `kind` (not text), into data.SrcLines under
// data.SrcReading: the sheet it names (or the first, or the one the user
// picks through `desktop`), the first row kept apart as the heading line
// when asked (contact cards always have their row of headings). kRefused
// comes with *message, the reason (without the file name); nothing of the
// records is changed then, nor after kCancelled.
TableOutcome TakeTableSource(ConversionSource& data, std::string_view bytes, SourceKind kind,
                             Desktop& desktop, std::string* message,
                             const WorkbookLimits& limits = {});

// A table read as its records are converted (StreamTableSource).
struct StreamedTable {
  // kRead, or kRefused with the reason in `message`.
  TableOutcome outcome = TableOutcome::kRead;
  std::string message;
  // What TakeTableSource leaves in data.SrcReading, but record 1.
  SourceReading found;
  // The table's fields per record, once read.
  std::size_t columns = 0;
  // A cell came for a record already handed on: what was converted is no
  // conversion of the source.
  bool too_soon = false;
  // What was thrown while reading (memory that ran out).
  std::exception_ptr failure;
};

// Reads `bytes` (or, for contact cards, `cards` where the file lies, when
// given) as TakeTableSource does for data.SrcReading (the first sheet
// or the one named; no sheet is chosen), handing the records, without the
// heading line, on to `pieces` as they are read once the table is
// `least_width` fields wide (the fields a conversion reads, less one; see
// TableBuilder::HandOnRows), and ends the pieces. Called on a thread of its
// own while the pieces are converted. Nothing is shown.
StreamedTable StreamTableSource(const ConversionSource& data, const WorkbookBytes& bytes, SourceKind kind,
                                const CardFile* cards, std::size_t least_width,
                                RecordPieces& pieces, const WorkbookLimits& limits = {});

}  // namespace mirn
