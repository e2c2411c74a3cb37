#include "core/line_scan.h"

#include <sys/mman.h>

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirn {
namespace {

// A block of starts: 2 MiB, taken from and given back to the system directly.
constexpr std::size_t kBlockEntries = (std::size_t{2} << 20) / sizeof(std::size_t);
constexpr std::size_t kBlockBytes = kBlockEntries * sizeof(std::size_t);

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

bool LineScan::Part::Room(std::size_t entries) {
  if (!blocks.empty() && kBlockEntries - blocks.back().count >= entries) return true;
  void* memory = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                        -1, 0);
  if (memory == MAP_FAILED) return false;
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
// them is not known yet, so a CR at their end waits for it.
void LineScan::Part::ScanBlock(const char* p, std::size_t base, std::uint64_t len,
                               bool next_is_lf, bool last_undecided) {
  const std::uint64_t valid = len == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << len) - 1;
  const std::uint64_t last_bit = std::uint64_t{1} << (len - 1);
  const std::uint64_t lf = Mask64(p, '\n') & valid;
  const std::uint64_t cr = Mask64(p, '\r') & valid;
  // A CR directly followed by LF is one line end, which ends at the LF.
  const std::uint64_t lf_next = (lf >> 1) | (next_is_lf ? last_bit : 0);
  std::uint64_t ends = lf | (cr & ~lf_next);
  if (last_undecided && (cr & last_bit) != 0) {
    ends &= ~last_bit;
    pending_cr = true;
  }
  if (ends != 0) {
    if (!Room(64)) {
      out_of_memory = true;
      return;
    }
    Block& block = blocks.back();
    std::size_t* out = block.entries + block.count;
    for (std::uint64_t m = ends; m != 0; m &= m - 1) {
      *out++ = base + static_cast<std::size_t>(__builtin_ctzll(m)) + 1;
    }
    block.count = static_cast<std::size_t>(out - block.entries);
  }

  const std::uint64_t quote_bits = Mask64(p, '"') & valid;
  if (quote_bits == 0 && ends == 0) return;
  const std::uint64_t parity =
      PrefixParity(quote_bits) ^ (quotes.parity ? ~std::uint64_t{0} : std::uint64_t{0});
  if (ends != 0 && !quotes.found) {
    if (quotes.terminators == 2) {
      // The usual case: every line end of the block at once. The lines
      // before the block's last line end are odd where the parity there
      // differs from the parity at the line end before the block.
      const std::uint64_t differs =
          (parity ^ (quotes.at_last ? ~std::uint64_t{0} : std::uint64_t{0})) & ends;
      const int high = 63 - __builtin_clzll(ends);
      const std::uint64_t high_bit = std::uint64_t{1} << high;
      if (quotes.last_odd || (differs & ~high_bit) != 0) {
        quotes.found = true;
      } else {
        quotes.last_odd = differs != 0;
      }
      quotes.at_last = ((parity >> high) & 1) != 0;
    } else {
      for (std::uint64_t m = ends; m != 0; m &= m - 1) {
        quotes.LineEnd(((parity >> __builtin_ctzll(m)) & 1) != 0);
      }
    }
  }
  quotes.parity = (parity >> 63) != 0;  // no quote past `len`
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
