// Finding where the records of a buffer start, and whether a record before
// the last holds an odd number of double quotes, one part of the buffer per
// thread and each part in pieces as they arrive: a piece just read from the
// file is scanned while it is still in the cache of the core that read it,
// so that the buffer is not read from memory a second time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/read/unit_scan.h"

namespace mirn {

// One 0x1A at the very end of a text is the old end-of-file marker, no data;
// a 0x1A anywhere else is data.
inline constexpr char kEndOfFileMark = '\x1A';
constexpr std::string_view WithoutEndMark(std::string_view text) {
  return !text.empty() && text.back() == kEndOfFileMark ? text.substr(0, text.size() - 1) : text;
}

class LineScan {
 public:
  // A scan of a buffer cut into `parts` parts that follow each other.
  explicit LineScan(std::size_t parts);
  LineScan(LineScan&&) noexcept;
  LineScan& operator=(LineScan&&) noexcept;
  ~LineScan();

  // Scans [from, to) of `data` (the whole buffer's first byte), the next
  // piece of part `part`: the pieces of a part follow each other, and part
  // i + 1 begins where part i ends. Calls for different parts may run at
  // once on different threads. Never throws: memory running out is kept
  // for the end (out_of_memory()).
  void Scan(std::size_t part, const char* data, std::size_t from, std::size_t to);

  bool out_of_memory() const;

  // The scan is built for each set of instructions; instruction_sets.h
  // chooses the one it runs.

 private:
  friend class SourceLines;

  // Where the starts found are kept until the index is put together: blocks
  // that the system takes back one by one as they are copied.
  struct Block {
    std::size_t* entries = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
  };

  // The lines of a part with an odd number of quotes: parities count from
  // the part's first byte (the walk's quoted state).
  struct Quotes {
    int terminators = 0;     // line ends so far, counted up to 2
    bool first = false;      // parity at the first line end
    bool at_last = false;    // parity at the last line end
    bool found = false;      // an odd line after the first, with a line end after it
    bool last_odd = false;   // the line ended by the last line end is odd (from 2 on)
    void LineEnd(bool parity_here);
  };

  struct Part {
    bool started = false;
    std::size_t begin = 0;
    std::size_t end = 0;
    // Where the scan stands after the part's pieces so far, under the
    // program's own rules (every quote opens or closes), counted from the
    // part's first byte: the quote parity, and a CR at its end whose next
    // byte was not seen yet.
    WalkState walk{RecordFields{false}};
    bool out_of_memory = false;
    std::vector<Block> blocks;
    Quotes quotes;
    std::size_t count() const;
    bool Room(std::size_t entries) {  // false when memory ran out
      return (!blocks.empty() && blocks.back().capacity - blocks.back().count >= entries) ||
             NewBlock();
    }
    bool NewBlock();
    void Add(std::size_t start) { Block& b = blocks.back(); b.entries[b.count++] = start; }
    void LineEnd(std::size_t at);    // a line end whose last byte is at `at`
    std::size_t ScanBlocks(const char* data, std::size_t from, std::size_t to);
    std::size_t ScanBlocksScalar(const char* data, std::size_t from, std::size_t to);
    std::size_t ScanBlocksSse2(const char* data, std::size_t from, std::size_t to);
    std::size_t ScanBlocksAvx2(const char* data, std::size_t from, std::size_t to);
    std::size_t ScanBlocksAvx512(const char* data, std::size_t from, std::size_t to);
    void ScanBlock(const char* p, std::size_t base, std::uint64_t len, bool next_is_lf,
                   bool last_undecided);
  };

  static void ReleaseBlock(Block& block);
  void Release();

  std::vector<Part> parts_;
};

}  // namespace mirn
