#include "core/read/unicode_decoder.h"

#include <bit>

#include "core/read/utf8_classes_avx512.h"
#include "core/text/instruction_sets.h"

namespace mirn {
namespace unicode_detail {
namespace {

#if MIRN_UTF8_WIDE
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,popcnt")
// The compiler's own intrinsics start from an undefined register, which it
// then warns of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// DecodeBlock64 with 64-byte registers and no branch on what comes next:
// the code points of the block's forms computed together, packed side by
// side and looked up in the table by one gather for each half of the block;
// each form's CP932 bytes put in the place of its first bytes, and the
// bytes that remain packed together over the rest, ASCII and all.
inline __attribute__((always_inline)) std::size_t DecodeBlock64Wide(
    const unsigned char* p, const std::uint16_t* table, char*& written, const char* out_begin,
    std::size_t out_base, DecodeMarks& marks) {
  const __m512i v = _mm512_loadu_si512(p);
  const Utf8Classes c = Classify64Wide(v);
  if (c.high == 0) {
    _mm512_storeu_si512(written, v);
    written += 64;
    return 64;
  }
  const std::size_t taken = BlockBytes(c);
  if (taken == 0) return 0;
  const std::uint64_t leads = c.lead3 & kBlockLeads;
  const __m512i low4 = _mm512_set1_epi16(0x0F);
  const __m512i low6 = _mm512_set1_epi16(0x3F);
  __m256i first_bytes[2], last_bytes[2];
  std::uint64_t two = 0, unheld = 0;
  for (int half = 0; half < 2; ++half) {
    const auto lanes = static_cast<__mmask32>(leads >> (32 * half));
    const auto at = [&](int k) {
      return _mm512_cvtepu8_epi16(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half + k)));
    };
    const __m512i code_point =
        _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(at(0), low4), 12),
                        _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(at(1), low6), 6),
                                        _mm512_and_si512(at(2), low6)));
    // At most 11 forms begin in 32 bytes. Each is looked up as the 32 bits
    // at the entry before its own (its own in the high half), which are in
    // the table for every code point from U+1000 on.
    const __m512i packed = _mm512_cvtepu16_epi32(
        _mm512_castsi512_si256(_mm512_maskz_compress_epi16(lanes, code_point)));
    const auto count = static_cast<unsigned>(__builtin_popcount(lanes));
    const __m512i entries = _mm512_mask_i32gather_epi32(
        _mm512_setzero_si512(), static_cast<__mmask16>((1u << count) - 1),
        _mm512_sub_epi32(packed, _mm512_set1_epi32(1)), table, 2);
    __m512i bytes = _mm512_maskz_expand_epi16(
        lanes, _mm512_castsi256_si512(_mm512_cvtepi32_epi16(_mm512_srli_epi32(entries, 16))));
    const __mmask32 lacking = lanes & _mm512_cmpeq_epi16_mask(bytes, _mm512_setzero_si512());
    bytes = _mm512_mask_mov_epi16(bytes, lacking, _mm512_set1_epi16(static_cast<short>(0x81AC)));
    const __mmask32 double_byte = lanes & _mm512_cmpgt_epu16_mask(bytes, _mm512_set1_epi16(0xFF));
    first_bytes[half] = _mm512_cvtepi16_epi8(
        _mm512_mask_mov_epi16(bytes, double_byte, _mm512_srli_epi16(bytes, 8)));
    last_bytes[half] = _mm512_cvtepi16_epi8(bytes);
    two |= static_cast<std::uint64_t>(double_byte) << (32 * half);
    unheld |= static_cast<std::uint64_t>(lacking) << (32 * half);
  }
  const __m512i first =
      _mm512_inserti64x4(_mm512_castsi256_si512(first_bytes[0]), first_bytes[1], 1);
  const __m512i last = _mm512_inserti64x4(_mm512_castsi256_si512(last_bytes[0]), last_bytes[1], 1);
  // The second byte of a double-byte character goes where its form's
  // second byte was.
  const __m512i one_on = _mm512_permutexvar_epi8(
      _mm512_sub_epi8(
          _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46,
                          45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28,
                          27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9,
                          8, 7, 6, 5, 4, 3, 2, 1, 0),
          _mm512_set1_epi8(1)),
      last);
  const __m512i placed =
      _mm512_mask_mov_epi8(_mm512_mask_mov_epi8(v, leads, first), two << 1, one_on);
  const std::uint64_t in_block = taken == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << taken) - 1;
  const std::uint64_t kept = (~c.continuation | (two << 1)) & in_block;
  if (unheld != 0) [[unlikely]] {
    for (std::uint64_t left = unheld; left != 0; left &= left - 1) {
      const int at = __builtin_ctzll(left);
      const std::size_t before =
          static_cast<std::size_t>(std::popcount(kept & ((std::uint64_t{1} << at) - 1)));
      ++marks.count;
      if (marks.first.size() < kFirstShownCount) {
        const char32_t code_point = (static_cast<char32_t>(p[at] & 0x0F) << 12) |
                                    (static_cast<char32_t>(p[at + 1] & 0x3F) << 6) |
                                    (p[at + 2] & 0x3F);
        marks.first.push_back(
            {out_base + static_cast<std::size_t>(written - out_begin) + before, code_point});
      }
    }
  }
  _mm512_storeu_si512(written, _mm512_maskz_compress_epi8(kept, placed));
  written += std::popcount(kept);
  if (leads != 0) marks.multi_byte = true;
  return taken;
}

// The blocks from `p` on while they are of those forms, as DecodeBlocks64.
std::size_t DecodeBlocksWide(const unsigned char* p, const unsigned char* last,
                             const std::uint16_t* table, char*& written, const char* out_begin,
                             std::size_t out_base, DecodeMarks& marks) {
  const unsigned char* at = p;
  char* w = written;
  while (at <= last) {
    const std::size_t taken = DecodeBlock64Wide(at, table, w, out_begin, out_base, marks);
    if (taken == 0) break;
    at += taken;
  }
  written = w;
  return static_cast<std::size_t>(at - p);
}

#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

BlockDecoderFunction WidestBlockDecoder() {
#if MIRN_UTF8_WIDE
  if (RunsWideUtf8()) return DecodeBlocksWide;
#endif
  return DecodeBlocks64;
}

}  // namespace

BlockDecoderFunction BlockDecoder() {
  static const BlockDecoderFunction widest = WidestBlockDecoder();
  return InstructionsInUse() == InstructionSet::kAvx512 ? widest : DecodeBlocks64;
}

}  // namespace unicode_detail
}  // namespace mirn
