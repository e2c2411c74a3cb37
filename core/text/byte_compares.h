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

// Each set's Load(p) takes the 64 bytes at p, Matches(block, c) compares
// them with `c`; Equal(p, c) does both, for a classifier that compares the
// bytes with one byte at a time.
struct ScalarCompares {
  using Block = const char*;
  static Block Load(const char* p) { return p; }
  static std::uint64_t Matches(const Block& p, char c) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= static_cast<std::uint64_t>(p[i] == c) << i;
    return mask;
  }
  static std::uint64_t Equal(const char* p, char c) { return Matches(Load(p), c); }
};

#if defined(__SSE2__)
struct Sse2Compares {
  struct Block {
    __m128i part[4];
  };
  static Block Load(const char* p) {
    Block block;
    for (int i = 0; i < 4; ++i) {
      block.part[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    }
    return block;
  }
  static std::uint64_t Matches(const Block& block, char c) {
    const __m128i v = _mm_set1_epi8(c);
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                  _mm_movemask_epi8(_mm_cmpeq_epi8(block.part[i], v))))
              << (16 * i);
    }
    return mask;
  }
  static std::uint64_t Equal(const char* p, char c) { return Matches(Load(p), c); }
};
using BuildCompares = Sse2Compares;
#else
using BuildCompares = ScalarCompares;
#endif

#if MIRN_WIDE_INSTRUCTION_SETS
#define MIRN_AVX2_COMPARES __attribute__((target(MIRN_AVX2_TARGET)))
struct Avx2Compares {
  struct Block {
    __m256i part[2];
  };
  MIRN_AVX2_COMPARES static Block Load(const char* p) {
    Block block;
    for (int i = 0; i < 2; ++i) {
      block.part[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
    }
    return block;
  }
  MIRN_AVX2_COMPARES static std::uint64_t Matches(const Block& block, char c) {
    const __m256i v = _mm256_set1_epi8(c);
    std::uint64_t mask = 0;
    for (int i = 0; i < 2; ++i) {
      mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                  _mm256_movemask_epi8(_mm256_cmpeq_epi8(block.part[i], v))))
              << (32 * i);
    }
    return mask;
  }
  MIRN_AVX2_COMPARES static std::uint64_t Equal(const char* p, char c) {
    return Matches(Load(p), c);
  }
};
#undef MIRN_AVX2_COMPARES

#define MIRN_AVX512_COMPARES __attribute__((target(MIRN_AVX512_TARGET)))
struct Avx512Compares {
  struct Block {
    __m512i bytes;
  };
  MIRN_AVX512_COMPARES static Block Load(const char* p) { return {_mm512_loadu_si512(p)}; }
  MIRN_AVX512_COMPARES static std::uint64_t Matches(const Block& block, char c) {
    return _mm512_cmpeq_epi8_mask(block.bytes, _mm512_set1_epi8(c));
  }
  MIRN_AVX512_COMPARES static std::uint64_t Equal(const char* p, char c) {
    return Matches(Load(p), c);
  }
};
#undef MIRN_AVX512_COMPARES
#endif

}  // namespace mirn
