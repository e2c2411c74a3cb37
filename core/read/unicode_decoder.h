// The loops that turn UTF-8 and UTF-16 text into CP932 bytes, for a whole
// source and for one block of it alike: inlined, UTF-8 of ASCII and
// three-byte forms taken 64 bytes at a time, other ASCII sixteen bytes
// (eight UTF-16 units) at a time, and the room for the output reserved by
// the caller once, so that no character checks for it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text/cp932.h"
#include "core/read/source_decode.h"

namespace mirn {

// What one stretch of decoding found besides its bytes.
struct DecodeMarks {
  std::size_t count = 0;            // characters that became "〓"
  std::vector<Substitution> first;  // the first kFirstShownCount of them
  bool not_utf8 = false;            // strict UTF-8: a sequence that is not UTF-8 was met
  bool multi_byte = false;          // a UTF-8 sequence longer than one byte was met
};

// The most bytes decoding `n` source bytes writes: a byte that is no
// UTF-8 becomes two.
constexpr std::size_t DecodedRoom(std::size_t n) { return 2 * n + 16; }

namespace unicode_detail {

inline constexpr char32_t kReplacement = 0xFFFD;

// Writes the CP932 bytes of `code_point` (U+0080 and above) at *w.
inline void PutCharacter(char32_t code_point, const std::uint16_t* table, char*& w,
                         const char* out_begin, std::size_t out_base, DecodeMarks& marks) {
  const std::uint16_t bytes = code_point <= 0xFFFF ? table[code_point] : 0;
  if (bytes != 0) {
    const bool two = bytes > 0xFF;
    w[0] = static_cast<char>(two ? bytes >> 8 : bytes);
    w[1] = static_cast<char>(bytes & 0xFF);
    w += two ? 2 : 1;
    return;
  }
  ++marks.count;
  if (marks.first.size() < kFirstShownCount) {
    marks.first.push_back({out_base + static_cast<std::size_t>(w - out_begin), code_point});
  }
  w[0] = kSubstituteMark[0];
  w[1] = kSubstituteMark[1];
  w += 2;
}

// `x` loaded from memory, its first byte in its low bits.
inline std::uint32_t LittleEndian(std::uint32_t x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return __builtin_bswap32(x);
#else
  return x;
#endif
}

// The number of ASCII bytes at p, looking at most at the next 16 (all 16
// copied to w, which has room for them).
inline std::size_t CopyAscii16(const unsigned char* p, char* w) {
#if defined(__SSE2__)
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(w), chunk);
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
  return high == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(high));
#else
  std::uint64_t a, b;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 8, 8);
  std::memcpy(w, p, 16);
  const std::uint64_t high_a = a & 0x8080808080808080ULL;
  if (high_a != 0) return static_cast<std::size_t>(__builtin_ctzll(high_a)) / 8;
  const std::uint64_t high_b = b & 0x8080808080808080ULL;
  return high_b == 0 ? 16 : 8 + static_cast<std::size_t>(__builtin_ctzll(high_b)) / 8;
#endif
}

// One bit for each of the 64 bytes at p: past ASCII, continuing a sequence
// (10xxxxxx), and beginning a three-byte form that DecodeBlock64 takes (E1
// to EF but ED: no overlong form, no surrogate).
struct Utf8Classes {
  std::uint64_t high = 0, continuation = 0, lead3 = 0;
};

inline Utf8Classes Classify64(const unsigned char* p) {
  Utf8Classes c;
#if defined(__SSE2__)
  const __m128i top2 = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i top4 = _mm_set1_epi8(static_cast<char>(0xF0));
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i follows =
        _mm_cmpeq_epi8(_mm_and_si128(v, top2), _mm_set1_epi8(static_cast<char>(0x80)));
    const __m128i three =
        _mm_cmpeq_epi8(_mm_and_si128(v, top4), _mm_set1_epi8(static_cast<char>(0xE0)));
    const __m128i left_out =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0))),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xED))));
    const auto bits = [k](__m128i m) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))) << (16 * k);
    };
    c.high |= bits(v);
    c.continuation |= bits(follows);
    c.lead3 |= bits(_mm_andnot_si128(left_out, three));
  }
