#include "core/convert/sheet_starts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/read/line_scan.h"
#include "core/read/read_range.h"
#include "core/convert/convert_source_file.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/string_sink.h"

namespace mirn {
namespace {

using testing::MemoryFileStore;

// The pass the converting threads' scans replaced, kept as it stood: one
// walk over the whole file on a thread of its own, unit after unit (64 at
// once where the parity of the quotes decides), holding the line ends
// inside quotes open until a quote follows. What it finds for every block
// is what the scans must find.
// Where the records of each block begin under the spreadsheet rules, found
// by one pass over the file on a thread of its own while the blocks it has
// passed are converted: a block waits only until the pass is beyond it.
class SequentialSheetStarts {
 public:
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};

  // The records of one block.
  struct Block {
    std::uint64_t first = kNone;  // where the first begins, or kNone
    std::uint64_t stop = 0;       // where the record after the last begins
    std::size_t records = 0;      // the records that begin in it
    bool may_join = false;        // a line end inside a quoted value in them
  };

  SequentialSheetStarts(FileStore& files, FileHandle file, const SourceText& text,
                        std::uint64_t end, std::size_t step, std::size_t count, char separator)
      : files_(files),
        file_(file),
        text_(text),
        end_(end),
        step_(step),
        separator_(separator),
        first_(count, kNone),
        records_(count, 0),
        may_join_(count, 0) {}
  SequentialSheetStarts(const SequentialSheetStarts&) = delete;
  SequentialSheetStarts& operator=(const SequentialSheetStarts&) = delete;
  ~SequentialSheetStarts() {
    Stop();
    Finish();
  }

  // Starts the pass on a thread of its own, or makes it here when the
  // system gives no thread.
  void Start() {
    try {
      thread_ = std::thread([this] { RunPass(); });
    } catch (const std::system_error&) {
      RunPass();
    }
  }

  // The pass is not wanted any more: it stops at its next piece, and the
  // blocks that wait for it are told so.
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    passed_.notify_all();
  }

  // Waits for the pass to end; an exception that ended it is thrown again.
  void Finish() {
    if (thread_.joinable()) thread_.join();
  }
  void RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

  // Waits until the records of block b are known: ok() with them in
  // *block, or why the pass failed (or that it was stopped).
  PartRead WaitFor(std::size_t b, Block* block) const {
    const std::uint64_t hi =
        std::min<std::uint64_t>(text_.begin + std::uint64_t{step_} * (b + 1), end_);
    std::unique_lock<std::mutex> lock(mutex_);
    passed_.wait(lock, [&] { return done_ || stopped_ || decided_ >= hi; });
    if (!error_.ok()) return error_;
    if (!done_ && decided_ < hi) return ReadInstead::kWholeRecordsNotAsFound;
    // Every record start below decided_ is known, and one lies at or past
    // hi (or the pass is done): the blocks up to it are written no more.
    block->first = first_[b];
    block->records = records_[b];
    block->may_join = may_join_[b] != 0;
    block->stop = end_;
    for (std::size_t next = b + 1; next < first_.size(); ++next) {
      if (first_[next] != kNone) {
        block->stop = first_[next];
        break;
      }
    }
    return {};
  }

 private:
  void RunPass() {
    PartRead error;
    try {
      error = Pass();
    } catch (...) {
      failure_ = std::current_exception();
      error = ReadInstead::kWholeRecordsNotAsFound;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = std::move(error);
    done_ = true;
    passed_.notify_all();
  }

  // Every record start below `decided` is known; false when the pass is
  // not wanted any more.
  bool Passed(std::uint64_t decided) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (decided > decided_) {
      decided_ = decided;
      passed_.notify_all();
    }
    return !stopped_;
  }

