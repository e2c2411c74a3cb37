// Byte compares over 64 bytes, a bit for each byte equal to `c`, once for
// each set of instructions (instruction_sets.h): one byte at a time (a
// processor without vector instructions), sixteen at a time with the vector
// instructions every processor of this build has, 32 and 64 at a time where
// the processor has them. Every 64-byte classifier is made of these: the
// quotes and line ends of the readers (read/unit_scan.h), the quotes,
// separators and line ends of the writer's split (fields/split_line.cpp). The
// wide ones are built for their set: a scan calls them from a function built
// for the same set.
#pragma once

#include <cstdint>

#include "core/text/instruction_sets.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if MIRN_WIDE_INSTRUCTION_SETS
#include <immintrin.h>
#endif

namespace mirn {

struct ScalarCompares {
  static std::uint64_t Equal(const char* p, char c) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= static_cast<std::uint64_t>(p[i] == c) << i;
    return mask;
  }
};

#if defined(__SSE2__)
struct Sse2Compares {
  static std::uint64_t Equal(const char* p, char c) {
    const __m128i v = _mm_set1_epi8(c);
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      mask |= static_cast<std::uint64_t>(
                  static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, v))))
              << (16 * i);
    }
    return mask;
  }
};
using BuildCompares = Sse2Compares;
#else
using BuildCompares = ScalarCompares;
#endif

#if MIRN_WIDE_INSTRUCTION_SETS
struct Avx2Compares {
  __attribute__((target(MIRN_AVX2_TARGET))) static std::uint64_t Equal(const char* p, char c) {
    const __m256i v = _mm256_set1_epi8(c);
    std::uint64_t mask = 0;
    for (int i = 0; i < 2; ++i) {
      const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
      mask |= static_cast<std::uint64_t>(
                  static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, v))))
              << (32 * i);
    }
    return mask;
  }
};

struct Avx512Compares {
  __attribute__((target(MIRN_AVX512_TARGET))) static std::uint64_t Equal(const char* p, char c) {
    return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8(c));
  }
};
#endif

}  // namespace mirn
