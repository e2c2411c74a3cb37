#include "core/line_scan.h"

#include <sys/mman.h>

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirn {
namespace {

// A block of starts is taken from and given back to the system directly.
constexpr std::size_t kBlockBytes = (std::size_t{2} << 20);

// One bit for each of the 64 bytes at `p` that is `c`.
inline std::uint64_t Mask64(const char* p, char c) {
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi8(c);
  std::uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    mask |= static_cast<std::uint64_t>(
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, v))))
            << (16 * i);
  }
  return mask;
#else
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= static_cast<std::uint64_t>(p[i] == c) << i;
  return mask;
#endif
}

// Bit i: the parity of the bits 0..i of `x`.
inline std::uint64_t PrefixParity(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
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

// A block is one huge page where the system has them: a 2 MiB-aligned piece
// of a larger mapping, the rest given back at once.
bool LineScan::Part::NewBlock() {
  void* mapping = ::mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t aligned = (address + kBlockBytes - 1) & ~(kBlockBytes - 1);
  if (aligned > address) ::munmap(mapping, aligned - address);
  if (address + 2 * kBlockBytes > aligned + kBlockBytes) {
    ::munmap(reinterpret_cast<void*>(aligned + kBlockBytes),
             address + 2 * kBlockBytes - aligned - kBlockBytes);
  }
  void* memory = reinterpret_cast<void*>(aligned);
  ::madvise(memory, kBlockBytes, MADV_HUGEPAGE);
  try {
    blocks.push_back({static_cast<std::size_t*>(memory), 0});
  } catch (...) {
    ::munmap(memory, kBlockBytes);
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
  quotes.LineEnd(quotes.parity);  // a line end holds no quote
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
  const std::uint64_t lf = Mask64(p, '\n') & valid;
  const std::uint64_t cr = Mask64(p, '\r') & valid;
  const std::uint64_t quote_bits = Mask64(p, '"') & valid;
  // A CR directly followed by LF is one line end, which ends at the LF.
  const std::uint64_t lf_next = (lf >> 1) | (next_is_lf ? last_bit : 0);
  std::uint64_t ends = lf | (cr & ~lf_next);
  if (last_undecided && (cr & last_bit) != 0) {
    ends &= ~last_bit;
    pending_cr = true;
  }

  // The starts: the first four written whatever their number.
  Block& block = blocks.back();
  std::size_t* out = block.entries + block.count;
  const std::size_t n = static_cast<std::size_t>(__builtin_popcountll(ends));
  std::uint64_t m = ends;
  for (int k = 0; k < 4; ++k) {
    out[k] = base + static_cast<std::size_t>(__builtin_ctzll(m | (std::uint64_t{1} << 63))) + 1;
    m &= m - 1;
  }
  for (std::size_t k = 4; k < n; ++k) {
    out[k] = base + static_cast<std::size_t>(__builtin_ctzll(m)) + 1;
    m &= m - 1;
  }
  block.count += n;

  const std::uint64_t parity =
      PrefixParity(quote_bits) ^ (quotes.parity ? ~std::uint64_t{0} : std::uint64_t{0});
  if (quotes.terminators == 2) {
    // The usual case: every line end of the block at once. The lines before
    // the block's last line end are odd where the parity there differs from
    // the parity at the line end before the block.
    const bool has_ends = ends != 0;
    const std::uint64_t differs =
        (parity ^ (quotes.at_last ? ~std::uint64_t{0} : std::uint64_t{0})) & ends;
    const int high = 63 - __builtin_clzll(ends | 1);
    const std::uint64_t high_bit = std::uint64_t{1} << high;
    quotes.found = quotes.found || (has_ends && (quotes.last_odd || (differs & ~high_bit) != 0));
    quotes.last_odd = has_ends ? differs != 0 : quotes.last_odd;
    quotes.at_last = has_ends ? ((parity >> high) & 1) != 0 : quotes.at_last;
  } else {
    for (std::uint64_t e = ends; e != 0; e &= e - 1) {
      quotes.LineEnd(((parity >> __builtin_ctzll(e)) & 1) != 0);
    }
  }
  quotes.parity = (parity >> 63) != 0;  // no quote past `len`
}

// The usual case, once a part has two line ends: whole blocks, the byte after
// each one known, every line end of a block at once, the state in registers.
// The lines before a block's last line end are odd where the quote parity
// there differs from the parity at the line end before them. Returns where
// it stopped.
__attribute__((target_clones("default", "arch=x86-64-v3")))
std::size_t LineScan::Part::ScanBlocks(const char* data, std::size_t from, std::size_t to) {
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  std::uint64_t parity_in = quotes.parity ? kAll : 0;  // parity before the block, all bits
  std::uint64_t at_last = quotes.at_last ? kAll : 0;
  bool found = quotes.found;
  bool last_odd = quotes.last_odd;
  if (!Room(64)) {
    out_of_memory = true;
    return from;
  }
  std::size_t* entries = blocks.back().entries;
  std::size_t count = blocks.back().count;
  std::size_t at = from;
  for (; to - at > 64; at += 64) {
    if (kBlockEntries - count < 64) {
      blocks.back().count = count;
      if (!NewBlock()) {
        out_of_memory = true;
        break;
      }
      entries = blocks.back().entries;
      count = 0;
    }
    const char* p = data + at;
    const std::uint64_t lf = Mask64(p, '\n');
    const std::uint64_t cr = Mask64(p, '\r');
    const std::uint64_t quote_bits = Mask64(p, '"');
    // A CR directly followed by LF is one line end, which ends at the LF.
    const std::uint64_t lf_next =
        (lf >> 1) | (static_cast<std::uint64_t>(p[64] == '\n') << 63);
    const std::uint64_t ends = lf | (cr & ~lf_next);

    std::size_t* out = entries + count;
    std::uint64_t m = ends;
    for (int k = 0; k < 4; ++k) {
      out[k] = at + static_cast<std::size_t>(__builtin_ctzll(m | (std::uint64_t{1} << 63))) + 1;
      m &= m - 1;
    }
    const std::size_t n = static_cast<std::size_t>(__builtin_popcountll(ends));
    for (std::size_t k = 4; k < n; ++k) {
      out[k] = at + static_cast<std::size_t>(__builtin_ctzll(m)) + 1;
      m &= m - 1;
    }
    count += n;

    const std::uint64_t parity = PrefixParity(quote_bits) ^ parity_in;
    const bool has_ends = ends != 0;
    const std::uint64_t differs = (parity ^ at_last) & ends;
    const int high = 63 - __builtin_clzll(ends | 1);
    const std::uint64_t high_bit = std::uint64_t{1} << high;
    found = found || (has_ends && (last_odd || (differs & ~high_bit) != 0));
    last_odd = has_ends ? differs != 0 : last_odd;
    at_last = has_ends ? 0 - ((parity >> high) & 1) : at_last;
    parity_in = 0 - (parity >> 63);
  }
  blocks.back().count = count;
  quotes.parity = parity_in != 0;
  quotes.at_last = at_last != 0;
  quotes.found = found;
  quotes.last_odd = last_odd;
  return at;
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
  if (block.entries != nullptr) ::munmap(block.entries, kBlockBytes);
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
  if (part.pending_cr) {
    part.pending_cr = false;
    if (data[from] != '\n') part.LineEnd(from - 1);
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