  // The pass over the units of the text, in pieces, with the rule of
  // JoinSheetRecords: a quote at the start of a field opens a value that
  // runs to its closing quote (a doubled quote staying inside), and a line
  // end inside it joins the lines when a quote follows somewhere later;
  // every other line end ends a record. Quotes, separators and line ends
  // are single units of ASCII in every encoding read here, and no other
  // character decodes into one of them. Memory: one piece and a few numbers
  // a block.
  FileError Pass() {
    FileStore& files = files_;
    const FileHandle file = file_;
    const SourceText& text = text_;
    const std::uint64_t end = end_;
    const std::size_t step = step_;
    const std::size_t count = first_.size();
    const char separator = separator_;
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const SourceUnits units(text.encoding);
    const std::size_t unit = units.size();
    std::size_t record_block = 0;  // where the record read begins
    // Every record start below it is known: a record starts there. The line
    // ends inside quotes after it wait for a quote to follow.
    std::uint64_t decided = text.begin;
    // The line ends met inside a value whose closing quote is not found yet:
    // records only if no quote follows in the rest of the file.
    std::vector<std::uint64_t> open_first(count, kNone);
    std::vector<std::size_t> open_records(count, 0);
    std::vector<std::size_t> open_blocks;
    const auto add = [&](std::uint64_t at, bool open) {
      if (at >= end) return;
      const std::size_t b = static_cast<std::size_t>((at - text.begin) / step);
      if (!open) {
        record_block = b;
        decided = at;
      }
      std::uint64_t& first = open ? open_first[b] : first_[b];
      if (first == kNone) {
        first = at;
        if (open) open_blocks.push_back(b);
      }
      ++(open ? open_records : records_)[b];
    };
    const auto drop_open = [&] {
      for (const std::size_t b : open_blocks) {
        open_first[b] = kNone;
        open_records[b] = 0;
      }
      open_blocks.clear();
    };
    add(text.begin, false);
    std::vector<char> piece(kPiece + 4);
    std::size_t filled = 0;  // piece[0, filled) is the file from base on
    std::uint64_t base = text.begin;
    std::size_t i = 0;
    bool quoted = false;
    bool field_start = true;
    // The quotes and line ends of 64 units from `window` on, the units
    // between them only telling whether a field starts: every unit of them
    // stands for itself, in every encoding.
    bool window_found = false;
    std::size_t window = 0;
    std::size_t window_end = 0;
    std::uint64_t window_bits = 0;
    // The first quote or line end in the whole units of [at, limit), or the
    // end of those units.
    const auto next_stop = [&](const char* data, std::size_t at, std::size_t limit) {
      const std::size_t whole = at + (limit - at) / unit * unit;
      while (at < whole) {
        if (!window_found || at < window || at >= window_end) {
          window = at;
          window_end = std::min(whole, at + 64 * unit);
          const UnitClasses classes = units.Classify(data + at, (window_end - at) / unit);
          window_bits = classes.quote | classes.cr | classes.lf;
          window_found = true;
        }
        const std::uint64_t ahead = window_bits >> ((at - window) / unit);
        if (ahead != 0) return at + static_cast<std::size_t>(std::countr_zero(ahead)) * unit;
        at = window_end;
      }
      return whole;
    };
    // The block the records starting in [block_lo, block_hi) of the file
    // fall in.
    std::size_t block = 0;
    std::uint64_t block_lo = 0;
    std::uint64_t block_hi = 0;
    // Sixty-four units at once where the rule comes down to the parity of
    // the quotes: every quote that opens a value stands at the start of a
    // field (or follows the quote it doubles), and no line end lies inside
    // quotes. False, with nothing changed, for any other window: the units
    // are then taken one stop at a time.
    const auto whole_window = [&](const char* data, std::size_t at) {
      const UnitClasses classes = units.Classify(data + at, 64);
      std::uint64_t inside = classes.quote;  // parity of the quotes up to each unit
      for (int shift = 1; shift < 64; shift *= 2) inside ^= inside << shift;
      if (quoted) inside = ~inside;
      const std::uint64_t line_ends = classes.cr | classes.lf;
      if ((line_ends & inside) != 0) return false;
      const std::uint64_t opening = classes.quote & inside;
      const std::uint64_t closing = classes.quote & ~inside;
      // An opening quote after a line end or the quote it doubles is sure;
      // any other must follow a separator.
      std::uint64_t unsure = opening & ~(line_ends << 1 | closing << 1);
      if ((unsure & 1) != 0) {
        if (!field_start) return false;
        unsure &= ~std::uint64_t{1};
      }
      for (; unsure != 0; unsure &= unsure - 1) {
        const std::size_t k = static_cast<std::size_t>(std::countr_zero(unsure));
        if (units.At(data + at + (k - 1) * unit) != static_cast<unsigned char>(separator)) {
          return false;
        }
      }
      // The unit after the window tells a doubled quote and a CR LF.
      const std::size_t after = at + 64 * unit;
      const char32_t next = after + unit <= filled ? units.At(data + after) : 0;
      if ((closing >> 63) != 0 && next == '"') return false;
      const std::uint64_t cr_alone =
          classes.cr & ~(classes.lf >> 1 | std::uint64_t{next == '\n'} << 63);
      const std::uint64_t record_ends = classes.lf | cr_alone;
      if (record_ends != 0) {
        const std::uint64_t first = base + at + (std::countr_zero(record_ends) + 1) * unit;
        const std::uint64_t last = base + at + (64 - std::countl_zero(record_ends)) * unit;
        if (first >= block_lo && last < block_hi && last < end) {
          if (first_[block] == kNone) first_[block] = first;
          records_[block] += static_cast<std::size_t>(std::popcount(record_ends));
          record_block = block;
          decided = last;
        } else {
          for (std::uint64_t ends = record_ends; ends != 0; ends &= ends - 1) {
            const std::uint64_t start = base + at + (std::countr_zero(ends) + 1) * unit;
            add(start, false);
          }
          if (last < end) {
            block = static_cast<std::size_t>((last - text.begin) / step);
            block_lo = text.begin + std::uint64_t{step} * block;
            block_hi = block_lo + step;
          }
        }
      }
      quoted = (inside >> 63) != 0;
      const char32_t last = units.At(data + at + 63 * unit);
      field_start = last == static_cast<unsigned char>(separator) || last == '\r' || last == '\n';
      return true;
    };
    std::uint64_t one_at_a_time_until = 0;
    while (true) {
      // Two units ahead at least: a CR's LF, a quote's second quote; a
      // window's worth where the pieces allow.
      if (filled - i < 66 * unit && base + filled < end) {
        if (!Passed(decided)) return {};
        const std::size_t rest = filled - i;
        std::memmove(piece.data(), piece.data() + i, rest);
        base += i;
        i = 0;
        const std::uint64_t from = base + rest;
        const std::uint64_t to = std::min<std::uint64_t>(end, from + kPiece);
        const RangeRead read =
            ReadRange(files, file, ReadWay::kAtOffsets, from, to, piece.data() + rest);
        if (read.error != 0) return FileErrorOf(read.error);
        if (read.end != to) return OwnFileError(FileErrorCode::kSourceChanged);
        filled = rest + static_cast<std::size_t>(to - from);
        window_found = false;
      }
      // One unit stays ahead while more of the file follows.
      const std::size_t limit = base + filled < end ? filled - unit : filled;
      if (base + i >= one_at_a_time_until && open_blocks.empty() && limit >= i + 64 * unit) {
        if (whole_window(piece.data(), i)) {
          i += 64 * unit;
          continue;
        }
        one_at_a_time_until = base + i + 64 * unit;
      }
      if (i < limit) {
        const char* const data = piece.data();
        const std::size_t to = next_stop(data, i, limit);
        if (to > i) {
          if (!quoted) {
            field_start = units.At(data + to - unit) == static_cast<unsigned char>(separator);
          }
          i = to;
          if (i == limit) continue;
        }
      }
      if (filled - i < unit) break;
      const char32_t c = units.At(piece.data() + i);
      i += unit;
      const char32_t next = filled - i >= unit ? units.At(piece.data() + i) : 0;
      if (const std::size_t line_end = LineEndUnits(c, next); line_end != 0) {
        i += (line_end - 1) * unit;
        if (quoted) may_join_[record_block] = 1;
        add(base + i, quoted);
        field_start = true;
        continue;
      }
      if (quoted) {
        if (c != '"') continue;
        drop_open();
        if (next == '"') {
          i += unit;  // a doubled quote: still inside
        } else {
          quoted = false;
          field_start = false;
        }
      } else if (c == static_cast<unsigned char>(separator)) {
        field_start = true;
      } else {
        quoted = field_start && c == '"';
        field_start = false;
      }
    }
    // No quote followed: the value ended at the end of its line, and every
    // line end after it ended a record.
    for (const std::size_t b : open_blocks) {
      if (first_[b] == kNone) first_[b] = open_first[b];
      records_[b] += open_records[b];
    }
    return FileError();
  }

