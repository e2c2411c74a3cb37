// Scans that jump to the next byte of interest instead of stepping one byte at
// a time: sixteen bytes per step where the machine has SSE2 (every x86-64),
// one byte per step elsewhere. Bytes only; the bytes searched for (CR, LF,
// comma, quote, TAB) never occur as the second byte of a CP932 character.
#pragma once

#include <cstddef>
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

}  // namespace mirn