#else
  for (int k = 0; k < 64; ++k) {
    const std::uint64_t bit = std::uint64_t{1} << k;
    const unsigned char b = p[k];
    if (b >= 0x80) c.high |= bit;
    if ((b & 0xC0) == 0x80) c.continuation |= bit;
    if ((b & 0xF0) == 0xE0 && b != 0xE0 && b != 0xED) c.lead3 |= bit;
  }
#endif
  return c;
}

// The forms a block takes begin in its first 62 bytes; one that begins in
// its last two goes on the next.
inline constexpr std::uint64_t kBlockLeads = (std::uint64_t{1} << 62) - 1;

// The bytes of a block of ASCII and the three-byte forms of Classify64 up to
// where its last form taken ends; 0 when it holds another form, or a
// sequence that is not UTF-8.
inline std::size_t BlockBytes(const Utf8Classes& c) {
  const std::uint64_t continued = (c.lead3 << 1) | (c.lead3 << 2);
  if ((c.high & ~(c.continuation | c.lead3)) != 0 || c.continuation != continued ||
      (c.lead3 & continued) != 0) {
    return 0;
  }
  const std::uint64_t after = ~c.continuation & ~kBlockLeads;
  return after == 0 ? 64 : static_cast<std::size_t>(__builtin_ctzll(after));
}

// The bytes a block may read past its 64: the ASCII runs are copied 32
// bytes at a time.
inline constexpr std::size_t kBlockReadsAhead = 64;

// Decodes the characters that begin in the first 62 of the 64 bytes at p
// when each is ASCII or a three-byte form of Classify64, as Japanese text
// mostly is: the forms are found from the bits, and the ASCII between them
// is copied a run at a time, so that nothing branches on which form comes
// next. Reads up to kBlockReadsAhead bytes past the 64, and writes up to 64
// bytes past what it gives. Returns the bytes taken; 0 when another form,
// or a sequence that is not UTF-8, is among them.
inline std::size_t DecodeBlock64(const unsigned char* p, const std::uint16_t* table,
                                 char*& written, const char* out_begin, std::size_t out_base,
                                 DecodeMarks& marks) {
  const Utf8Classes c = Classify64(p);
  if (c.high == 0) {
    std::memcpy(written, p, 64);
    written += 64;
    return 64;
  }
  const std::size_t taken = BlockBytes(c);
  if (taken == 0) return 0;
  char* w = written;  // in a register: the bytes written could be the pointer
  const auto copy_ascii = [&](std::size_t from, std::size_t to) {
    std::memcpy(w, p + from, 32);
    if (to - from > 32) std::memcpy(w + 32, p + from + 32, 32);
    w += to - from;
  };
  std::size_t ascii_from = 0;
  for (std::uint64_t left = c.lead3 & kBlockLeads; left != 0; left &= left - 1) {
    const std::size_t at = static_cast<std::size_t>(__builtin_ctzll(left));
    copy_ascii(ascii_from, at);
    ascii_from = at + 3;
    std::uint32_t x;
    std::memcpy(&x, p + at, 4);
    x = LittleEndian(x);
    const char32_t code_point = ((x & 0x0F) << 12) | ((x & 0x3F00) >> 2) | ((x >> 16) & 0x3F);
    std::uint16_t bytes = table[code_point];
    if (bytes == 0) [[unlikely]] {
      ++marks.count;
      if (marks.first.size() < kFirstShownCount) {
        marks.first.push_back(
            {out_base + static_cast<std::size_t>(w - out_begin), code_point});
      }
      bytes = 0x81AC;  // "〓"
    }
    const bool two = bytes > 0xFF;
    w[0] = static_cast<char>(two ? bytes >> 8 : bytes);
    w[1] = static_cast<char>(bytes & 0xFF);
    w += two ? 2 : 1;
  }
  if (ascii_from < taken) copy_ascii(ascii_from, taken);
  written = w;
  if ((c.lead3 & kBlockLeads) != 0) marks.multi_byte = true;
  return taken;
}

