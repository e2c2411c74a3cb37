// Where the records of each block of a source file begin under the
// spreadsheet rules, found by the threads that convert the blocks: each
// block's units are walked once from outside quotes and, as far as the two
// walks differ, from inside a quoted value; the walks are then taken in
// block order, each from the state the one before it ended in. No walk
// waits for another, so every thread scans while the blocks before it are
// still being scanned.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

#include "core/read/source_units.h"
#include "core/platform/byte_buffer.h"
#include "core/platform/file_error.h"
#include "core/platform/file_store.h"
#include "core/read/part_read.h"
#include "core/read/source_as_read.h"

namespace mirn {

class SheetStarts {
 public:
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};

  // The records of one block.
  struct Block {
    std::uint64_t first = kNone;  // where the first begins, or kNone
    std::uint64_t stop = 0;       // where the record after the last begins
    std::size_t records = 0;      // the records that begin in it
    bool may_join = false;        // a line end inside a quoted value in them
  };

  // What one thread keeps from block to block: the bytes of the block it
  // scans and the record starts of its walk from outside quotes.
  struct Scratch {
    ByteBuffer bytes;
    std::vector<std::uint64_t> starts;
  };

  // The `count` blocks of `step` bytes of [text.begin, end) of `file`.
  SheetStarts(FileStore& files, FileHandle file, const SourceText& text, std::uint64_t end,
              std::size_t step, std::size_t count, char separator);
  SheetStarts(const SheetStarts&) = delete;
  SheetStarts& operator=(const SheetStarts&) = delete;

  // The records of block b, in *block; scans the first block no thread has
  // taken yet whenever they are not known, and waits only when every block
  // they wait for is being scanned. Not ok(): why a scan failed (a scan that
  // threw hands over to reading the file whole, kWholeRecordsNotAsFound, its
  // exception kept for RethrowFailure), or the same hand-over after Stop().
  PartRead WaitFor(std::size_t b, Scratch& scratch, Block* block);

  // The records are not wanted any more: the threads waiting are told so.
  void Stop();

  // The exception a scan ended with, thrown again.
  void RethrowFailure() const;

 private:
  // One block walked from one entry. A line end inside quotes is joined
  // when a quote follows; "open" are those no quote of the block follows,
  // which end records only if none follows in the rest of the file either.
  struct Walk {
    std::uint64_t first = kNone;       // the first record start outside quotes in the block
    std::size_t records = 0;           // the record starts outside quotes in it
    std::uint64_t first_open = kNone;  // the first open one in it
    std::size_t open = 0;              // the open ones in it
    // The record start a line end at the block's end makes beyond it.
    std::uint64_t spill = kNone;
    bool spill_open = false;
    bool join_before = false;  // a line end inside quotes before the first record start
    bool join_after = false;   // one after it
    std::uint64_t last_join = 0;  // where the last line end inside quotes ends
    bool has_quote = false;
    bool any_line_end = false;
    WalkState exit;  // where the walk stands at the block's end
  };

  // Both walks of one block.
  struct Scan {
    Walk outside;
    Walk quoted;
  };

  // The units of block b in scratch.bytes: *data at the block's start, with
  // the unit before it and the one after it where the text has them.
  struct Units {
    const char* data = nullptr;
    std::size_t whole = 0;  // the bytes of whole units in the block
    std::size_t held = 0;   // the bytes held from data on
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
  };
  FileError ReadBlock(std::size_t b, Scratch& scratch, Units* units) const;
  FileError ScanBlock(std::size_t b, Scratch& scratch, Scan* scan) const;
  // Where a walk of a block from outside quotes, or from inside a quoted
  // value, begins.
  WalkState EntryOf(bool quoted) const {
    return {RecordFields{true, static_cast<unsigned char>(separator_), quoted}};
  }
  // The walk of a block from `entry`, which it takes the units after the
  // block's end from: the block's first units the walk before took are
  // passed over. `starts`: where the record starts outside quotes go; `meet`, with its
  // starts in `meet_starts`: the walk from outside, which this one takes
  // over once it stands where that one stands.
  Walk WalkUnits(const Units& units, const WalkState& entry, std::vector<std::uint64_t>* starts,
                 const Walk* meet, const std::vector<std::uint64_t>* meet_starts) const;
  // Takes the scanned blocks in order as far as they reach (mutex_ held).
  FileError Resolve();

  FileStore& files_;
  const FileHandle file_;
  const SourceText text_;
  const SourceUnits units_;
  const std::uint64_t end_;
  const std::size_t step_;
  const std::size_t count_;
  const char separator_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::size_t, Scan> scans_;  // the blocks scanned and not yet taken in order
  std::size_t taken_ = 0;      // blocks [0, taken_) taken for scanning
  std::size_t resolved_ = 0;   // blocks [0, resolved_) taken in order
  WalkState entry_;  // where the walk stands at block resolved_'s start
  std::size_t last_start_block_ = 0;  // where the last record start outside quotes lies
  std::vector<std::uint64_t> first_;
  std::vector<std::size_t> records_;
  std::vector<char> may_join_;
  // Open record starts not yet known to be records or joins, by block.
  std::vector<std::uint64_t> open_first_;
  std::vector<std::size_t> open_records_;
  std::vector<std::size_t> open_blocks_;
  Scratch resolve_scratch_;
  bool finished_ = false;
  bool stopped_ = false;
  PartRead failed_;  // why the scans stopped, once they did
  std::exception_ptr failure_;
};

}  // namespace mirn
