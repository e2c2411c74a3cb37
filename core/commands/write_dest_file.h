// Writing the destination file: one line per source record, each value of the
// destination items in double quotes, joined by commas, ended by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/convert/column_plan.h"
#include "core/convert/convert_records.h"
#include "core/platform/desktop.h"
#include "core/platform/file_error.h"
#include "core/platform/file_store.h"
#include "core/convert/shared_data.h"
#include "core/fields/split_line.h"
#include "core/items/text_list.h"

namespace mirn {

struct WriteReport {
  std::size_t error_count = 0;  // file errors and values written empty
  std::string last_error;       // the message shown, empty when no error occurred
  // Why the file failed (ENOMEM when memory ran out); ok() when it was
  // written. When it is not ok() the old destination is as it was.
  FileError file_error;
  std::size_t short_records = 0;  // records that lack an assigned column
  MissingColumn first_missing;    // the first of them, and its first missing column
  bool stopped = false;           // the progress callback stopped it: the old file is as it was
  // Records written under Mirn's rules that hold an odd number of double
  // quotes, and the first of them (no error: the file is as the rules make it).
  std::size_t odd_quote_records = 0;
  std::size_t first_odd_quote = 0;
  // What the destination kind could not hold as it stands, and wrote as it
  // stood (no error: the window told it before writing, --check tells it).
  KindLimitPlaces kind_limits;
  // A stream destination (standard output) that failed, after what reached
  // it: not shown by the writer, whose report is otherwise as on any
  // destination; the caller tells it (StreamFailedMessage) once it told its
  // own notes on the records.
  FileError stream_error;
  // The last record written, split under the source's rules (its fields past
  // those a list can show counted, not kept); empty when none was written.
  // The records and the fields of the record shown are left as they were.
  FieldList last_record;
  bool ok() const { return error_count == 0; }
  // Every byte reached the destination.
  bool written() const { return file_error.ok() && stream_error.ok(); }
};

// The message of a stream that failed: "ディスクの空き容量が足りません。\n/dev/stdout".
std::string StreamFailedMessage(const FileError& error);

// Told the records written so far of all, now and then while writing, on the
// writing thread; returning false stops the write, and nothing is written.
using WriteProgress = std::function<bool(std::size_t records_done, std::size_t record_count)>;

// The message of values written empty: "12 件のレコードで列が不足しています
// （最初は 5 行目の 3 列目）。空の値を書き込みました。"
std::string MissingColumnsMessage(std::size_t short_records, const MissingColumn& first);

// Writes every record through the destination items of `items` (every entry
// but the last, the end marker), with their recipes data.Recipes, into
// `file_name` (a stream's name: into the stream, where it stands; see
// core/platform/destination.h), under the hourglass.
// Values are written byte for byte as the fields hold them. The file is
// replaced only when every byte was written (see core/replace_file.h): any
// failure of the file leaves the old destination byte for byte (a source
// chosen as destination too) and is the one error shown, saying that nothing
// was replaced and why. Otherwise a column more than one past a record's
// last field gives an empty value, and the records that lack one are
// reported once, with the first of them. Nothing is shown when no error
// occurred. `progress` is told the records written so far now and then; when
// it returns false the write stops, the old file stays and nothing is shown.
// The report holds the last record written split (last_record); data.SrcFields
// is left as it was.
WriteReport WriteDestFile(SharedData& data, const TextList& items, const std::string& file_name,
                          Desktop& desktop, const WriteProgress& progress = {},
                          FileStore& files = SystemFileStore());

// The same with the destination items given as their plan of columns, for a
// caller that has no item texts (the batch command's --columns).
WriteReport WriteDestFile(SharedData& data, const ColumnPlan& plan, const std::string& file_name,
                          Desktop& desktop, const WriteProgress& progress = {},
                          FileStore& files = SystemFileStore());

// Told the records written so far, and how far into the source they reach,
// now and then while writing from the source file; returning false stops
// the write, and nothing is written.
using SourceProgress = std::function<bool(std::size_t records_done, std::uint64_t bytes_done,
                                          std::uint64_t bytes_total)>;

// WriteDestFile of the records of data.SrcFileName, converted straight from
// the file without reading it whole first, when its records are those of
// its lines (a regular file read as CP932, or decoded from UTF-8 or UTF-16
// block by block; see core/source_as_read.h), or the rows of a workbook or
// the cards of a contacts file, converted while they are read (the first
// sheet or the one named; see StreamTableSource): same bytes, same messages,
// same report, the characters CP932 cannot hold told before the destination
// is replaced (キャンセル there keeps the old one: the report is stopped);
// data.SrcReading then tells what was found (record 1 in its first_record),
// the report holds the last record, and data.SrcLines and data.SrcFields are
// left as they were. Nothing when it cannot be
// (not such a file, it could not be read to its end, or a file taken for
// UTF-8 is not): then nothing was written or shown, and the caller reads
// the source and calls WriteDestFile. `read`, when given, is called once
// the source was read and data.SrcReading tells what was found, before the
// conversion's report is shown (where a caller tells of the reading as it
// does after reading the file whole).
std::optional<WriteReport> WriteDestFileFromSource(SharedData& data, const ColumnPlan& plan,
                                                   const std::string& file_name,
                                                   Desktop& desktop,
                                                   const SourceProgress& progress = {},
                                                   FileStore& files = SystemFileStore(),
                                                   const std::function<void()>& read = {});

// A plan made from the start of the source: `start` holds record 1 alone,
// and the heading line when the source has one, as the source read whole
// holds them (its other records are not there; whatever else the plan
// changes in it stays). Nothing: the plan cannot be made so, and the source
// is left to the whole reading.
using PlanOfStart = std::function<std::optional<ColumnPlan>(SharedData& start)>;

// The same for a workbook or a file of cards, whose plan is made from its
// start, once its first records were read: when the table grows no wider
// after them, what reading it whole, planning and converting gives; else
// (and for a text source) nothing.
std::optional<WriteReport> WriteDestFileFromSource(SharedData& data,
                                                   const PlanOfStart& plan_of_start,
                                                   const std::string& file_name,
                                                   Desktop& desktop,
                                                   const SourceProgress& progress = {},
                                                   FileStore& files = SystemFileStore(),
                                                   const std::function<void()>& read = {});

}  // namespace mirn
