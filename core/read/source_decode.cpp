#include "core/read/source_decode.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text/cp932.h"
#include "core/read/unicode_decoder.h"
#include "core/read/utf8_classes_avx512.h"
#include "core/text/instruction_sets.h"
#include "core/platform/usable_cores.h"

namespace mirn {
namespace {

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Below twice this a text is decoded on one thread; above it the threads
// take pieces of about this much, in order.
constexpr std::size_t kPartBytes = std::size_t{4} << 20;
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// The first place at `at` or later where a part of `text` may begin, so that
// the parts decoded apart give what the whole decoded gives: in UTF-8 before
// an ASCII byte, which no sequence holds; in UTF-16 at a unit that is no low
// surrogate, which nothing before it pairs with.
std::size_t PartStart(std::string_view text, std::size_t at, bool utf16, bool big_endian) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (!utf16) {
    while (at < text.size() && byte(at) >= 0x80) ++at;
    return at;
  }
  at -= at % 2;
  while (at + 1 < text.size() && ((big_endian ? byte(at) : byte(at + 1)) & 0xFC) == 0xDC) at += 2;
  return std::min(at, text.size());
}

// Where the pieces of a text decoded or surveyed on every core begin, and
// last its end: a small text, or any on a single core, is one piece; each
// later piece begins at the first place past its share where a part may.
std::vector<std::size_t> PieceStarts(std::string_view text, bool utf16, bool big_endian) {
  const std::size_t size = text.size();
  const std::size_t unit = utf16 ? 2 : 1;
  std::vector<std::size_t> starts{0};
  const std::size_t piece_bytes =
      size < 2 * kPartBytes || UsableCores() == 1 ? std::max<std::size_t>(size, 1) : kPieceBytes;
  while (starts.back() < size) {
    const std::size_t next = std::max(
        starts.back() + unit,
        PartStart(text, std::min(size, starts.back() + piece_bytes), utf16, big_endian));
    starts.push_back(std::min(next, size));
  }
  return starts;
}

using DecodeText = const unsigned char* (*)(const unsigned char*, const unsigned char*,
                                            const unsigned char*, bool, char*, std::size_t,
                                            DecodeMarks&, std::size_t*);

// Where the decoded pieces of a text go: each piece's size is told as soon
// as it is decoded, and its place is known once the sizes of all the pieces
// before it are.
class PiecePlaces {
 public:
  static constexpr std::size_t kNotYet = ~std::size_t{0};

  explicit PiecePlaces(std::size_t pieces) : sizes_(pieces, kNotYet), places_(pieces + 1, 0) {}

  void Decoded(std::size_t piece, std::size_t size) {
    {
      const std::lock_guard lock(mutex_);
      sizes_[piece] = size;
      if (piece != known_) return;
      for (; known_ < sizes_.size() && sizes_[known_] != kNotYet; ++known_) {
        places_[known_ + 1] = places_[known_] + sizes_[known_];
      }
    }
    known_more_.notify_all();
  }

  // The place of `piece`; kNotYet when it is not known yet.
  std::size_t Place(std::size_t piece) {
    const std::lock_guard lock(mutex_);
    return piece <= known_ ? places_[piece] : kNotYet;
  }

  std::size_t WaitForPlace(std::size_t piece) {
    std::unique_lock lock(mutex_);
    known_more_.wait(lock, [&] { return piece <= known_; });
    return places_[piece];
  }

