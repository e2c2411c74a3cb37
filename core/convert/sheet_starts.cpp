#include "core/convert/sheet_starts.h"

#include <algorithm>
#include <bit>

#include "core/read/line_scan.h"
#include "core/read/read_range.h"

namespace mirn {

SheetStarts::SheetStarts(FileStore& files, FileHandle file, const SourceText& text,
                         std::uint64_t end, std::size_t step, std::size_t count, char separator)
    : files_(files),
      file_(file),
      text_(text),
      units_(text.encoding),
      end_(end),
      step_(step),
      count_(count),
      separator_(separator),
      entry_(EntryOf(false)),
      first_(count, kNone),
      records_(count, 0),
      may_join_(count, 0),
      open_first_(count, kNone),
      open_records_(count, 0) {
  // A record starts where the text begins.
  if (count > 0) {
    first_[0] = text.begin;
    records_[0] = 1;
  }
}

FileError SheetStarts::ReadBlock(std::size_t b, Scratch& scratch, Units* units) const {
  const std::size_t unit = units_.size();
  const std::uint64_t lo = text_.begin + std::uint64_t{step_} * b;
  const std::uint64_t hi = std::min<std::uint64_t>(lo + step_, end_);
  const std::uint64_t from = lo > text_.begin ? lo - unit : lo;
  const std::uint64_t to = std::min<std::uint64_t>(end_, hi + unit);
  scratch.bytes.clear();
  if (FileError error = ReadOnto(files_, file_, from, to, scratch.bytes); !error.ok()) {
    return error;
  }
  units->data = scratch.bytes.data() + (lo - from);
  units->whole = static_cast<std::size_t>(hi - lo) / unit * unit;
  units->held = static_cast<std::size_t>(to - lo);
  units->lo = lo;
  units->hi = hi;
  return {};
}

FileError SheetStarts::ScanBlock(std::size_t b, Scratch& scratch, Scan* scan) const {
  Units units;
  if (FileError error = ReadBlock(b, scratch, &units); !error.ok()) return error;
  scratch.starts.clear();
  scan->outside = WalkUnits(units, EntryOf(false), &scratch.starts, nullptr, nullptr);
  if (scan->outside.has_quote) {
    scan->quoted = WalkUnits(units, EntryOf(true), nullptr, &scan->outside, &scratch.starts);
    return {};
  }
  // No quote: from inside quotes every line end is inside them and open.
  Walk& quoted = scan->quoted;
  quoted = Walk();
  quoted.first_open = scan->outside.first;
  quoted.open = scan->outside.records;
  quoted.spill = scan->outside.spill;
  quoted.spill_open = true;
  quoted.join_before = scan->outside.any_line_end;
  quoted.any_line_end = scan->outside.any_line_end;
  quoted.exit = EntryOf(true);
  return {};
}

// The walk of JoinSheetRecords (WalkRecords) over the units of one block: a
// quote at the start of a field opens a value that runs to its closing quote
// (a doubled quote staying inside); a line end inside it is joined when a
// quote follows somewhere later, and every other line end ends a record;
// here a line end inside quotes stays open until a quote of the block
// follows, or the blocks after it tell (Resolve). A line
// end whose first unit lies in the block belongs to it (an LF after a CR at
// the block's start belongs to the block before), as does a doubled quote
// whose first quote lies in it. Quotes, separators and line ends are
// single units of ASCII in every encoding read here, and no other character
// decodes into one of them.
SheetStarts::Walk SheetStarts::WalkUnits(const Units& block, const WalkState& entry,
                                         std::vector<std::uint64_t>* starts, const Walk* meet,
                                         const std::vector<std::uint64_t>* meet_starts) const {
  const SourceUnits& units = units_;
  const std::size_t unit = units.size();
  const char* const data = block.data;
  const std::size_t n = block.whole;
  Walk walk;
  // A walk that begins the text begins a field; any other stands where the
  // unit before the block leaves it.
  RecordFields fields = entry.fields;
  fields.field_start = true;
  std::size_t i = 0;
  if (block.lo > text_.begin) {
    const char32_t before = units.At(data - unit);
    fields.field_start = fields.StartsAfter(before);
    if (before == '\r' && unit <= block.held && units.At(data) == '\n') i = unit;
  }
  if (fields.quoted && entry.taken > 0) {
    // Inside a value, the block's first units taken by the walk before (the
    // second quote of a doubled quote, an LF after a CR).
    i = entry.taken * unit;
    walk.has_quote = true;
  }
  std::size_t met = 0;  // meet_starts before it lie before the walk
  struct On {
    const SheetStarts& starts_of;
    const Units& block;
    const RecordFields& fields;
    Walk& walk;
    std::vector<std::uint64_t>* starts;
    const Walk* meet;
    const std::vector<std::uint64_t>* meet_starts;
    std::size_t& met;
    bool took_over = false;

    // A line end that ends at `after`; true when this walk now stands where
    // `meet` stands and has taken over the rest of it.
    bool LineEnd(std::size_t, std::size_t after) {
      const std::uint64_t start = block.lo + after;
      walk.any_line_end = true;
      if (fields.quoted) {
        (walk.records == 0 ? walk.join_before : walk.join_after) = true;
        walk.last_join = start;
      }
      if (start >= starts_of.end_) return false;
      if (start >= block.hi) {
        walk.spill = start;
        walk.spill_open = fields.quoted;
        return false;
      }
      if (fields.quoted) {
        if (walk.first_open == kNone) walk.first_open = start;
        ++walk.open;
        return false;
      }
      if (walk.first == kNone) walk.first = start;
      if (meet != nullptr) {
        while (met < meet_starts->size() && (*meet_starts)[met] < start) ++met;
        if (met < meet_starts->size() && (*meet_starts)[met] == start) {
          // Both walks stand after a record's end at the same unit: from
          // here on they are one.
          walk.records += meet->records - met;
          walk.join_after = walk.join_after || meet->last_join > start;
          walk.first_open = meet->first_open;
          walk.open = meet->open;
          walk.spill = meet->spill;
          walk.spill_open = meet->spill_open;
          walk.exit = meet->exit;
          took_over = true;
          return true;
        }
      }
      ++walk.records;
      if (starts != nullptr) starts->push_back(start);
      return false;
    }
    void Quote(bool inside) {
      walk.has_quote = true;
      if (inside) {
        // A quote follows the open line ends: they were joined.
        walk.first_open = kNone;
        walk.open = 0;
      }
    }
    // Whole windows only while no line end is open: one that is waits for
    // the quote that joins it.
    bool WholeWindows() const { return walk.open == 0; }
    void QuotesIn() { walk.has_quote = true; }
  } on{*this, block, fields, walk, starts, meet, meet_starts, met};
  const std::size_t ended = WalkRecords(data, i, n, block.held, units, fields, on);
  if (on.took_over) return walk;
  walk.exit = WalkState::After(fields, ended, n, unit);
  return walk;
}

FileError SheetStarts::Resolve() {
  for (auto it = scans_.find(resolved_); it != scans_.end(); it = scans_.find(resolved_)) {
    const std::size_t b = resolved_;
    const Scan scan = it->second;
    scans_.erase(it);
    Walk walk;
    if (!entry_.fields.quoted) {
      // Outside quotes the walk from outside holds (it passes over an LF
      // after a CR before the block itself).
      walk = scan.outside;
    } else if (entry_.taken == 0) {
      walk = scan.quoted;
    } else {
      // A doubled quote (or a CR LF) inside a value across the boundary:
      // rare enough to walk again.
      Units units;
      if (FileError error = ReadBlock(b, resolve_scratch_, &units); !error.ok()) return error;
      walk = WalkUnits(units, entry_, nullptr, nullptr, nullptr);
    }
    const auto add_open = [&](std::size_t block, std::uint64_t at, std::size_t n) {
      if (open_first_[block] == kNone) open_first_[block] = at;
      open_records_[block] += n;
      if (open_blocks_.empty() || open_blocks_.back() != block) open_blocks_.push_back(block);
    };
    if (scan.outside.has_quote) {
      // A quote follows every open line end before the block: all joined.
      for (const std::size_t open : open_blocks_) {
        open_first_[open] = kNone;
        open_records_[open] = 0;
      }
      open_blocks_.clear();
    }
    if (walk.join_before) may_join_[last_start_block_] = 1;
    if (walk.records > 0) {
      if (first_[b] == kNone) first_[b] = walk.first;
      records_[b] += walk.records;
      last_start_block_ = b;
    }
    if (walk.join_after) may_join_[b] = 1;
    if (walk.open > 0) add_open(b, walk.first_open, walk.open);
    if (walk.spill != kNone) {
      const std::size_t next = static_cast<std::size_t>((walk.spill - text_.begin) / step_);
      if (walk.spill_open) {
        add_open(next, walk.spill, 1);
      } else {
        if (first_[next] == kNone) first_[next] = walk.spill;
        ++records_[next];
        last_start_block_ = next;
      }
    }
    entry_ = walk.exit;
    ++resolved_;
  }
  if (resolved_ == count_ && !finished_) {
    // No quote followed the open line ends: they ended records.
    for (const std::size_t b : open_blocks_) {
      if (first_[b] == kNone) first_[b] = open_first_[b];
      records_[b] += open_records_[b];
    }
    open_blocks_.clear();
    finished_ = true;
  }
  return {};
}

PartRead SheetStarts::WaitFor(std::size_t b, Scratch& scratch, Block* block) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    if (!failed_.ok()) return failed_;
    // Every record start before the last one outside quotes is known, and
    // no line end after it counts for the blocks before.
    if (finished_ || last_start_block_ > b) {
      block->first = first_[b];
      block->records = records_[b];
      block->may_join = may_join_[b] != 0;
      block->stop = end_;
      for (std::size_t next = b + 1; next < count_; ++next) {
        if (first_[next] != kNone) {
          block->stop = first_[next];
          break;
        }
      }
      return {};
    }
    if (stopped_) return ReadInstead::kWholeRecordsNotAsFound;
    if (taken_ == count_) {
      changed_.wait(lock);
      continue;
    }
    const std::size_t k = taken_++;
    lock.unlock();
    Scan scan;
    PartRead error;
    std::exception_ptr failure;
    try {
      error = ScanBlock(k, scratch, &scan);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure == nullptr && error.ok()) {
      scans_.emplace(k, scan);
      try {
        error = Resolve();
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (failure != nullptr) {
      if (failure_ == nullptr) failure_ = failure;
      error = ReadInstead::kWholeRecordsNotAsFound;
    }
    if (!error.ok() && failed_.ok()) failed_ = std::move(error);
    changed_.notify_all();
  }
}

void SheetStarts::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

void SheetStarts::RethrowFailure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace mirn
