// The pieces every walk over a source's units is made of, written once: the
// classes of 64 units at a time (quotes, CRs, LFs, a bit for each), the
// parity of the quotes up to each unit and the line rule over such a block.
// SourceUnits (source_units.h) reads the units of each encoding with them and
// walks from stop to stop under either rules with WalkRecords. The
// line index of the window (LineScan), the records of the spreadsheet rules
// (SheetStarts), the joins of quoted line breaks, the batch blocks and the
// first line's separator all stand on these, so that they cannot differ on
// where a quote or a line end lies. Quotes, separators and line ends are
// single ASCII units in every encoding read here, and no other character
// holds one of them (no UTF-8 sequence holds the byte of CR or LF, nor a
// CP932 second byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text/byte_compares.h"
#include "core/text/line_ends.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirn {

// The units that decide where quoted values and records end, among up to
// 64 units of text: bit k of each mask stands for unit k.
struct UnitClasses {
  std::uint64_t quote = 0;
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
  std::uint64_t stops() const { return quote | cr | lf; }
};

// The classes of the 64 bytes at `p`, with the compares of `Compares`:
// always inlined, so that compares built for wider instructions are inlined
// into the scan built for them.
template <typename Compares = BuildCompares>
[[gnu::always_inline]] inline UnitClasses ClassifyBytes(const char* p) {
  return {Compares::Equal(p, '"'), Compares::Equal(p, '\r'), Compares::Equal(p, '\n')};
}

// The classes of the n <= 64 units at `from`, each of `unit` bytes (1, or
// 2 for UTF-16 read little- or big-endian).
inline UnitClasses ClassifyUnits(const char* from, std::size_t n, std::size_t unit,
                                 bool big_endian) {
  if (unit == 1 && n == 64) return ClassifyBytes(from);
  UnitClasses classes;
  std::size_t k = 0;
#if defined(__SSE2__)
  if (unit == 1) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto bits = [](__m128i hits) {
      return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))};
    };
    for (; n - k >= 16; k += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
      classes.quote |= bits(_mm_cmpeq_epi8(a, quote)) << k;
      classes.cr |= bits(_mm_cmpeq_epi8(a, cr)) << k;
      classes.lf |= bits(_mm_cmpeq_epi8(a, lf)) << k;
    }
  } else {
    // A unit loaded as a 16-bit lane reads its bytes little-endian.
    const auto lanes = [big_endian](std::uint16_t c) {
      const auto lane = big_endian ? static_cast<std::uint16_t>(c << 8) : c;
      return _mm_set1_epi16(static_cast<short>(lane));
    };
    const __m128i quote = lanes('"');
    const __m128i cr = lanes('\r');
    const __m128i lf = lanes('\n');
    const auto bits = [](__m128i a, __m128i b) {
      return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)))};
    };
    for (; n - k >= 16; k += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * k + 16));
      classes.quote |= bits(_mm_cmpeq_epi16(a, quote), _mm_cmpeq_epi16(b, quote)) << k;
      classes.cr |= bits(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(b, cr)) << k;
      classes.lf |= bits(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(b, lf)) << k;
    }
  }
#endif
  for (; k < n; ++k) {
    const auto byte = [&](std::size_t b) { return static_cast<unsigned char>(from[k * unit + b]); };
    const unsigned c =
        unit == 1 ? byte(0) : big_endian ? (byte(0) << 8 | byte(1)) : (byte(1) << 8 | byte(0));
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (c == '"') classes.quote |= bit;
    if (c == '\r') classes.cr |= bit;
    if (c == '\n') classes.lf |= bit;
  }
  return classes;
}

// Bit i: the parity of the bits 0..i of `x` (of the quotes up to unit i).
// A scan built for wider instructions may bring a carry-less multiply that
// gives the same.
constexpr std::uint64_t PrefixParity(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// The line rule over a block of up to 64 units, a bit for each: the units
// that end a line, given those that are LF and CR, and `lf_after` (the bit
// of the block's last unit when the unit after the block is LF). A CR
// directly followed by LF is one line end, which ends at the LF.
constexpr std::uint64_t LineEndBits(std::uint64_t lf, std::uint64_t cr, std::uint64_t lf_after) {
  return lf | (cr & ~((lf >> 1) | lf_after));
}

// Where a walk over a text's records stands between the quotes and line ends
// it stops at, under the rules in force. The spreadsheet rules (`sheet`): a
// quote at the start of a field (after the separator, or at the start of a
// record) opens a value that runs to its closing quote, a doubled quote
// staying inside; whether a field starts at a quote shows from the unit
// before it. The program's own rules: every quote opens or closes a quoted
// stretch. What a line end inside quotes does (joined, or left open until a
// later quote tells) is the walk's own.
struct RecordFields {
  bool sheet = true;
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
    if (!sheet) {
      quoted = !quoted;
      return 1;
    }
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

// Where a walk over a text's units stands where one piece of the text ends:
// what it hands on to the walk of the piece after it (the next piece read,
// the next block, the next part of a text walked on several threads). The
// rules in force and where the fields stand; a CR the piece ends in whose
// next unit the walk has not seen yet (a walk that never reads past its
// piece: an LF first in the next piece makes one line end with it); the
// units of the next piece the walk has taken already (the LF of a CR LF, the
// second quote of a doubled quote, read past the piece's end).
struct WalkState {
  RecordFields fields;
  bool pending_cr = false;
  std::size_t taken = 0;

  // After a walk of `n` bytes of units of `unit` bytes that ended at
  // `ended` (WalkRecords) with `fields` where it left them.
  static WalkState After(const RecordFields& fields, std::size_t ended, std::size_t n,
                         std::size_t unit) {
    return {fields, false, ended > n ? (ended - n) / unit : 0};
  }
};

}  // namespace mirn