// Decodes the 64-byte blocks from `p` on, each beginning at `last` or
// before it, while DecodeBlock64 takes them. Returns the bytes taken.
inline std::size_t DecodeBlocks64(const unsigned char* p, const unsigned char* last,
                                  const std::uint16_t* table, char*& written,
                                  const char* out_begin, std::size_t out_base,
                                  DecodeMarks& marks) {
  const unsigned char* at = p;
  while (at <= last) {
    const std::size_t taken = DecodeBlock64(at, table, written, out_begin, out_base, marks);
    if (taken == 0) break;
    at += taken;
  }
  return static_cast<std::size_t>(at - p);
}

using BlockDecoderFunction = std::size_t (*)(const unsigned char*, const unsigned char*,
                                             const std::uint16_t*, char*&, const char*,
                                             std::size_t, DecodeMarks&);

// DecodeBlocks64, or the same done with 64-byte registers while the
// instruction set in use (core/text/instruction_sets.h) is AVX-512 and the
// processor runs the few instructions of it they add.
BlockDecoderFunction BlockDecoder();

}  // namespace unicode_detail

// Decodes the UTF-8 text from `p` up to `stop` (a sequence that begins
// before `stop` may reach on up to `end`) into `out`, which has room for
// DecodedRoom(stop - p) bytes. The offsets of substitutions count from
// `out_base` at `out`. `strict`: a sequence that is not UTF-8 stops the
// decoding (marks.not_utf8); otherwise it becomes "〓", one byte at a time.
// Returns where the decoding stopped, and *written the bytes written.
inline const unsigned char* DecodeUtf8Text(const unsigned char* p, const unsigned char* stop,
                                           const unsigned char* end, bool strict, char* out,
                                           std::size_t out_base, DecodeMarks& marks,
                                           std::size_t* written) {
  using unicode_detail::PutCharacter;
  const std::uint16_t* const table = Cp932EncodingTable();
  const unicode_detail::BlockDecoderFunction decode_blocks = unicode_detail::BlockDecoder();
  char* w = out;
  // Blocks of 64 bytes are tried again once the general decoder has gone past
  // the one that held a form they lack.
  const unsigned char* block_again = p;
  while (p < stop) {
    if (p >= block_again && stop - p >= 64 &&
        end - p >= static_cast<std::ptrdiff_t>(64 + unicode_detail::kBlockReadsAhead)) {
      const unsigned char* const last =
          std::min(stop - 64, end - 64 - unicode_detail::kBlockReadsAhead);
      const std::size_t taken = decode_blocks(p, last, table, w, out, out_base, marks);
      p += taken;
      if (taken > 0) continue;
      block_again = p + 64;
    }
    if (stop - p >= 16) {
      const std::size_t ascii = unicode_detail::CopyAscii16(p, w);
      p += ascii;
      w += ascii;
      if (ascii == 16) continue;
    } else if (*p < 0x80) {
      *w++ = static_cast<char>(*p++);
      continue;
    }
    // Japanese text is runs of three-byte forms (U+1000 to U+FFFF, the
    // surrogates' block aside), each checked and decoded from one load; the
    // rest goes through the general decoder.
    bool ran = false;
    while (end - p >= 4 && p < stop) {
      std::uint32_t x;
      std::memcpy(&x, p, 4);
      x = unicode_detail::LittleEndian(x);
      const std::uint32_t lead = x & 0xFF;
      if ((x & 0xC0C000) != 0x808000 || lead < 0xE1 || lead > 0xEF || lead == 0xED) break;
      const char32_t code_point = ((x & 0x0F) << 12) | ((x & 0x3F00) >> 2) | ((x >> 16) & 0x3F);
      const std::uint16_t bytes = table[code_point];
      if (bytes == 0) {
        PutCharacter(code_point, table, w, out, out_base, marks);
      } else {
        const bool two = bytes > 0xFF;
        w[0] = static_cast<char>(two ? bytes >> 8 : bytes);
        w[1] = static_cast<char>(bytes & 0xFF);
        w += two ? 2 : 1;
      }
      p += 3;
      ran = true;
    }
    if (ran) {
      marks.multi_byte = true;
      continue;
    }
    if (p >= stop) break;
    const unsigned char b = *p;
    if (b >= 0xE1 && b <= 0xEF && b != 0xED && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
        (p[2] & 0xC0) == 0x80) {
      PutCharacter((static_cast<char32_t>(b & 0x0F) << 12) |
                       (static_cast<char32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3F),
                   table, w, out, out_base, marks);
      p += 3;
      marks.multi_byte = true;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      PutCharacter((static_cast<char32_t>(b & 0x1F) << 6) | (p[1] & 0x3F), table, w, out,
                   out_base, marks);
      p += 2;
      marks.multi_byte = true;
      continue;
    }
    const std::string_view rest(reinterpret_cast<const char*>(p),
                                static_cast<std::size_t>(end - p));
    std::size_t length = 0;
    const std::optional<char32_t> c = DecodeUtf8(rest, &length);
    if (!c && strict) {
      marks.not_utf8 = true;
      break;
    }
    PutCharacter(c.value_or(unicode_detail::kReplacement), table, w, out, out_base, marks);
    marks.multi_byte = true;
    p += length;
  }
  *written = static_cast<std::size_t>(w - out);
  return p;
}

