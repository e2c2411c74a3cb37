// Reading a source kept in cells (a workbook, contact cards) into the
// shared records, as the reading of a text source does: the same records,
// heading line and report of the characters CP932 cannot hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/platform/desktop.h"
#include "core/read/conversion_source.h"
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

}  // namespace mirn