  FileStore& files_;
  const FileHandle file_;
  const SourceText text_;
  const std::uint64_t end_;
  const std::size_t step_;
  const char separator_;
  // Written by the pass alone; a block's entries are read once the pass
  // is beyond it.
  std::vector<std::uint64_t> first_;
  std::vector<std::size_t> records_;
  std::vector<char> may_join_;
  mutable std::mutex mutex_;
  mutable std::condition_variable passed_;
  std::uint64_t decided_ = 0;
  bool done_ = false;
  bool stopped_ = false;
  PartRead error_;
  std::exception_ptr failure_;
  std::thread thread_;
};


// What a pass found for each block, or the error it ended with.
struct Found {
  std::vector<SheetStarts::Block> blocks;
  PartRead error;
};

struct Layout {
  SourceText text;
  std::uint64_t end = 0;
  std::size_t step = 0;
  std::size_t count = 0;
};

Layout LayoutOf(const std::string& file, const SourceText& text, std::size_t step) {
  Layout layout{text, file.size(), step, 0};
  const std::uint64_t size = layout.end > text.begin ? layout.end - text.begin : 0;
  layout.count = static_cast<std::size_t>((size + step - 1) / step);
  return layout;
}

Found Sequential(FileStore& store, FileHandle handle, const Layout& layout, char separator) {
  Found found;
  SequentialSheetStarts pass(store, handle, layout.text, layout.end, layout.step, layout.count,
                             separator);
  pass.Start();
  for (std::size_t b = 0; b < layout.count; ++b) {
    SequentialSheetStarts::Block block;
    found.error = pass.WaitFor(b, &block);
    if (!found.error.ok()) break;
    found.blocks.push_back({block.first, block.stop, block.records, block.may_join});
  }
  pass.Finish();
  return found;
}

