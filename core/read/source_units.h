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
      const char* found = LineEndIn(from, to);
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

// The walk over a text's records that every reader of records under the
// rules of `fields` makes: over the units [i, n) of `data` (bytes; the unit
// after a stop is read where it lies below `held`), from where `fields`
// stand, stop by stop. `on`, told of what the walk meets:
// - on.LineEnd(at, after): a line end from `at` to `after`, fields.quoted
//   telling whether it lies inside quotes; it may end the record
//   (fields.RecordEnd()); true ends the walk there.
// - on.Quote(inside): a quote, inside quotes or not, before its step.
// - on.WholeWindows(): whether 64 units at a time may be taken by the parity
//   of their quotes, where that comes to the same (under the spreadsheet
//   rules: every opening quote at the start of a field or after the quote it
//   doubles, no line end inside quotes; the unit after them in [i, n)); then
//   on.QuotesIn() is told that such a window held quotes.
// Returns where the walk ended: the unit after the line end that ended it,
// or n (past n when a doubled quote's second quote lies beyond it). Under the
// program's own rules no window is taken whole.
template <typename On>
std::size_t WalkRecords(const char* data, std::size_t i, std::size_t n, std::size_t held,
                        const SourceUnits& units, RecordFields& fields, On&& on) {
  const std::size_t unit = units.size();
  const char32_t separator = fields.separator;
  const auto unit_at = [&](std::size_t at) -> char32_t {
    return at + unit <= held ? units.At(data + at) : 0;
  };
  // Sixty-four units at `at` under the spreadsheet rules: 0, with nothing
  // changed, where the parity of their quotes does not decide (they are then
  // taken one stop at a time); 2 when on.LineEnd ended the walk in them, at
  // `ended`.
  std::size_t ended = 0;
  const auto whole_window = [&](std::size_t at) {
    const UnitClasses classes = units.Classify(data + at, 64);
    std::uint64_t inside = PrefixParity(classes.quote);  // of the quotes up to each unit
    if (fields.quoted) inside = ~inside;
    const std::uint64_t line_ends = classes.cr | classes.lf;
    if ((line_ends & inside) != 0) return 0;
    const std::uint64_t opening = classes.quote & inside;
    const std::uint64_t closing = classes.quote & ~inside;
    // An opening quote after a line end or the quote it doubles is sure;
    // any other must follow a separator.
    std::uint64_t unsure = opening & ~(line_ends << 1 | closing << 1);
    if ((unsure & 1) != 0) {
      if (!fields.field_start) return 0;
      unsure &= ~std::uint64_t{1};
    }
    for (; unsure != 0; unsure &= unsure - 1) {
      const std::size_t k = static_cast<std::size_t>(std::countr_zero(unsure));
      if (units.At(data + at + (k - 1) * unit) != separator) return 0;
    }
    // The unit after the window tells a doubled quote and a CR LF.
    const char32_t next = units.At(data + at + 64 * unit);
    if ((closing >> 63) != 0 && next == '"') return 0;
    if (classes.quote != 0) on.QuotesIn();
    const std::uint64_t lf_after = std::uint64_t{next == '\n'} << 63;
    for (std::uint64_t ends = LineEndBits(classes.lf, classes.cr, lf_after); ends != 0;
         ends &= ends - 1) {
      const std::size_t k = static_cast<std::size_t>(std::countr_zero(ends));
      fields.quoted = (inside >> k & 1) != 0;
      const std::size_t after = at + (k + 1) * unit;
      std::size_t first = after - unit;  // a CR before an LF is one line end with it
      if (first >= unit && units.At(data + first) == '\n' && units.At(data + first - unit) == '\r') {
        first -= unit;
      }
      if (on.LineEnd(first, after)) {
        ended = after;
        return 2;
      }
      fields.LineEnd();
    }
    fields.quoted = (inside >> 63) != 0;
    fields.field_start = fields.StartsAfter(units.At(data + at + 63 * unit));
    return 1;
  };
  UnitStops stops(data, n, units);
  std::size_t one_at_a_time_until = 0;
  while (true) {
    if (fields.sheet && i >= one_at_a_time_until && i + 64 * unit < n && on.WholeWindows()) {
      const int window_walked = whole_window(i);
      if (window_walked == 2) return ended;
      if (window_walked == 1) {
        i += 64 * unit;
        continue;
      }
      one_at_a_time_until = i + 64 * unit;
    }
    const std::size_t to = stops.From(i);
    if (to > i) fields.Between(units.At(data + to - unit));
    i = to;
    if (i >= n) return i;
    const char32_t c = units.At(data + i);
    const char32_t next = unit_at(i + unit);
    if (const std::size_t length = LineEndUnits(c, next); length != 0) {
      const std::size_t at = i;
      i += length * unit;
      if (on.LineEnd(at, i)) return i;
      fields.LineEnd();
      continue;
    }
    on.Quote(fields.quoted);
    i += fields.Quote(next) * unit;
    if (i > n) return i;
  }
}

// The separator of a comma source read by the spreadsheet rules, from the
// units of `head` that begin at `from`: TAB when its first line holds more
// TABs than commas outside quotes (a spreadsheet's TAB export opened as
// comma-separated), the comma otherwise; nothing when that line does not end
// in `head` and `head` is not the whole text (`whole`).
std::optional<char> SheetCommaSeparatorOf(std::string_view head, std::size_t from, bool whole,
                                          const SourceUnits& units);

}  // namespace mirn