 private:
  std::mutex mutex_;
  std::condition_variable known_more_;
  std::vector<std::size_t> sizes_;
  std::vector<std::size_t> places_;  // known up to places_[known_]
  std::size_t known_ = 0;
};

// The pieces a thread holds decoded while it waits for their places: a
// thread held up elsewhere holds up the others for as many pieces.
constexpr std::size_t kHeldPieces = 4;

// Decodes `text` with `decode` (given `flag`) into one buffer, for a large
// text on every usable core: each thread decodes the next piece into a small
// buffer of its own, waits until the pieces before it tell where its bytes
// go, copies them there and finds their line starts while they are still in
// its cache. Memory running out is std::bad_alloc.
DecodedSource DecodeInParts(std::string_view text, bool utf16, bool big_endian,
                            DecodeText decode, bool flag, DecodeMarks& marks) {
  const std::size_t size = text.size();
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  DecodedSource out;
  const auto finish = [&](DecodedSource& decoded) {
    decoded.substitution_count = marks.count;
    decoded.first_substitutions = marks.first;
  };
  if (size < 2 * kPartBytes || UsableCores() == 1) {
    out.bytes.resize(DecodedRoom(size));
    std::size_t written = 0;
    decode(begin, begin + size, begin + size, flag, out.bytes.data(), 0, marks, &written);
    out.bytes.resize(written);
    if (marks.not_utf8 && flag) return DecodedSource();
    finish(out);
    return out;
  }
  const std::vector<std::size_t> starts = PieceStarts(text, utf16, big_endian);
  std::size_t longest = 0;
  for (std::size_t k = 1; k < starts.size(); ++k) {
    longest = std::max(longest, starts[k] - starts[k - 1]);
  }
  const std::size_t pieces = starts.size() - 1;
  // Every piece decodes to at most this much: the buffer is taken from the
  // system untouched, and only the pages written to are ever held.
  out.bytes.resize(DecodedRoom(size));
  char* const data = out.bytes.data();
  PiecePlaces places(pieces);
  std::vector<DecodeMarks> piece_marks(pieces);
  LineScan scan(pieces);
  std::atomic<std::size_t> next_piece{0};
  std::atomic<bool> stop{false};  // strict UTF-8 that is not
  RunParts(std::min(UsableCores(), pieces), [&](std::size_t) {
    struct Held {
      std::size_t piece = 0;
      std::size_t written = 0;
      ByteBuffer bytes;
    };
    std::vector<Held> held;  // in the order taken
    std::vector<ByteBuffer> spare;
    try {
      held.reserve(kHeldPieces);
      spare.reserve(kHeldPieces);
    } catch (...) {
      return;  // the other threads take the pieces
    }
    const auto place_first = [&](std::size_t at) {
      Held& first = held.front();
      std::memcpy(data + at, first.bytes.data(), first.written);
      scan.Scan(first.piece, data, at, at + first.written);
      spare.push_back(std::move(first.bytes));
      held.erase(held.begin());
    };
    bool more = true;
    while (true) {
      while (!held.empty()) {
        const std::size_t at = places.Place(held.front().piece);
        if (at == PiecePlaces::kNotYet) break;
        place_first(at);
      }
      if (more && held.size() < kHeldPieces) {
        ByteBuffer own;
        if (!spare.empty()) {
          own = std::move(spare.back());
          spare.pop_back();
        } else {
          try {
            own.resize(DecodedRoom(longest));
          } catch (...) {
            if (held.empty()) return;
          }
        }
        if (!own.empty()) {
          const std::size_t i = next_piece.fetch_add(1);
          if (i >= pieces) {
            more = false;
            continue;
          }
          std::size_t written = 0;
          if (!stop.load(std::memory_order_relaxed)) {
            decode(begin + starts[i], begin + starts[i + 1], begin + starts[i + 1], flag,
                   own.data(), 0, piece_marks[i], &written);
            if (piece_marks[i].not_utf8 && flag) stop = true;
          }
          places.Decoded(i, written);
          held.push_back({i, written, std::move(own)});
          continue;
        }
      }
      if (held.empty()) break;
      place_first(places.WaitForPlace(held.front().piece));
    }
  });
  // No thread took a piece (each ran out of memory for its own buffer).
  if (next_piece.load() < pieces) throw std::bad_alloc();
  if (stop.load()) {
    marks.not_utf8 = true;
    return DecodedSource();
  }
  for (std::size_t i = 0; i < pieces; ++i) {
    const DecodeMarks& found = piece_marks[i];
    const std::size_t at = places.Place(i);
    marks.count += found.count;
    marks.multi_byte = marks.multi_byte || found.multi_byte;
    for (const Substitution& mark : found.first) {
      if (marks.first.size() < kFirstShownCount) {
        marks.first.push_back({at + mark.offset, mark.code_point});
      }
    }
  }
  out.bytes.resize(places.Place(pieces));
  finish(out);
  out.lines = std::move(scan);
  return out;
}

const unsigned char* DecodeUtf16Le(const unsigned char* p, const unsigned char* stop,
                                   const unsigned char* end, bool, char* out, std::size_t base,
                                   DecodeMarks& marks, std::size_t* written) {
  return DecodeUtf16Text(p, stop, end, false, out, base, marks, written);
}

const unsigned char* DecodeUtf16Be(const unsigned char* p, const unsigned char* stop,
                                   const unsigned char* end, bool, char* out, std::size_t base,
                                   DecodeMarks& marks, std::size_t* written) {
  return DecodeUtf16Text(p, stop, end, true, out, base, marks, written);
}

// Whether CP932 holds each code point of the Basic Multilingual Plane, a bit
// each: the survey looks a character up in 8 KiB rather than in the 128 KiB
// of the encoding table.
class Cp932Holds {
 public:
  Cp932Holds() {
    const std::uint16_t* const table = Cp932EncodingTable();
    for (std::size_t c = 0; c <= 0xFFFF; ++c) {
      if (table[c] != 0) bits_[c / 64] |= std::uint64_t{1} << (c % 64);
    }
  }
  bool operator()(char32_t c) const { return (bits_[c / 64] >> (c % 64)) & 1; }