// Decodes the UTF-16 units from `p` up to `stop` (a surrogate pair that
// begins before `stop` may reach on up to `end`; both at an even distance
// from p, or `end` one byte further, whose odd byte becomes "〓") into `out`,
// as DecodeUtf8Text does. A surrogate without its pair becomes "〓".
inline const unsigned char* DecodeUtf16Text(const unsigned char* p, const unsigned char* stop,
                                            const unsigned char* end, bool big_endian,
                                            char* out, std::size_t out_base,
                                            DecodeMarks& marks, std::size_t* written) {
  using unicode_detail::PutCharacter;
  const std::uint16_t* const table = Cp932EncodingTable();
  const auto unit = [big_endian](const unsigned char* at) -> char32_t {
    return big_endian ? (static_cast<char32_t>(at[0]) << 8) | at[1]
                      : (static_cast<char32_t>(at[1]) << 8) | at[0];
  };
  char* w = out;
  // Units to take one by one before eight are looked at together again.
  int single = 0;
  while (stop - p >= 2) {
#if defined(__SSE2__)
    if (single == 0 && stop - p >= 16) {
      // Eight units below U+0080 become eight bytes at once.
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      if (big_endian) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
      const __m128i high = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_setzero_si128())) == 0xFFFF) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(w), _mm_packus_epi16(v, v));
        w += 8;
        p += 16;
        continue;
      }
      // Japanese text: eight units without a surrogate, each looked up in
      // the table with no test but the one for a character CP932 lacks.
      const __m128i surrogate = _mm_cmpeq_epi16(
          _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))),
          _mm_set1_epi16(static_cast<short>(0xD800)));
      if (_mm_movemask_epi8(surrogate) == 0) {
        alignas(16) std::uint16_t units[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(units), v);
        for (const std::uint16_t u : units) {
          const std::uint16_t bytes = u < 0x80 ? u : table[u];
          if (bytes == 0 && u != 0) {
            PutCharacter(u, table, w, out, out_base, marks);
            continue;
          }
          const bool two = bytes > 0xFF;
          w[0] = static_cast<char>(two ? bytes >> 8 : bytes);
          w[1] = static_cast<char>(bytes & 0xFF);
          w += two ? 2 : 1;
        }
        p += 16;
        continue;
      }
      single = 8;
    }
#endif
    if (single > 0) --single;
    const char32_t u = unit(p);
    p += 2;
    if (u < 0x80) {
      *w++ = static_cast<char>(u);
    } else if (u < 0xD800 || u > 0xDFFF) {
      PutCharacter(u, table, w, out, out_base, marks);
    } else if (u <= 0xDBFF && end - p >= 2 && unit(p) >= 0xDC00 && unit(p) <= 0xDFFF) {
      PutCharacter(0x10000 + ((u - 0xD800) << 10) + (unit(p) - 0xDC00), table, w, out, out_base,
                   marks);
      p += 2;
    } else {
      PutCharacter(unicode_detail::kReplacement, table, w, out, out_base, marks);
    }
  }
  if (p < stop && stop == end) {  // an odd last byte
    PutCharacter(unicode_detail::kReplacement, table, w, out, out_base, marks);
    ++p;
  }
  *written = static_cast<std::size_t>(w - out);
  return p;
}

}  // namespace mirn