// The blocks asked for on `threads` threads, each taking the next block in
// turn as the converting threads do.
Found OnThreads(FileStore& store, FileHandle handle, const Layout& layout, char separator,
                std::size_t threads) {
  SheetStarts starts(store, handle, layout.text, layout.end, layout.step, layout.count,
                     separator);
  std::vector<SheetStarts::Block> blocks(layout.count);
  std::vector<PartRead> errors(layout.count);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    SheetStarts::Scratch scratch;
    for (std::size_t b = next++; b < layout.count; b = next++) {
      errors[b] = starts.WaitFor(b, scratch, &blocks[b]);
    }
  };
  std::vector<std::thread> running;
  for (std::size_t t = 1; t < threads; ++t) running.emplace_back(work);
  work();
  for (std::thread& thread : running) thread.join();
  Found found;
  for (std::size_t b = 0; b < layout.count; ++b) {
    if (!errors[b].ok()) {
      found.error = errors[b];
      break;
    }
    found.blocks.push_back(blocks[b]);
  }
  return found;
}

void ExpectSameBlocks(const Found& got, const Found& want) {
  ASSERT_TRUE(want.error.ok()) << want.error.error.English();
  ASSERT_TRUE(got.error.ok()) << got.error.error.English();
  ASSERT_EQ(got.blocks.size(), want.blocks.size());
  for (std::size_t b = 0; b < want.blocks.size(); ++b) {
    EXPECT_EQ(got.blocks[b].first, want.blocks[b].first) << "block " << b;
    EXPECT_EQ(got.blocks[b].stop, want.blocks[b].stop) << "block " << b;
    EXPECT_EQ(got.blocks[b].records, want.blocks[b].records) << "block " << b;
    EXPECT_EQ(got.blocks[b].may_join, want.blocks[b].may_join) << "block " << b;
  }
}

// The units of `text` in the file's form: one byte each, or UTF-16 with
// each byte of ASCII a unit; a byte 0x80 or above stands for a unit beyond
// ASCII, one of whose bytes is that of a quote, CR or LF.
std::string InForm(const std::string& text, const SourceText& form) {
  if (form.encoding != SourceEncoding::kUtf16Le && form.encoding != SourceEncoding::kUtf16Be) {
    return std::string(form.begin, '\xEF').substr(0, form.begin) + text;
  }
  std::string file(form.begin, '\xFE');
  const bool big = form.encoding == SourceEncoding::kUtf16Be;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const unsigned unit = byte < 0x80    ? byte
                          : byte == 0x81 ? 0x220A
                          : byte == 0x82 ? 0x0D22
                                         : 0x6771;
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    file += big ? std::string{high, low} : std::string{low, high};
  }
  return file;
}

