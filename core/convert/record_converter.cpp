#include "core/convert/record_converter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/text/line_ends.h"

namespace mirn {
namespace {

// Copies `n` bytes, most values being a few bytes long: a call to memcpy
// costs more than such a copy itself. Reads and writes nothing outside the
// two ranges.
inline void CopyValue(char* out, const char* in, std::size_t n) {
  if (n > 16) {
    std::memcpy(out, in, n);
  } else if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, in, 8);
    std::memcpy(&tail, in + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, in, 4);
    std::memcpy(&tail, in + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  }
}

// CopyValue, reading 16 bytes at once where the bytes at `in` may be read
// that far (`in` lies in [text, text + readable - 16]) and `out` has room.
inline void CopyValueFrom(char* out, const char* in, std::size_t n, const char* text,
                          std::size_t readable) {
  if (n <= 16 && readable >= 16 &&
      static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(in) -
                               reinterpret_cast<std::uintptr_t>(text)) <= readable - 16) {
    std::memcpy(out, in, 16);
    return;
  }
  CopyValue(out, in, n);
}

// Room a line takes beyond its values: the quotes and commas around them,
// CR LF, and what a 16-byte copy writes past the last value.
constexpr std::size_t LineRoom(std::size_t items) { return 2 + 3 * items + 16; }

}  // namespace

void RecordConverter::Start(ConvertedBlock& block) {
  bytes_ = std::move(block.bytes);
  // A block takes about what the ones before took: a buffer new to this
  // converter is made that large at once, not grown step by step.
  // What the buffer held before is not kept.
  const std::size_t expected = largest_ + largest_ / 8;
  if (bytes_.size() < expected) ByteBuffer(expected).swap(bytes_);
  used_ = 0;
  records_ = 0;
  report_ = BlockReport();
}

void RecordConverter::Add(std::string_view line) {
  if (!plan_.recipes.empty() || plan_.layout) {
    AddMade(line);
    return;
  }
  fields_.Split(line, separator_, plan_.highest, rules_);
  AddSplit(line.size(), line.data(), line.size());
}

std::size_t RecordConverter::AddRecordAt(const char* begin, const char* record, const char* end) {
  if (!plan_.recipes.empty() || plan_.layout || rules_ != SourceRules::kMirn) {
    const std::size_t size = static_cast<std::size_t>(LineEndIn(record, end) - record);
    Add(std::string_view(record, size));
    return size;
  }
  const std::size_t size = fields_.SplitRecordAt(begin, record, end, separator_, plan_.highest);
  AddSplit(size, begin, static_cast<std::size_t>(end - begin));
  return size;
}

void RecordConverter::AddSplit(std::size_t line_size, const char* text, std::size_t readable) {
  const std::size_t r = ++records_;
  const std::size_t n = fields_.count();  // exact whenever a column lies past it
  const std::vector<std::size_t>& columns = plan_.columns;
  const std::size_t k = columns.size();

  // No value is longer than the line: most lines need no count of their
  // bytes to know that they fit.
  if (bytes_.size() - used_ < LineRoom(k) + k * line_size) {
    std::size_t need = LineRoom(k);
    for (std::size_t c : columns) need += fields_[c].size();
    if (bytes_.size() < used_ + need) Grow(used_ + need);
  }
  char* out = bytes_.data() + used_;
  bool short_record = false;
  *out++ = '"';
  for (std::size_t j = 0; j < k; ++j) {
    const std::size_t c = columns[j];
    if (c > n + 1) {
      // The column lies beyond the column just past the last field: the
      // value is empty, and the record is reported.
      ++report_.missing_values;
      if (report_.first_missing.record == 0) report_.first_missing = {r, c};
      report_.last_missing = {r, c};
      short_record = true;
    } else {
      const std::string_view value = fields_[c];
      CopyValueFrom(out, value.data(), value.size(), text, readable);
      out += value.size();
    }
    // The quote that closes the value, then the comma and the quote that
    // open the next one, or CR LF; the fourth byte written is overwritten
    // or lies past the line.
    std::memcpy(out, j + 1 < k ? "\",\"\0" : "\"\r\n\0", 4);
    out += 3;
  }
  if (k == 0) {
    // No item: the line is CR LF alone.
    out[-1] = '\r';
    *out++ = '\n';
  }
  if (short_record) ++report_.short_records;
  NoteOddQuotes(r);
  used_ = static_cast<std::size_t>(out - bytes_.data());
}

void RecordConverter::NoteOddQuotes(std::size_t r) {
  // The split under Mirn's rules counted the line's quotes.
  if (fields_.odd_quotes() && report_.odd_quote_records++ == 0) report_.first_odd_quote = r;
}

void RecordConverter::MakeValues(std::string_view line) {
  // Each value is made apart first: items that join columns or clean their
  // values, or a layout other than the design's.
  const std::size_t r = ++records_;
  fields_.Split(line, separator_, plan_.highest, rules_);
  const std::size_t k = plan_.columns.size();
  values_.resize(k);
  bool short_record = false;
  for (std::size_t j = 0; j < k; ++j) {
    std::size_t missing = 0, first_missing = 0;
    AssignItemValue(fields_, plan_, j, values_[j], &missing, &first_missing);
    if (missing > 0) {
      report_.missing_values += missing;
      if (report_.first_missing.record == 0) report_.first_missing = {r, first_missing};
      report_.last_missing = {r, first_missing};
      short_record = true;
    }
  }
  if (short_record) ++report_.short_records;
  NoteOddQuotes(r);
}

void RecordConverter::AddMade(std::string_view line) {
  MakeValues(line);
  std::string& out = made_line_;
  out.clear();
  if (plan_.layout) {
    const LayoutNotes notes = plan_.layout->AppendRecord(values_, out);
    for (std::size_t limit = 0; limit < kLayoutLimitCount; ++limit) {
      if (notes[limit] == 0) continue;
      LimitPlaces& places = report_.kind_limits[limit];
      if (places.count++ == 0) places.first = {records_, notes[limit]};
    }
  } else {
    for (std::size_t j = 0; j < values_.size(); ++j) {
      if (j > 0) out += ',';
      out += '"';
      out += values_[j];
      out += '"';
    }
    out += "\r\n";
  }
  if (bytes_.size() < used_ + out.size()) Grow(used_ + out.size());
  std::memcpy(bytes_.data() + used_, out.data(), out.size());
  used_ += out.size();
}

void RecordConverter::Grow(std::size_t at_least) {
  // Only the lines written so far move to the larger buffer.
  ByteBuffer larger(std::max(bytes_.size() * 2, at_least));
  if (used_ > 0) std::memcpy(larger.data(), bytes_.data(), used_);
  bytes_.swap(larger);
}

void RecordConverter::Finish(ConvertedBlock& block) {
  largest_ = std::max(largest_, used_);
  block.bytes = std::move(bytes_);
  block.used = used_;
  block.records = records_;
  block.report = report_;
}

}  // namespace mirn