 private:
  std::uint64_t bits_[0x10000 / 64] = {};
};

const Cp932Holds& HoldsTable() {
  static const Cp932Holds holds;
  return holds;
}

constexpr std::size_t kCountBlock = 64;

// What the blocks a survey counts without decoding them held: blocks of
// ASCII and the three-byte forms DecodeBlock64 takes, as Japanese text
// mostly is.
struct BlockCount {
  std::size_t unheld = 0;  // three-byte forms CP932 cannot hold
  bool multi_byte = false;
};

// The blocks from `p` on while they are of those forms, each with 64 bytes
// before `stop` and its reading ahead before `end`, counted into `found`.
// Returns where it stopped.
const unsigned char* CountBlocks(const unsigned char* p, const unsigned char* stop,
                                 const unsigned char* end, const Cp932Holds& holds,
                                 BlockCount& found) {
  constexpr std::ptrdiff_t kReach = kCountBlock + unicode_detail::kBlockReadsAhead;
  while (stop - p >= static_cast<std::ptrdiff_t>(kCountBlock) && end - p >= kReach) {
    const unicode_detail::Utf8Classes c = unicode_detail::Classify64(p);
    if (c.high == 0) {
      p += kCountBlock;
      continue;
    }
    const std::size_t taken = unicode_detail::BlockBytes(c);
    if (taken == 0) break;
    const std::uint64_t leads = c.lead3 & ((std::uint64_t{1} << 62) - 1);
    for (std::uint64_t left = leads; left != 0; left &= left - 1) {
      const unsigned char* const at = p + __builtin_ctzll(left);
      const char32_t code_point = (static_cast<char32_t>(at[0] & 0x0F) << 12) |
                                  (static_cast<char32_t>(at[1] & 0x3F) << 6) | (at[2] & 0x3F);
      found.unheld += !holds(code_point);
    }
    found.multi_byte = found.multi_byte || leads != 0;
    p += taken;
  }
  return p;
}

#if MIRN_UTF8_WIDE
// The same with 64-byte registers (built by GCC, as the line scan's are): a
// block classified at once, the code points of all its forms computed
// together and packed side by side, then looked up one after another in a
// loop that does nothing else.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,popcnt")
// The compiler's own intrinsics start from an undefined register, which it
// then warns of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
const unsigned char* CountBlocksAvx512(const unsigned char* p, const unsigned char* stop,
                                       const unsigned char* end, const Cp932Holds& holds,
                                       BlockCount& found) {
  constexpr std::ptrdiff_t kReach = kCountBlock + unicode_detail::kBlockReadsAhead;
  const __m512i low4 = _mm512_set1_epi16(0x0F);
  const __m512i low6 = _mm512_set1_epi16(0x3F);
  // The code points waiting to be looked up, with room for a block's
  // store past them.
  constexpr std::size_t kHeld = 2048;
  alignas(64) std::uint16_t waiting[kHeld + 64];
  std::size_t held = 0;
  std::size_t unheld = 0;
  const auto look_up = [&] {
    for (std::size_t k = 0; k < held; ++k) unheld += !holds(waiting[k]);
    held = 0;
  };
  bool multi_byte = false;
  while (stop - p >= static_cast<std::ptrdiff_t>(kCountBlock) && end - p >= kReach) {
    const __m512i v = _mm512_loadu_si512(p);
    const unicode_detail::Utf8Classes c = unicode_detail::Classify64Wide(v);
    if (c.high == 0) {
      p += kCountBlock;
      continue;
    }
    const std::size_t taken = unicode_detail::BlockBytes(c);
    if (taken == 0) break;
    const std::uint64_t leads = c.lead3 & ((std::uint64_t{1} << 62) - 1);
    for (int half = 0; half < 2; ++half) {
      const auto lanes = static_cast<__mmask32>(leads >> (32 * half));
      const auto at = [&](int k) {
        return _mm512_cvtepu8_epi16(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half + k)));
      };
      const __m512i code_point = _mm512_or_si512(
          _mm512_slli_epi16(_mm512_and_si512(at(0), low4), 12),
          _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(at(1), low6), 6),
                          _mm512_and_si512(at(2), low6)));
      _mm512_storeu_si512(waiting + held, _mm512_maskz_compress_epi16(lanes, code_point));
      held += static_cast<std::size_t>(__builtin_popcount(lanes));
    }
    if (held > kHeld - 64) look_up();
    multi_byte = multi_byte || leads != 0;
    p += taken;
  }
  look_up();
  found.unheld += unheld;
  found.multi_byte = found.multi_byte || multi_byte;
  return p;
}
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

