// Converting the source records into the destination's bytes: a pure function
// of the records, the separator rule and the column plan. Each record becomes
// one line, every planned value in double quotes, joined by commas, ended by
// CR LF. Large sources are converted on every usable core in blocks of
// records, each into a buffer of its own, and handed on strictly in record
// order, with only a few blocks in memory at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "core/convert/column_plan.h"
#include "core/convert/record_converter.h"
#include "core/read/source_lines.h"

namespace mirn {

// Where the converted bytes go, block after block in record order, always
// from the thread that called ConvertRecords.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Append(std::string_view bytes) = 0;
};

struct ConvertReport {
  std::size_t records_done = 0;    // records whose lines reached the sink
  std::size_t missing_values = 0;  // values written empty for a missing column
  std::size_t short_records = 0;   // records with at least one of them
  MissingColumn first_missing;     // the first one, in record and item order
  MissingColumn last_missing;      // the last one
  std::size_t odd_quote_records = 0;  // under Mirn's rules, records with odd quotes
  std::size_t first_odd_quote = 0;    // the first of them
  KindLimitPlaces kind_limits;     // what the destination kind could not hold as it stands
  std::size_t threads = 1;         // threads that converted
  bool stopped = false;            // the progress callback asked to stop
};

struct ConvertOptions {
  // Converting threads; 0 takes every usable core. A small source is always
  // converted on the calling thread alone.
  std::size_t threads = 0;
  // Called on the calling thread after each block reached the sink, with the
  // records done so far; returning false stops the conversion (no further
  // block reaches the sink).
  std::function<bool(std::size_t records_done)> progress;
  // The spreadsheet rules split the records at `separator` alone.
  SourceRules rules = SourceRules::kMirn;
};

// Converts every record of `lines`. `separator` is ',' (the comma rules, and
// the TAB rules for a line holding a TAB) or '\t' (the TAB rules). The report
// is the same whatever the number of threads.
ConvertReport ConvertRecords(const SourceLines& lines, char separator, const ColumnPlan& plan,
                             ByteSink& sink, const ConvertOptions& options = {});

// Adds a converted block, the next in record order, to `report`: its counts,
// and its missing columns numbered in the whole source.
void MergeBlock(const ConvertedBlock& block, ConvertReport& report);

}  // namespace mirn
