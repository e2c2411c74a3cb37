// Scans that jump to the next byte of interest instead of stepping one byte at
// a time: sixteen bytes per step where the machine has SSE2 (every x86-64),
// one byte per step elsewhere. Bytes only; the bytes searched for (CR, LF,
// comma, quote, TAB) never occur as the second byte of a CP932 character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirn {

// The first byte in [from, end) that is `a` or `b`, or `end`.
inline const char* FindEither(const char* from, const char* end, char a, char b) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  while (end - from >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const int mask = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)));
    if (mask != 0) return from + __builtin_ctz(static_cast<unsigned>(mask));
    from += 16;
  }
#endif
  while (from < end && *from != a && *from != b) ++from;
  return from;
}

// Whether a byte of [from, end) is past ASCII (0x80 or above).
inline bool HasByteBeyondAscii(const char* from, const char* end) {
#if defined(__SSE2__)
  __m128i seen = _mm_setzero_si128();
  while (end - from >= 16) {
    seen = _mm_or_si128(seen, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    from += 16;
  }
  if (_mm_movemask_epi8(seen) != 0) return true;
#endif
  unsigned char any = 0;
  for (; from < end; ++from) any |= static_cast<unsigned char>(*from);
  return (any & 0x80) != 0;
}

// The first byte in [from, end) that is `a`, or `end`.
inline const char* FindByte(const char* from, const char* end, char a) {
  if (from >= end) return end;
  const void* hit = std::memchr(from, a, static_cast<std::size_t>(end - from));
  return hit != nullptr ? static_cast<const char*>(hit) : end;
}

// The units that decide where quoted values and records end, among up to
// 64 units of text: bit k of each mask stands for unit k.
struct UnitClasses {
  std::uint64_t quote = 0;
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
};

// The classes of the n <= 64 units at `from`, each of `unit` bytes (1, or
// 2 for UTF-16 read little- or big-endian).
inline UnitClasses ClassifyUnits(const char* from, std::size_t n, std::size_t unit,
                                 bool big_endian) {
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

}  // namespace mirn