using CountBlocksWith = const unsigned char* (*)(const unsigned char*, const unsigned char*,
                                                 const unsigned char*, const Cp932Holds&,
                                                 BlockCount&);

// The widest way of counting blocks this processor runs.
CountBlocksWith WidestCount() {
#if MIRN_UTF8_WIDE
  if (unicode_detail::RunsWideUtf8()) return CountBlocksAvx512;
#endif
  return CountBlocks;
}

// Counts the substitutions DecodeUtf8Text makes in [p, stop) of UTF-8 text
// (a sequence may reach on up to `end`) into `marks`, writing nothing of
// the blocks CountBlocks takes; any other stretch is decoded by
// DecodeUtf8Text into `scratch` (room for DecodedRoom(64) bytes) as it
// would be in the whole text.
void CountUtf8Text(const unsigned char* p, const unsigned char* stop, const unsigned char* end,
                   bool strict, char* scratch, DecodeMarks& marks) {
  const Cp932Holds& holds = HoldsTable();
  static const CountBlocksWith widest = WidestCount();
  const CountBlocksWith count_blocks =
      InstructionsInUse() == InstructionSet::kAvx512 ? widest : CountBlocks;
  BlockCount found;
  while (p < stop && !(strict && marks.not_utf8)) {
    p = count_blocks(p, stop, end, holds, found);
    if (p >= stop) break;
    std::size_t written = 0;
    p = DecodeUtf8Text(p, std::min(stop, p + kCountBlock), end, strict, scratch, 0, marks,
                       &written);
  }
  marks.count += found.unheld;
  marks.multi_byte = marks.multi_byte || found.multi_byte;
}

