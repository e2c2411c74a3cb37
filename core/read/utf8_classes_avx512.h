// The classes of Classify64 found for 64 bytes in one register, for the
// loops built for 64-byte registers (by GCC on x86-64, as the line scan's
// are), so that the decoding and the surveys class bytes the one way.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define MIRN_UTF8_WIDE 1

#include <immintrin.h>

#include "core/read/unicode_decoder.h"

namespace mirn::unicode_detail {

// Whether this processor runs the instructions the loops for 64-byte
// registers are built with: #pragma GCC target("avx512f,avx512bw,
// avx512vbmi,avx512vbmi2,bmi,popcnt").
inline bool RunsWideUtf8() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
}

__attribute__((target("avx512f,avx512bw"))) inline Utf8Classes Classify64Wide(__m512i v) {
  const __m512i xe0 = _mm512_set1_epi8(static_cast<char>(0xE0));
  Utf8Classes c;
  c.high = _mm512_movepi8_mask(v);
  c.continuation =
      _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(static_cast<char>(0xC0))),
                             _mm512_set1_epi8(static_cast<char>(0x80)));
  c.lead3 =
      _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(static_cast<char>(0xF0))), xe0) &
      ~(_mm512_cmpeq_epi8_mask(v, xe0) |
        _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(0xED))));
  return c;
}

}  // namespace mirn::unicode_detail

#else
#define MIRN_UTF8_WIDE 0
#endif
