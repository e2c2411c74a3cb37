#include "core/read/line_scan.h"

#include <sys/mman.h>

#include <cstring>
#include <utility>

#include "core/text/instruction_sets.h"

#if MIRN_WIDE_INSTRUCTION_SETS
#include <immintrin.h>
#endif

namespace mirn {
namespace {

// A block of starts is taken from and given back to the system directly.
constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kBlockBytes = std::size_t{2} << 20;

// Writes at `out` where a line starts after each line end of `ends` (the
// block at offset `base`) and returns how many: the first four written
// whatever their number, so that the usual block takes no branch; `out` has
// room for 64.
inline std::size_t WriteStarts(std::size_t* out, std::size_t base, std::uint64_t ends) {
  std::uint64_t m = ends;
  for (int k = 0; k < 4; ++k) {
    out[k] = base + static_cast<std::size_t>(__builtin_ctzll(m | (std::uint64_t{1} << 63))) + 1;
    m &= m - 1;
  }
  const std::size_t n = static_cast<std::size_t>(__builtin_popcountll(ends));
  for (std::size_t k = 4; k < n; ++k) {
    out[k] = base + static_cast<std::size_t>(__builtin_ctzll(m)) + 1;
    m &= m - 1;
  }
  return n;
}

// The quote state over a block once two line ends were seen, all bits of
// `parity` the prefix parity of its quotes and `at_last` the parity at the
// line end before it (all bits set or none): the lines before the block's
// last line end are odd where the parity there differs from the parity at
// the line end before them.
inline void QuotesOverBlock(std::uint64_t parity, std::uint64_t ends, std::uint64_t& at_last,
                            bool& found, bool& last_odd) {
  const bool has_ends = ends != 0;
  const std::uint64_t differs = (parity ^ at_last) & ends;
  const int high = 63 - __builtin_clzll(ends | 1);
  const std::uint64_t high_bit = std::uint64_t{1} << high;
  found = found || (has_ends && (last_odd || (differs & ~high_bit) != 0));
  last_odd = has_ends ? differs != 0 : last_odd;
  at_last = has_ends ? 0 - ((parity >> high) & 1) : at_last;
}

}  // namespace

void LineScan::Quotes::LineEnd(bool parity_here) {
  if (terminators == 0) {
    first = parity_here;
    terminators = 1;
  } else {
    // The line before this one has a line end after it now.
    if (terminators == 2) found = found || last_odd;
    terminators = 2;
    last_odd = parity_here != at_last;
  }
  at_last = parity_here;
}

std::size_t LineScan::Part::count() const {
  std::size_t n = 0;
  for (const Block& block : blocks) n += block.count;
  return n;
}

// A part's first block is small, for the many small files; the others are
// one huge page each where the system has them: a 2 MiB-aligned piece of a
// larger mapping, the rest given back at once.
bool LineScan::Part::NewBlock() {
  const bool first = blocks.empty();
  const std::size_t bytes = first ? kFirstBlockBytes : kBlockBytes;
  void* memory = nullptr;
  if (first) {
    memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
  } else {
    void* mapping = ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return false;
    const auto address = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t aligned = (address + bytes - 1) & ~(bytes - 1);
    if (aligned > address) ::munmap(mapping, aligned - address);
    if (address + 2 * bytes > aligned + bytes) {
      ::munmap(reinterpret_cast<void*>(aligned + bytes), address + 2 * bytes - aligned - bytes);
    }
    memory = reinterpret_cast<void*>(aligned);
    ::madvise(memory, bytes, MADV_HUGEPAGE);
  }
  try {
    blocks.push_back({static_cast<std::size_t*>(memory), 0, bytes / sizeof(std::size_t)});
  } catch (...) {
    ::munmap(memory, bytes);
    return false;
  }
  return true;
}

void LineScan::Part::LineEnd(std::size_t at) {
  if (!Room(1)) {
    out_of_memory = true;
    return;
  }
  Add(at + 1);
  quotes.LineEnd(walk.fields.quoted);  // a line end holds no quote
}

// The `len` bytes at `p` (at most 64) stand at offset `base` of the buffer.
// `next_is_lf`: the byte after them is LF; `last_undecided`: the byte after
// them is not known yet, so a CR at their end waits for it. Few branches:
// whether a block holds line ends or quotes is hard to foresee.
void LineScan::Part::ScanBlock(const char* p, std::size_t base, std::uint64_t len,
                               bool next_is_lf, bool last_undecided) {
  if (!Room(64)) {
    out_of_memory = true;
    return;
  }
  const std::uint64_t valid = len == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << len) - 1;
  const std::uint64_t last_bit = std::uint64_t{1} << (len - 1);
  const UnitClasses classes = ClassifyBytes(p);
  const std::uint64_t lf = classes.lf & valid;
  const std::uint64_t cr = classes.cr & valid;
  const std::uint64_t quote_bits = classes.quote & valid;
  std::uint64_t ends = LineEndBits(lf, cr, next_is_lf ? last_bit : 0);
  if (last_undecided && (cr & last_bit) != 0) {
    ends &= ~last_bit;
    walk.pending_cr = true;
  }

  Block& block = blocks.back();
  block.count += WriteStarts(block.entries + block.count, base, ends);

  const std::uint64_t parity =
      PrefixParity(quote_bits) ^ (walk.fields.quoted ? ~std::uint64_t{0} : std::uint64_t{0});
  if (quotes.terminators == 2) {
    // The usual case: every line end of the block at once.
    std::uint64_t at_last = quotes.at_last ? ~std::uint64_t{0} : 0;
    QuotesOverBlock(parity, ends, at_last, quotes.found, quotes.last_odd);
    quotes.at_last = at_last != 0;
  } else {
    for (std::uint64_t e = ends; e != 0; e &= e - 1) {
      quotes.LineEnd(((parity >> __builtin_ctzll(e)) & 1) != 0);
    }
  }
  walk.fields.quoted = (parity >> 63) != 0;  // no quote past `len`
}