// Surveys UTF-8 text on every usable core without keeping what it decodes
// to: each thread counts the substitutions of the next piece and finds its
// line starts while the piece is still in its cache. `strict`: nothing at the first sequence that is not
// UTF-8, or when no sequence is longer than a byte.
std::optional<Utf8Survey> Survey(std::string_view text, bool strict) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  // Nothing is written, so a small text is one piece as well as many.
  const std::vector<std::size_t> starts = PieceStarts(text, false, false);
  const std::size_t pieces = starts.size() - 1;
  Utf8Survey survey;
  survey.lines.emplace(std::max<std::size_t>(1, pieces));
  LineScan& scan = *survey.lines;
  std::vector<DecodeMarks> piece_marks(pieces);
  std::atomic<std::size_t> next_piece{0};
  std::atomic<bool> stop{false};  // strict UTF-8 that is not
  const auto work = [&](std::size_t) {
    char scratch[DecodedRoom(64)];
    while (!stop.load(std::memory_order_relaxed)) {
      const std::size_t i = next_piece.fetch_add(1);
      if (i >= pieces) break;
      CountUtf8Text(begin + starts[i], begin + starts[i + 1], begin + starts[i + 1], strict,
                    scratch, piece_marks[i]);
      if (piece_marks[i].not_utf8 && strict) stop = true;
      scan.Scan(i, text.data(), starts[i], starts[i + 1]);
    }
  };
  const std::size_t threads = std::min(UsableCores(), pieces);
  if (threads <= 1) {
    work(0);
  } else {
    RunParts(threads, work);
  }
  if (stop.load()) return std::nullopt;
  bool multi_byte = false;
  for (std::size_t i = 0; i < pieces; ++i) {
    const DecodeMarks& found = piece_marks[i];
    if (found.count > 0 && survey.substitution_count < kFirstShownCount) {
      survey.marked.emplace_back(starts[i], starts[i + 1]);
    }
    survey.substitution_count += found.count;
    multi_byte = multi_byte || found.multi_byte;
  }
  if (strict && !multi_byte) return std::nullopt;
  return survey;
}

// The units of [from, to) of UTF-16 `text` (its `size` bytes; `from` even,
// and `to` too unless it is `size`) narrowed into `out` (the unit at `from`
// to out[0]) as Utf16Survey::narrowed holds them. Returns the characters
// DecodeUtf16Text makes "〓" of in the same stretch: those CP932 lacks, every
// pair of surrogates (CP932 holds nothing past the Basic Multilingual Plane),
// a surrogate without its pair and an odd last byte. No stretch begins at a
// low surrogate (PartStart), so none ends inside a pair.
std::size_t NarrowAndCountUnits(const unsigned char* text, std::size_t from, std::size_t to,
                                bool big_endian, std::size_t size, char* out) {
  const Cp932Holds& holds = HoldsTable();
  const auto unit_at = [&](std::size_t at) -> char32_t {
    return big_endian ? (char32_t{text[at]} << 8 | text[at + 1])
                      : (char32_t{text[at + 1]} << 8 | text[at]);
  };
  std::size_t unheld = 0;
  std::size_t at = from;
  // Units to take one by one (a surrogate among the last eight) before
  // sixteen are looked at together again.
  std::size_t single_to = from;
  while (to - at >= 2) {
#if defined(__SSE2__)
    if (at >= single_to && to - at >= 32) {
      __m128i v[2];
      __m128i beyond_ascii = _mm_setzero_si128();
      __m128i surrogate = _mm_setzero_si128();
      for (int k = 0; k < 2; ++k) {
        __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + 16 * k));
        if (big_endian) u = _mm_or_si128(_mm_slli_epi16(u, 8), _mm_srli_epi16(u, 8));
        const __m128i ascii = _mm_cmpeq_epi16(
            _mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
        beyond_ascii = _mm_or_si128(beyond_ascii, _mm_andnot_si128(ascii, _mm_set1_epi16(-1)));
        surrogate = _mm_or_si128(
            surrogate, _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xF800))),
                                       _mm_set1_epi16(static_cast<short>(0xD800))));
        v[k] = _mm_or_si128(_mm_and_si128(ascii, u),
                            _mm_andnot_si128(ascii, _mm_set1_epi16(0x80)));
      }
      if (_mm_movemask_epi8(surrogate) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v[0], v[1]));
        if (_mm_movemask_epi8(beyond_ascii) != 0) {
          for (std::size_t k = 0; k < 32; k += 2) {
            const char32_t unit = unit_at(at + k);
            unheld += unit >= 0x80 && !holds(unit);
          }
        }
        at += 32;
        out += 16;
        continue;
      }
      single_to = at + 32;
    }
