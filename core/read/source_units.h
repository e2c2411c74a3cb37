// How a source file's bytes are read as units: one byte (CP932, UTF-8) or
// two (UTF-16, either order), classified by the one classifier of
// unit_scan.h; a walk from one quote or line end to the next over them; and
// the spreadsheet rules' fields between those stops. Every walk of records
// (the joins of the text held whole, the records of each block of a file
// converted straight from it, the first line's separator) is made of these.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/read/source_reading.h"
#include "core/read/unit_scan.h"
#include "core/text/byte_scan.h"

namespace mirn {

class SourceUnits {
 public:
  explicit SourceUnits(SourceEncoding encoding)
      : size_(encoding == SourceEncoding::kUtf16Le || encoding == SourceEncoding::kUtf16Be ? 2
                                                                                           : 1),
        big_endian_(encoding == SourceEncoding::kUtf16Be) {}

  std::size_t size() const { return size_; }

  // The quotes and line ends among the n <= 64 units at `from`.
  UnitClasses Classify(const char* from, std::size_t n) const {
    return ClassifyUnits(from, n, size_, big_endian_);
  }

  // The unit at `at`, which lies in the data.
  char32_t At(const char* at) const {
    const auto byte = [&](int k) { return static_cast<unsigned char>(at[k]); };
    if (size_ == 1) return byte(0);
    return big_endian_ ? char32_t{byte(0)} << 8 | byte(1) : char32_t{byte(1)} << 8 | byte(0);
  }

  // The first unit at from + k * size() below `to` (whole units only) that
  // is CR or LF, or nothing.
  const char* FindLineEnd(const char* from, const char* to) const {
    if (size_ == 1) {
      const char* found = FindEither(from, to, '\r', '\n');
      return found == to ? nullptr : found;
    }
    const char* at = from;
    while (to - at >= 2) {
      const char* found = FindEither(at + (big_endian_ ? 1 : 0), to, '\r', '\n');
      if (found == to) return nullptr;
      const char* unit = found - (big_endian_ ? 1 : 0);
      const std::ptrdiff_t offset = unit - from;
      if (offset % 2 == 0 && to - unit >= 2 && At(unit) == static_cast<unsigned char>(*found)) {
        return unit;
      }
      at = unit + (offset % 2 == 0 ? 2 : 1);
    }
    return nullptr;
  }

 private:
  std::size_t size_;
  bool big_endian_;
};

// The quotes and line ends of the `end` bytes (whole units) at `data`, for a
// walk that stops at each of them in turn: classified 64 units at a time and
// kept as bits, so that the units between are looked at once.
class UnitStops {
 public:
  UnitStops(const char* data, std::size_t end, const SourceUnits& units)
      : data_(data), end_(end), units_(units), shift_(units.size() == 2 ? 1 : 0) {}

  // The offset of the first quote, CR or LF at the unit at `at` or later;
  // `end` when none.
  std::size_t From(std::size_t at) {
    while (at < end_) {
      if (at < window_ || at >= window_end_) {
        window_ = at;
        window_end_ = at + std::min(end_ - at, std::size_t{64} << shift_);
        bits_ = units_.Classify(data_ + at, (window_end_ - at) >> shift_).stops();
      }
      const std::uint64_t ahead = bits_ >> ((at - window_) >> shift_);
      if (ahead != 0) return at + (static_cast<std::size_t>(std::countr_zero(ahead)) << shift_);
      at = window_end_;
    }
    return end_;
  }

 private:
  const char* data_;
  std::size_t end_;
  const SourceUnits& units_;
  int shift_;                   // log2 of the unit's bytes
  std::size_t window_ = 1;      // bits_ are of the units [window_, window_end_)
  std::size_t window_end_ = 0;  // (none yet)
  std::uint64_t bits_ = 0;
};

// Where a walk under the spreadsheet rules stands between the quotes and line
// ends it stops at. A quote at the start of a field (after the separator, or
// at the start of a record) opens a value that runs to its closing quote, a
// doubled quote staying inside; whether a field starts at a quote shows from
// the unit before it. What a line end inside a value does (joined, or left
// open until a later quote tells) is the walk's own.
struct SheetFields {
  char32_t separator = ',';
  bool quoted = false;
  bool field_start = true;

  // Units lay between the last stop and the next one, `before` the last.
  void Between(char32_t before) {
    if (!quoted) field_start = before == separator;
  }
  // A quote, `next` the unit after it: the units it takes, 2 for a doubled
  // quote inside a value (which stays inside).
  std::size_t Quote(char32_t next) {
    if (quoted) {
      if (next == '"') return 2;
      quoted = false;
    } else {
      quoted = field_start;
    }
    field_start = false;
    return 1;
  }
  // A line end: a field starts after it, and a value open over it stays
  // open.
  void LineEnd() { field_start = true; }
  // A line end that ends the record.
  void RecordEnd() {
    quoted = false;
    field_start = true;
  }
  // Whether a field starts after the unit `before`.
  bool StartsAfter(char32_t before) const {
    return before == separator || before == '\r' || before == '\n';
  }
};

// The separator of a comma source read by the spreadsheet rules, from the
// units of `head` that begin at `from`: TAB when its first line holds more
// TABs than commas outside quotes (a spreadsheet's TAB export opened as
// comma-separated), the comma otherwise; nothing when that line does not end
// in `head` and `head` is not the whole text (`whole`).
std::optional<char> SheetCommaSeparatorOf(std::string_view head, std::size_t from, bool whole,
                                          const SourceUnits& units);

}  // namespace mirn
