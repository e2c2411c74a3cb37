// Converting source records into destination lines, one block of records
// at a time: every planned value in double quotes, joined by commas, ended
// by CR LF, and what could not be taken noted for the report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/byte_buffer.h"
#include "core/platform/file_error.h"
#include "core/read/part_read.h"
#include "core/convert/column_plan.h"
#include "core/convert/record_layout.h"
#include "core/read/source_reading.h"
#include "core/fields/split_line.h"

namespace mirn {

// A value that could not be taken: its column lies more than one past the
// last field of its record.
struct MissingColumn {
  std::size_t record = 0;  // 1-based; 0 when there is none
  std::size_t column = 0;
};

// Records whose values the destination kind could not hold as they stand
// (one LayoutLimit): how many, and the first of them with its item.
struct LimitPlaces {
  std::size_t count = 0;
  MissingColumn first;  // record and item (1-based); record 0 when there is none
};
using KindLimitPlaces = std::array<LimitPlaces, kLayoutLimitCount>;

// What one block of records found; its record numbers count from the
// block's first record (1).
struct BlockReport {
  std::size_t missing_values = 0;
  std::size_t short_records = 0;
  MissingColumn first_missing;
  MissingColumn last_missing;
  // Records holding an odd number of double quotes under Mirn's rules (a
  // quoted value whose line break cut it in two), and the first of them.
  std::size_t odd_quote_records = 0;
  std::size_t first_odd_quote = 0;
  KindLimitPlaces kind_limits;
};

// One block of converted records. Each block on a cache line of its own:
// threads fill neighbouring blocks.
struct alignas(64) ConvertedBlock {
  ByteBuffer bytes;  // the block's lines in bytes[0, used); grown, never shrunk
  std::size_t used = 0;
  std::size_t records = 0;
  BlockReport report;
  // For a block read from a file: where its source ends, its first and last
  // records (CP932, without their terminators), and the error that stopped
  // its reading (ok(): none) or the other way it is to be read instead.
  std::uint64_t source_end = 0;
  std::string first_record;
  std::string last_record;
  FileError read_error;
  ReadInstead read_instead = ReadInstead::kNothing;
  // For a block decoded from Unicode: the characters that became "〓", the
  // first of them with their records counted from the block's first.
  std::size_t unmapped_count = 0;
  std::vector<UnmappedCharacter> unmapped;
};

// One thread's converter. Between Start and Finish the block's buffer and
// counts are the converter's own (a thread keeps them in its own cache lines
// while the block's are read by others).
class RecordConverter {
 public:
  // `separator` is ',' (the comma rules, and the TAB rules for a line
  // holding a TAB) or '\t' (the TAB rules).
  RecordConverter(char separator, const ColumnPlan& plan,
                  SourceRules rules = SourceRules::kMirn)
      : separator_(separator), rules_(rules), plan_(plan) {}

  void Start(ConvertedBlock& block);
  // Converts the next record of the block (`line` without its terminator).
  void Add(std::string_view line);
  // Add for the record that begins at `record` in the text [begin, end) and
  // ends at its first CR or LF (or at `end`), found as it is split. Returns
  // the record's length.
  std::size_t AddRecordAt(const char* begin, const char* record, const char* end);
  void Finish(ConvertedBlock& block);

 private:
  void Grow(std::size_t at_least);
  // Writes the plain items of the record split last, `line_size` bytes,
  // which lies in the `readable` bytes at `text`.
  void AddSplit(std::size_t line_size, const char* text, std::size_t readable);
  // Add for a plan whose items join columns or clean their values, or whose
  // layout is not the design's.
  void AddMade(std::string_view line);
  // Splits the next record and makes every item's value into values_,
  // counting what is missing.
  void MakeValues(std::string_view line);
  // Counts record `r`, split last, when it holds an odd number of quotes
  // (Mirn's rules).
  void NoteOddQuotes(std::size_t r);

  const char separator_;
  const SourceRules rules_;
  const ColumnPlan& plan_;
  FieldViews fields_;
  std::string made_line_;  // the line AddMade builds, kept for its storage
  std::vector<std::string> values_;  // the values MakeValues made, kept likewise
  ByteBuffer bytes_;
  std::size_t used_ = 0;
  std::size_t largest_ = 0;  // the most bytes a block of this converter took
  std::size_t records_ = 0;
  BlockReport report_;
};

}  // namespace mirn
