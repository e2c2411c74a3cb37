// Writing the destination file: one line per source record, each value of the
// destination items in double quotes, joined by commas, ended by CR LF.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/column_plan.h"
#include "core/desktop.h"
#include "core/shared_data.h"
#include "core/text_list.h"

namespace mirn {

struct WriteReport {
  std::size_t error_count = 0;
  std::string last_error;  // the message shown, empty when no error occurred
  bool stopped = false;     // the progress callback stopped it: the old file is as it was
  bool ok() const { return error_count == 0; }
};

// Told the records written so far of all, now and then while writing, on the
// writing thread; returning false stops the write, and nothing is written.
using WriteProgress = std::function<bool(std::size_t records_done, std::size_t record_count)>;

// Writes every record through the destination items of `items` (every entry
// but the last, the end marker) into `file_name`, under the hourglass. The
// lines go into a new file beside the old one, which replaces it only when
// all was written: a failed or stopped write leaves the old file as it was.
// Values are written byte for byte as the fields hold them. A column more
// than one past a record's last field gives an empty value and counts as an
// error of that record, which does not stop the writing. Only the last error
// is reported, once, after the file is closed and the pointer restored; a
// stopped write reports nothing.
// Afterwards data.SrcFields holds the last record written.
WriteReport WriteDestFile(SharedData& data, const TextList& items, const std::string& file_name,
                          Desktop& desktop, const WriteProgress& progress = {});

// The same with the destination items given as their plan of columns, for a
// caller that has no item texts (the batch command's --columns).
WriteReport WriteDestFile(SharedData& data, const ColumnPlan& plan, const std::string& file_name,
                          Desktop& desktop, const WriteProgress& progress = {});

}  // namespace mirn