// The loop over whole blocks, once for each set of instructions. The narrow
// ones run where a wider one cannot; the scalar one is what a processor
// without vector instructions runs (the blocks at a part's start and end
// always take the build's own compares).
#define MIRN_SCAN_ATTRIBUTES
#define MIRN_SCAN_BLOCKS ScanBlocksScalar
#define MIRN_COMPARES ScalarCompares
#define MIRN_PREFIX_PARITY PrefixParity
#include "core/read/line_scan_blocks.inc"
#undef MIRN_SCAN_BLOCKS
#undef MIRN_COMPARES

#if defined(__SSE2__)
#define MIRN_SCAN_BLOCKS ScanBlocksSse2
#define MIRN_COMPARES Sse2Compares
#include "core/read/line_scan_blocks.inc"
#undef MIRN_SCAN_BLOCKS
#undef MIRN_COMPARES
#endif
#undef MIRN_SCAN_ATTRIBUTES

#if MIRN_WIDE_INSTRUCTION_SETS
// The same loop built for the processors of the last ten years (x86-64-v3).
#define MIRN_SCAN_ATTRIBUTES __attribute__((target(MIRN_AVX2_TARGET)))
#define MIRN_SCAN_BLOCKS ScanBlocksAvx2
#define MIRN_COMPARES Sse2Compares
#include "core/read/line_scan_blocks.inc"
#undef MIRN_SCAN_ATTRIBUTES
#undef MIRN_SCAN_BLOCKS
#undef MIRN_COMPARES
#undef MIRN_PREFIX_PARITY

// Where the processor has them: a 64-byte compare gives its mask at once
// (Avx512Compares), and a carry-less multiply gives the prefix parity.
#pragma GCC push_options
MIRN_TARGET_PRAGMA(MIRN_AVX512_TARGET)
namespace {

inline std::uint64_t PrefixParityClmul(std::uint64_t x) {
  const __m128i product = _mm_clmulepi64_si128(
      _mm_set_epi64x(0, static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

}  // namespace
#define MIRN_SCAN_ATTRIBUTES
#define MIRN_SCAN_BLOCKS ScanBlocksAvx512
#define MIRN_COMPARES Avx512Compares
#define MIRN_PREFIX_PARITY PrefixParityClmul
#include "core/read/line_scan_blocks.inc"
#undef MIRN_SCAN_BLOCKS
#undef MIRN_COMPARES
#undef MIRN_PREFIX_PARITY
#undef MIRN_SCAN_ATTRIBUTES
#pragma GCC pop_options
#else
#undef MIRN_PREFIX_PARITY
#endif

std::size_t LineScan::Part::ScanBlocks(const char* data, std::size_t from, std::size_t to) {
  switch (InstructionsInUse()) {
#if MIRN_WIDE_INSTRUCTION_SETS
    case InstructionSet::kAvx512:
      return ScanBlocksAvx512(data, from, to);
    case InstructionSet::kAvx2:
      return ScanBlocksAvx2(data, from, to);
#endif
#if defined(__SSE2__)
    case InstructionSet::kSse2:
      return ScanBlocksSse2(data, from, to);
#endif
    default:
      return ScanBlocksScalar(data, from, to);
  }
}

LineScan::LineScan(std::size_t parts) : parts_(parts) {}

LineScan::LineScan(LineScan&& other) noexcept : parts_(std::move(other.parts_)) {
  other.parts_.clear();
}

LineScan& LineScan::operator=(LineScan&& other) noexcept {
  if (this != &other) {
    Release();
    parts_ = std::move(other.parts_);
    other.parts_.clear();
  }
  return *this;
}

LineScan::~LineScan() { Release(); }

void LineScan::ReleaseBlock(Block& block) {
  if (block.entries != nullptr) ::munmap(block.entries, block.capacity * sizeof(std::size_t));
  block.entries = nullptr;
}

void LineScan::Release() {
  for (Part& part : parts_) {
    for (Block& block : part.blocks) ReleaseBlock(block);
    part.blocks.clear();
  }
}

bool LineScan::out_of_memory() const {
  for (const Part& part : parts_) {
    if (part.out_of_memory) return true;
  }
  return false;
}

void LineScan::Scan(std::size_t part_index, const char* data, std::size_t from, std::size_t to) {
  Part& part = parts_[part_index];
  if (part.out_of_memory) return;
  if (!part.started) {
    part.started = true;
    part.begin = from;
  }
  part.end = to;
  if (from == to) return;
  if (part.walk.pending_cr) {
    part.walk.pending_cr = false;
    if (LineEndUnits('\r', data[from]) == 1) part.LineEnd(from - 1);
  }
  std::size_t at = from;
  for (; to - at >= 64 && !part.out_of_memory; at += 64) {
    if (part.quotes.terminators == 2) {
      at = part.ScanBlocks(data, at, to);
      if (to - at < 64 || part.out_of_memory) break;
    }
    const bool next_known = at + 64 < to;
    part.ScanBlock(data + at, at, 64, next_known && data[at + 64] == '\n', !next_known);
  }
  if (at < to && !part.out_of_memory) {
    char tail[64] = {};
    std::memcpy(tail, data + at, to - at);
    part.ScanBlock(tail, at, to - at, false, true);
  }
}

}  // namespace mirn
