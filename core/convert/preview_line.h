// The preview of the destination line for one record: exactly the bytes the
// writer puts into the file for it (without the CR LF), with the place of
// every value, so that a window can mark the values that come out empty
// because the record is short of the column the item takes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/column_plan.h"
#include "core/fields/split_line.h"
#include "core/items/text_list.h"

namespace mirn {

// A value that has no place of its own in the preview (a contact card's).
inline constexpr std::size_t kNoPlace = std::string::npos;

struct PreviewValue {
  std::size_t begin = 0;    // the value's first byte in the line, after its opening quote; or kNoPlace
  std::size_t length = 0;   // its bytes, without the quotes
  std::size_t column = 0;   // the source column the item takes; 0 for an item without source
  bool missing = false;     // the column lies beyond the record's last field and the one after it
};

struct PreviewLine {
  std::string line;  // CP932, as written
  std::vector<PreviewValue> values;

  bool HasMissing() const;
};

// The line the writer makes of `record` split under `separator` (',' or
// '\t', with the splitter's rules, or the spreadsheet rules) for the items'
// `columns`.
PreviewLine BuildPreviewLine(std::string_view record, char separator,
                             const std::vector<std::size_t>& columns,
                             SourceRules rules = SourceRules::kMirn);

// The same for a whole plan: items that join columns or clean their values
// show the finished value; `column` is the item's own column, and `missing`
// tells that one of its columns lies beyond the record.
PreviewLine BuildPreviewLine(std::string_view record, char separator, const ColumnPlan& plan,
                             SourceRules rules = SourceRules::kMirn);

// The note under a preview with missing values, UTF-8 like every message:
// "このレコードには 3, 5 列目がありません（空の値になります）". Empty when
// nothing is missing.
std::string PreviewNote(const PreviewLine& preview);

}  // namespace mirn