// Random lists walked by the scans on several threads and by the pass they
// replaced, in blocks of many sizes (a boundary at every place, windows of
// 64 units whole and cut): the same records for every block. The pieces
// make quoted values over line ends, doubled quotes (one across each
// boundary somewhere), quotes in the middle of a field, CR, LF and CR LF,
// values whose quote never closes, long runs without a quote and runs of
// well-formed records.
TEST(SheetStarts, TheScansOnManyThreadsFindWhatTheOnePassFound) {
  const std::vector<std::string> pieces = {"a", "b\x81", ",", ",", "\t", "\"", "\"",
                                           "\"\"", "\r", "\n", "\r\n", "\r\n", " ",
                                           "\"x\",", "\"\"\"", "\x82"};
  const std::vector<SourceText> forms = {{SourceEncoding::kUtf8, 0, false},
                                         {SourceEncoding::kUtf8Bom, 3, false},
                                         {SourceEncoding::kUtf16Le, 2, false},
                                         {SourceEncoding::kUtf16Be, 0, false}};
  std::mt19937 random(35);
  std::vector<std::string> texts = {"", "\"", "a\r\nb", "\"a\r\nb", "\"\"\"\"\r\n\"\r"};
  for (int n = 0; n < 160; ++n) {
    std::string text;
    const int length = static_cast<int>(random() % (n % 4 == 0 ? 400 : 40));
    for (int k = 0; k < length; ++k) {
      if (n % 5 == 0 && random() % 8 == 0) {
        text += "abc,\"de\",f\r\n";  // well-formed records, walked 64 units at once
      } else if (n % 7 == 0 && random() % 20 == 0) {
        text += std::string(70 + random() % 80, 'z') + "\n";  // no quote for a while
      } else {
        text += pieces[random() % pieces.size()];
      }
    }
    texts.push_back(text);
  }
  std::size_t files = 0;
  for (const std::string& text : texts) {
    for (const SourceText& form : forms) {
      const std::string file = InForm(text, form);
      MemoryFileStore store;
      store.files["/in"] = file;
      FileHandle handle = -1;
      ASSERT_EQ(store.OpenForReading("/in", true, &handle), 0);
      const std::size_t unit = SourceUnits(form.encoding).size();
      for (const std::size_t step : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 64u, 66u, 130u, 1000u}) {
        if (step % unit != 0) continue;
        SCOPED_TRACE(::testing::PrintToString(file) + ", blocks of " + std::to_string(step));
        for (const char separator : {',', '\t'}) {
          const Layout layout = LayoutOf(file, form, step);
          const Found want = Sequential(store, handle, layout, separator);
          for (const std::size_t threads : {1u, 3u, 6u}) {
            ExpectSameBlocks(OnThreads(store, handle, layout, separator, threads), want);
          }
          ++files;
        }
      }
      store.Close(handle);
    }
  }
  EXPECT_GT(files, 5000u);
}

// Once the records are not wanted, a block not known yet is not scanned
// for: the thread asking is told at once.
TEST(SheetStarts, AStopEndsTheWaiting) {
  MemoryFileStore store;
  store.files["/in"] = "a,\"b\r\nc\"\r\nd\r\n";
  FileHandle handle = -1;
  ASSERT_EQ(store.OpenForReading("/in", true, &handle), 0);
  const Layout layout = LayoutOf(store.files["/in"], {SourceEncoding::kUtf8, 0, false}, 4);
  SheetStarts starts(store, handle, layout.text, layout.end, layout.step, layout.count, ',');
  starts.Stop();
  SheetStarts::Scratch scratch;
  SheetStarts::Block block;
  EXPECT_EQ(starts.WaitFor(0, scratch, &block).instead, ReadInstead::kWholeRecordsNotAsFound);
  store.Close(handle);
}

// A conversion under the spreadsheet rules stopped from its progress, on
// many threads scanning: it ends, stopped, with the records before the stop
// written as the whole conversion writes them.
TEST(SheetStarts, AConversionStoppedMidwayEnds) {
  std::string file;
  for (int i = 0; i < 400; ++i) {
    file += "r" + std::to_string(i) + ",\"v\r\n" + std::to_string(i) + "\"\r\n";
  }
  MemoryFileStore store;
  store.files["/in"] = file;
  FileHandle handle = -1;
  ASSERT_EQ(store.OpenForReading("/in", true, &handle), 0);
  FileConvertOptions options;
  options.text = {SourceEncoding::kUtf8, 0, false};
  options.rules = SourceRules::kSheet;
  options.block_bytes = 64;
  options.threads = 6;
  const ColumnPlan plan = PlanFromColumns({2, 1});
  testing::StringSink whole;
  const FileConvertReport all =
      ConvertSourceFile(store, handle, file.size(), ',', plan, whole, options);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.converted.records_done, 400u);
  EXPECT_EQ(all.joined_records, 400u);
  int calls = 0;
  options.progress = [&](std::size_t, std::uint64_t, std::uint64_t) { return ++calls < 3; };
  testing::StringSink stopped;
  const FileConvertReport part =
      ConvertSourceFile(store, handle, file.size(), ',', plan, stopped, options);
  EXPECT_TRUE(part.converted.stopped);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(stopped.bytes_, whole.bytes_.substr(0, stopped.bytes_.size()));
  EXPECT_LT(stopped.bytes_.size(), whole.bytes_.size() / 4);
  store.Close(handle);
}

}  // namespace
}  // namespace mirn