#endif
    const char32_t unit = unit_at(at);
    at += 2;
    if (unit < 0x80) {
      *out++ = static_cast<char>(unit);
      continue;
    }
    *out++ = static_cast<char>(0x80);
    if (unit < 0xD800 || unit > 0xDFFF) {
      unheld += !holds(unit);
      continue;
    }
    ++unheld;
    if (unit <= 0xDBFF && to - at >= 2 && unit_at(at) >= 0xDC00 && unit_at(at) <= 0xDFFF) {
      *out++ = static_cast<char>(0x80);
      at += 2;
    }
  }
  if (at < to && to == size) {  // an odd last byte
    *out = static_cast<char>(0x80);
    ++unheld;
  }
  return unheld;
}

}  // namespace

Utf16Survey SurveyUtf16(std::string_view text, bool big_endian) {
  const std::size_t size = text.size();
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const std::vector<std::size_t> starts = PieceStarts(text, true, big_endian);
  const std::size_t pieces = starts.size() - 1;
  Utf16Survey survey;
  // Written by the threads, each its pieces: not zero-filled first.
  survey.narrowed.resize((size + 1) / 2);
  char* const narrowed = survey.narrowed.data();
  survey.lines.emplace(std::max<std::size_t>(1, pieces));
  LineScan& scan = *survey.lines;
  std::vector<std::size_t> unheld(pieces, 0);
  std::atomic<std::size_t> next_piece{0};
  const auto work = [&](std::size_t) {
    while (true) {
      const std::size_t i = next_piece.fetch_add(1);
      if (i >= pieces) break;
      unheld[i] = NarrowAndCountUnits(begin, starts[i], starts[i + 1], big_endian, size,
                                      narrowed + starts[i] / 2);
      scan.Scan(i, narrowed, starts[i] / 2, (starts[i + 1] + 1) / 2);
    }
  };
  const std::size_t threads = std::min(UsableCores(), pieces);
  if (threads <= 1) {
    work(0);
  } else {
    RunParts(threads, work);
  }
  for (std::size_t i = 0; i < pieces; ++i) {
    if (unheld[i] > 0 && survey.substitution_count < kFirstShownCount) {
      survey.marked.emplace_back(starts[i], starts[i + 1]);
    }
    survey.substitution_count += unheld[i];
  }
  return survey;
}

std::size_t Utf16MarkBytes(std::string_view bytes, SourceEncoding encoding) {
  const std::string_view mark =
      encoding == SourceEncoding::kUtf16Be ? kUtf16BeBom : kUtf16LeBom;
  return bytes.starts_with(mark) ? mark.size() : 0;
}

namespace {

// Converts UTF-8 text. `strict`: nothing at the first sequence that is not
// UTF-8, or when no sequence is longer than a byte; otherwise such a sequence
// counts as U+FFFD.
std::optional<DecodedSource> FromUtf8(std::string_view text, bool strict) {
  DecodeMarks marks;
  DecodedSource decoded = DecodeInParts(text, false, false, DecodeUtf8Text, strict, marks);
  if (strict && (marks.not_utf8 || !marks.multi_byte)) return std::nullopt;
  return decoded;
}

DecodedSource FromUtf16(std::string_view text, bool big_endian) {
  DecodeMarks marks;
  return DecodeInParts(text, true, big_endian, big_endian ? DecodeUtf16Be : DecodeUtf16Le, false,
                       marks);
}

// The first byte of [from, to) of `bytes` past ASCII, or `to`.
std::size_t FirstBeyondAscii(std::string_view bytes, std::size_t from, std::size_t to) {
  for (; to - from >= 8; from += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, bytes.data() + from, 8);
    if ((chunk & 0x8080808080808080ULL) != 0) break;
  }
  while (from < to && static_cast<unsigned char>(bytes[from]) < 0x80) ++from;
  return from;
}

