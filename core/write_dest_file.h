// Writing the destination file: one line per source record, each value of the
// destination items in double quotes, joined by commas, ended by CR LF.
#pragma once

#include <cstddef>
#include <string>

#include "core/column_plan.h"
#include "core/desktop.h"
#include "core/shared_data.h"
#include "core/text_list.h"

namespace mirn {

struct WriteReport {
  std::size_t error_count = 0;
  std::string last_error;  // the message shown, empty when no error occurred
  bool ok() const { return error_count == 0; }
};

// Writes every record through the destination items of `items` (every entry
// but the last, the end marker) into `file_name`, replacing the file, under
// the hourglass. Values are written byte for byte as the fields hold them.
// Errors do not stop the writing: a column more than one past a record's
// last field gives an empty value and counts as an error of that record
// (kPastListedColumn on a wider record is empty without an error), and
// a failed write is counted and the next one still attempted. Only the last
// error is reported, once, after the file is closed and the pointer restored.
// Afterwards data.SrcFields holds the last record written.
WriteReport WriteDestFile(SharedData& data, const TextList& items, const std::string& file_name,
                          Desktop& desktop);

// The same with the destination items given as their plan of columns, for a
// caller that has no item texts (the batch command's --columns).
WriteReport WriteDestFile(SharedData& data, const ColumnPlan& plan, const std::string& file_name,
                          Desktop& desktop);

}  // namespace mirn