// The same for all of `bytes`: where its start holds none, a large text is
// searched on every usable core (a file of ASCII alone is read to its end).
std::size_t FirstBeyondAscii(std::string_view bytes) {
  const std::size_t size = bytes.size();
  const std::size_t head = std::min(size, kPieceBytes);
  if (const std::size_t at = FirstBeyondAscii(bytes, 0, head); at < head || head == size) {
    return at;
  }
  const std::size_t rest = size - head;
  const std::size_t parts = std::max<std::size_t>(1, std::min(UsableCores(), rest / kPartBytes));
  std::vector<std::size_t> found(parts, size);
  const auto search = [&](std::size_t i) {
    const std::size_t to = i + 1 == parts ? size : head + rest / parts * (i + 1);
    const std::size_t at = FirstBeyondAscii(bytes, head + rest / parts * i, to);
    found[i] = at < to ? at : size;
  };
  if (parts == 1) {
    search(0);
  } else {
    RunParts(parts, search);
  }
  // The parts follow each other: the first that found one holds the first.
  const auto hit =
      std::find_if(found.begin(), found.end(), [size](std::size_t at) { return at != size; });
  return hit == found.end() ? size : *hit;
}

}  // namespace

std::optional<SourceEncoding> MarkedEncoding(std::string_view bytes, EncodingChoice choice) {
  const bool utf8_bom = bytes.starts_with(kUtf8ByteOrderMark);
  switch (choice) {
    case EncodingChoice::kCp932: return SourceEncoding::kCp932;
    case EncodingChoice::kUtf8: return utf8_bom ? SourceEncoding::kUtf8Bom : SourceEncoding::kUtf8;
    case EncodingChoice::kUtf16Le: return SourceEncoding::kUtf16Le;
    case EncodingChoice::kUtf16Be: return SourceEncoding::kUtf16Be;
    case EncodingChoice::kAuto: break;
  }
  if (utf8_bom) return SourceEncoding::kUtf8Bom;
  if (bytes.starts_with(kUtf16LeBom)) return SourceEncoding::kUtf16Le;
  if (bytes.starts_with(kUtf16BeBom)) return SourceEncoding::kUtf16Be;
  return std::nullopt;
}

std::optional<DecodedSource> DecodeBareUtf8(std::string_view bytes) {
  // Before anything is written, the first byte that is not ASCII tells: a
  // file of ASCII alone, or one whose first such byte begins no UTF-8
  // sequence (CP932, nearly always), is not copied on the way to learning it.
  const std::size_t first = FirstBeyondAscii(bytes);
  if (first == bytes.size()) return std::nullopt;
  std::size_t i = first;
  if (!DecodeUtf8(bytes, &i)) return std::nullopt;
  return FromUtf8(bytes, true);
}

Utf8Survey SurveyUtf8(std::string_view text) { return *Survey(text, false); }

std::optional<Utf8Survey> SurveyBareUtf8(std::string_view bytes) {
  // As DecodeBareUtf8: a file of ASCII alone, or one whose first byte past
  // ASCII begins no UTF-8 sequence, is not decoded to learn it.
  const std::size_t first = FirstBeyondAscii(bytes);
  if (first == bytes.size()) return std::nullopt;
  std::size_t i = first;
  if (!DecodeUtf8(bytes, &i)) return std::nullopt;
  return Survey(bytes, true);
}

DecodedSource DecodeSource(std::string_view text, SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::kCp932: {
      DecodedSource same;
      same.bytes.assign(text.begin(), text.end());
      return same;
    }
    case SourceEncoding::kUtf8: return *FromUtf8(text, false);
    case SourceEncoding::kUtf8Bom: return *FromUtf8(text.substr(kUtf8ByteOrderMark.size()), false);
    case SourceEncoding::kUtf16Le:
      return FromUtf16(text.starts_with(kUtf16LeBom) ? text.substr(2) : text, false);
    case SourceEncoding::kUtf16Be:
      return FromUtf16(text.starts_with(kUtf16BeBom) ? text.substr(2) : text, true);
  }
  return {};
}

}  // namespace mirn
