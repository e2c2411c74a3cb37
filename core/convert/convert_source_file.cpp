#include "core/convert/convert_source_file.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/platform/byte_buffer.h"
#include "core/text/byte_scan.h"
#include "core/fields/field_position.h"
#include "core/convert/ordered_blocks.h"
#include "core/read/join_quoted_lines.h"
#include "core/read/line_scan.h"
#include "core/read/read_range.h"
#include "core/convert/record_converter.h"
#include "core/read/unicode_decoder.h"
#include "core/platform/usable_cores.h"

namespace mirn {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
// The one thread that writes is what a conversion waits for: a few threads
// keep it busy, and more only wait and wake in turn, which costs more than
// they convert (measured: 6 threads beat 15 on a 15-core machine).
constexpr std::size_t kMostThreads = 6;
// Blocks in memory per thread: the one thread that writes must never wait
// while a block held up keeps the ones after it from being handed on
// (measured: 32 blocks per thread wait a third as long as 8).
constexpr std::size_t kBlocksPerThread = 32;

// Reads [from, to) of the file to the end of `buffer`; ok(), or why not.
FileError ReadOnto(FileStore& files, FileHandle file, std::uint64_t from, std::uint64_t to,
                   ByteBuffer& buffer) {
  const std::size_t start = buffer.size();
  buffer.resize(start + static_cast<std::size_t>(to - from));
  const RangeRead read =
      ReadRange(files, file, ReadWay::kAtOffsets, from, to, buffer.data() + start);
  if (read.error != 0) return FileErrorOf(read.error);
  return read.end == to ? FileError() : OwnFileError(FileErrorCode::kSourceChanged);
}

// How the file's bytes are read as text: in units of one byte (CP932,
// UTF-8) or two (UTF-16), a line end being the unit of CR or LF. No UTF-8
// sequence holds the byte of CR or LF.
class TextUnits {
 public:
  explicit TextUnits(SourceEncoding encoding)
      : size_(encoding == SourceEncoding::kUtf16Le || encoding == SourceEncoding::kUtf16Be ? 2
                                                                                           : 1),
        big_endian_(encoding == SourceEncoding::kUtf16Be) {}

  std::size_t size() const { return size_; }

  // The quotes and line ends among the n <= 64 units at `from`.
  UnitClasses Classify(const char* from, std::size_t n) const {
    return ClassifyUnits(from, n, size_, big_endian_);
  }

  // The unit at `at`, which lies in the data.
  char32_t At(const char* at) const {
    const auto byte = [&](int k) { return static_cast<unsigned char>(at[k]); };
    if (size_ == 1) return byte(0);
    return big_endian_ ? char32_t{byte(0)} << 8 | byte(1) : char32_t{byte(1)} << 8 | byte(0);
  }

  // The first unit at from + k * size() below `to` (whole units only) that
  // is CR or LF, or nothing.
  const char* FindLineEnd(const char* from, const char* to) const {
    if (size_ == 1) {
      const char* found = FindEither(from, to, '\r', '\n');
      return found == to ? nullptr : found;
    }
    const char* at = from;
    while (to - at >= 2) {
      const char* found = FindEither(at + (big_endian_ ? 1 : 0), to, '\r', '\n');
      if (found == to) return nullptr;
      const char* unit = found - (big_endian_ ? 1 : 0);
      const std::ptrdiff_t offset = unit - from;
      if (offset % 2 == 0 && to - unit >= 2 && At(unit) == static_cast<unsigned char>(*found)) {
        return unit;
      }
      at = unit + (offset % 2 == 0 ? 2 : 1);
    }
    return nullptr;
  }

 private:
  std::size_t size_;
  bool big_endian_;
};

// Where the records of each block begin under the spreadsheet rules, found
// by one pass over the file on a thread of its own while the blocks it has
// passed are converted: a block waits only until the pass is beyond it.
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

  SheetStarts(FileStore& files, FileHandle file, const SourceText& text, std::uint64_t end,
              std::size_t step, std::size_t count, char separator)
      : files_(files),
        file_(file),
        text_(text),
        end_(end),
        step_(step),
        separator_(separator),
        first_(count, kNone),
        records_(count, 0),
        may_join_(count, 0) {}
  SheetStarts(const SheetStarts&) = delete;
  SheetStarts& operator=(const SheetStarts&) = delete;
  ~SheetStarts() {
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
  FileError WaitFor(std::size_t b, Block* block) const {
    const std::uint64_t hi =
        std::min<std::uint64_t>(text_.begin + std::uint64_t{step_} * (b + 1), end_);
    std::unique_lock<std::mutex> lock(mutex_);
    passed_.wait(lock, [&] { return done_ || stopped_ || decided_ >= hi; });
    if (!error_.ok()) return error_;
    if (!done_ && decided_ < hi) return OwnFileError(FileErrorCode::kRecordsNotAsFound);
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
    FileError error;
    try {
      error = Pass();
    } catch (...) {
      failure_ = std::current_exception();
      error = OwnFileError(FileErrorCode::kRecordsNotAsFound);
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
    const TextUnits units(text.encoding);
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
  FileError error_;
  std::exception_ptr failure_;
  std::thread thread_;
};

// The text of block b is the records that start in [lo, hi) of the source,
// lo = text.begin + b * step: a record starts where the text begins and
// after each line end, so where a block's records begin shows from the unit
// before it alone, and the last of them is read on past the block's end.
// Each thread decodes its own block.
class FileFiller : public BlockFiller {
 public:
  // `sheet`, when given, tells where the records of the spreadsheet rules
  // begin; each block's joined records go to (*joined)[block].
  FileFiller(FileStore& files, FileHandle file, const SourceText& text, std::uint64_t end,
             std::size_t step, char separator, const ColumnPlan& plan, SourceRules rules,
             const SheetStarts* sheet, std::vector<std::size_t>* joined)
      : files_(files),
        file_(file),
        text_(text),
        units_(text.encoding),
        end_(end),
        step_(step),
        separator_(separator),
        rules_(rules),
        sheet_(sheet),
        joined_(joined),
        converter_(separator, plan, rules) {}

  void Fill(std::size_t index, ConvertedBlock& block) override {
    const std::uint64_t lo = text_.begin + std::uint64_t{step_} * index;
    const std::uint64_t hi = std::min<std::uint64_t>(lo + step_, end_);
    converter_.Start(block);
    block.unmapped_count = 0;
    block.unmapped.clear();
    block.first_record.clear();
    block.last_record.clear();
    SheetStarts::Block starts;
    block.read_error =
        sheet_ != nullptr ? ConvertSheet(index, block, &starts) : Convert(lo, hi, block);
    block.source_end = hi;
    converter_.Finish(block);
    if (sheet_ != nullptr && block.read_error.ok() && block.records != starts.records) {
      block.read_error = OwnFileError(FileErrorCode::kRecordsNotAsFound);
    }
  }

 private:
  FileError Convert(std::uint64_t lo, std::uint64_t hi, ConvertedBlock& block) {
    base_ = lo == text_.begin ? lo : lo - units_.size();
    buffer_.clear();
    if (FileError error = ReadOnto(files_, file_, base_, hi, buffer_); !error.ok()) return error;
    std::uint64_t begin = 0;
    std::uint64_t stop = 0;
    if (FileError error = RecordsStartingIn(lo, hi, &begin, &stop); !error.ok()) return error;
    if (begin == stop) return {};
    std::string_view text(buffer_.data() + (begin - base_), static_cast<std::size_t>(stop - begin));
    if (text_.ascii_only && HasByteBeyondAscii(text.data(), text.data() + text.size())) {
      return OwnFileError(FileErrorCode::kNotAscii);
    }
    DecodeMarks marks;
    if (text_.encoding != SourceEncoding::kCp932) {
      text = Decode(text, marks);
      if (marks.not_utf8) return OwnFileError(FileErrorCode::kNotUtf8);
    }
    ConvertRecords(text, marks, block);
    return {};
  }

  // The records the first pass found beginning in block `index`, joined as
  // the text held whole is joined: they hold every quote that decides their
  // joins, since a joined value closes in its own record.
  FileError ConvertSheet(std::size_t index, ConvertedBlock& block, SheetStarts::Block* starts) {
    if (FileError error = sheet_->WaitFor(index, starts); !error.ok()) return error;
    const std::uint64_t begin = starts->first;
    if (begin == SheetStarts::kNone) return {};
    base_ = begin;
    buffer_.clear();
    if (FileError error = ReadOnto(files_, file_, begin, starts->stop, buffer_);
        !error.ok()) {
      return error;
    }
    if (text_.ascii_only && HasByteBeyondAscii(buffer_.data(), buffer_.data() + buffer_.size())) {
      return OwnFileError(FileErrorCode::kNotAscii);
    }
    DecodeMarks marks;
    ByteBuffer* text = &buffer_;
    if (text_.encoding != SourceEncoding::kCp932) {
      const std::size_t written =
          Decode(std::string_view(buffer_.data(), buffer_.size()), marks).size();
      if (marks.not_utf8) return OwnFileError(FileErrorCode::kNotUtf8);
      decoded_.resize(written);
      text = &decoded_;
    }
    if (starts->may_join) {
      (*joined_)[index] = JoinSheetRecords(*text, separator_, &marks.first);
    }
    ConvertRecords(std::string_view(text->data(), text->size()), marks, block);
    return {};
  }

  // [*begin, *stop) of the source: the records that start in [lo, hi),
  // each with its line end (but the source's last one, which may have
  // none). Empty when none starts there. This alone knows where records
  // begin and end.
  FileError RecordsStartingIn(std::uint64_t lo, std::uint64_t hi, std::uint64_t* begin,
                              std::uint64_t* stop) {
    *begin = *stop = hi;
    if (lo == text_.begin) {
      *begin = lo;
    } else {
      // The first line end at the unit before lo or later, if a record
      // follows it before hi.
      const char* data = buffer_.data();
      const char* found = units_.FindLineEnd(data, data + (hi - base_));
      if (found == nullptr) return {};
      std::size_t after = 0;
      if (FileError error = After(static_cast<std::size_t>(found - data), &after); !error.ok()) {
        return error;
      }
      if (base_ + after >= hi) return {};
      *begin = base_ + after;
    }
    if (hi == end_) {
      *stop = end_;
      return {};
    }
    // The first record that starts at hi or later: after the first line end
    // at the unit before hi or later.
    std::size_t from = static_cast<std::size_t>(hi - base_) - units_.size();
    while (true) {
      const char* data = buffer_.data();
      const char* found = units_.FindLineEnd(data + from, data + buffer_.size());
      if (found != nullptr) {
        std::size_t after = 0;
        if (FileError error = After(static_cast<std::size_t>(found - data), &after); !error.ok()) {
          return error;
        }
        *stop = base_ + after;
        return {};
      }
      if (base_ + buffer_.size() >= end_) {
        *stop = end_;
        return {};
      }
      // Whole units searched: the next search begins at the first unit not
      // searched.
      from += (buffer_.size() - from) / units_.size() * units_.size();
      if (FileError error = ReadMore(); !error.ok()) return error;
    }
  }

  // *after: where the record after the line end at `at` (in buffer_)
  // starts, reading on to see the unit after a CR.
  FileError After(std::size_t at, std::size_t* after) {
    const std::size_t unit = units_.size();
    const char32_t first = units_.At(buffer_.data() + at);
    const std::size_t next = at + unit;
    if (first == '\r' && next + unit > buffer_.size() && base_ + next + unit <= end_) {
      if (FileError error = ReadMore(); !error.ok()) return error;
    }
    const char32_t after_first =
        next + unit <= buffer_.size() ? units_.At(buffer_.data() + next) : 0;
    *after = at + unit * LineEndUnits(first, after_first);
    return {};
  }

  FileError ReadMore() {
    const std::uint64_t at = base_ + buffer_.size();
    const std::uint64_t more = std::max<std::uint64_t>(step_, buffer_.size());
    return ReadOnto(files_, file_, at, std::min(end_, at + more), buffer_);
  }

  // The CP932 text of `raw`, whole records of the source: no character
  // spans two of them, so each block decodes as the whole text would.
  std::string_view Decode(std::string_view raw, DecodeMarks& marks) {
    const std::size_t room = DecodedRoom(raw.size());
    if (decoded_.size() < room) decoded_.resize(room);
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    const auto* end = p + raw.size();
    std::size_t written = 0;
    if (units_.size() == 2) {
      DecodeUtf16Text(p, end, end, text_.encoding == SourceEncoding::kUtf16Be, decoded_.data(), 0,
                      marks, &written);
    } else {
      DecodeUtf8Text(p, end, end, text_.strict_utf8, decoded_.data(), 0, marks, &written);
    }
    return std::string_view(decoded_.data(), written);
  }

  // Converts the records of `text` (CP932), placing the characters that
  // became "〓" in their records and fields.
  void ConvertRecords(std::string_view text, const DecodeMarks& marks, ConvertedBlock& block) {
    const char* const data = text.data();
    const char* const end = data + text.size();
    const char* p = data;
    std::size_t record = 0;
    std::size_t mark = 0;
    std::string_view line;
    while (p < end) {
      const char* q = FindEither(p, end, '\r', '\n');
      line = std::string_view(p, static_cast<std::size_t>(q - p));
      converter_.Add(line);
      if (++record == 1) block.first_record.assign(line);
      for (; mark < marks.first.size() && marks.first[mark].offset < static_cast<std::size_t>(q - data);
           ++mark) {
        const std::size_t at = marks.first[mark].offset - static_cast<std::size_t>(p - data);
        block.unmapped.push_back(
            {record, FieldAtOffset(line, at, Splitting{separator_, rules_}),
             marks.first[mark].code_point});
      }
      if (q == end) break;
      p = q + LineEndLength(text, static_cast<std::size_t>(q - data));
    }
    block.unmapped_count = marks.count;
    block.last_record.assign(line);
  }

  FileStore& files_;
  const FileHandle file_;
  const SourceText text_;
  const TextUnits units_;
  const std::uint64_t end_;
  const std::size_t step_;
  const char separator_;
  const SourceRules rules_;
  const SheetStarts* const sheet_;
  std::vector<std::size_t>* const joined_;
  RecordConverter converter_;
  ByteBuffer buffer_;          // the source from base_ on
  std::uint64_t base_ = 0;
  ByteBuffer decoded_;         // a Unicode block's CP932 text
};

// The end of the text in the `size` bytes: one 0x1A at its very end is the
// old end-of-file marker.
FileError TextEnd(FileStore& files, FileHandle file, std::uint64_t size, const SourceText& text,
            std::uint64_t* end) {
  *end = size;
  const std::size_t unit = TextUnits(text.encoding).size();
  if (size < text.begin + unit || (size - text.begin) % unit != 0) return {};
  char last[2] = {};
  const RangeRead read = ReadRange(files, file, ReadWay::kAtOffsets, size - unit, size, last);
  if (read.error != 0) return FileErrorOf(read.error);
  if (read.end != size) return OwnFileError(FileErrorCode::kSourceChanged);
  if (TextUnits(text.encoding).At(last) == static_cast<unsigned char>(kEndOfFileMark)) {
    *end = size - unit;
  }
  return {};
}

}  // namespace

std::optional<char> SheetCommaSeparatorAtStart(std::string_view head, bool whole,
                                               const SourceText& text) {
  // The first line's ASCII units stand for themselves; any other character
  // is neither a separator nor a quote.
  const TextUnits units(text.encoding);
  std::string line;
  for (std::size_t i = static_cast<std::size_t>(std::min<std::uint64_t>(text.begin, head.size()));
       head.size() - i >= units.size(); i += units.size()) {
    const char32_t c = units.At(head.data() + i);
    if (c == '\r' || c == '\n') return SheetCommaSeparator(line);
    line += c < 0x80 ? static_cast<char>(c) : 'x';
  }
  if (!whole) return std::nullopt;
  return SheetCommaSeparator(line);
}

FileConvertReport ConvertSourceFile(FileStore& files, FileHandle file, std::uint64_t size,
                                    char separator, const ColumnPlan& plan, ByteSink& sink,
                                    const FileConvertOptions& options) {
  FileConvertReport report;
  const SourceText& text = options.text;
  std::uint64_t end = size;
  if (FileError error = TextEnd(files, file, size, text, &end); !error.ok()) {
    report.read_error = std::move(error);
    return report;
  }

  std::size_t step = options.block_bytes > 0 ? options.block_bytes : kBlockBytes;
  // A block of UTF-16 begins on a unit.
  step += step % TextUnits(text.encoding).size();
  const std::uint64_t text_size = end > text.begin ? end - text.begin : 0;
  const std::size_t count = static_cast<std::size_t>((text_size + step - 1) / step);
  std::size_t threads =
      options.threads > 0 ? options.threads : std::min(UsableCores(), kMostThreads);
  threads = std::min(threads, count);
  const bool by_sheet = options.rules == SourceRules::kSheet;
  std::optional<SheetStarts> sheet;
  if (by_sheet) {
    sheet.emplace(files, file, text, end, step, count, separator);
    sheet->Start();
  }
  std::vector<std::size_t> joined(by_sheet ? count : 0);
  ConvertReport& converted = report.converted;
  converted.threads = FillBlocksInOrder(
      count, {threads, true, kBlocksPerThread},
      [&] {
        return std::make_unique<FileFiller>(files, file, text, end, step, separator, plan,
                                            options.rules, by_sheet ? &*sheet : nullptr, &joined);
      },
      [&](const ConvertedBlock& block) {
        if (!block.read_error.ok()) {
          report.read_error = block.read_error;
          if (sheet) sheet->Stop();
          return false;
        }
        sink.Append(std::string_view(block.bytes.data(), block.used));
        report.unmapped_count += block.unmapped_count;
        for (const UnmappedCharacter& c : block.unmapped) {
          if (report.unmapped.size() == kFirstShownCount) break;
          report.unmapped.push_back({converted.records_done + c.record, c.field, c.code_point});
        }
        if (block.records > 0 && converted.records_done == 0) {
          report.first_record = block.first_record;
        }
        MergeBlock(block, converted);
        if (block.records > 0) report.last_record = block.last_record;
        if (options.progress && !options.progress(converted.records_done, block.source_end, end)) {
          converted.stopped = true;
          if (sheet) sheet->Stop();
          return false;
        }
        return true;
      });
  if (sheet) {
    sheet->Finish();
    sheet->RethrowFailure();
  }
  if (!report.read_error.ok() || converted.stopped) return report;
  for (const std::size_t n : joined) report.joined_records += n;

  // Nothing past the size: the file did not grow meanwhile.
  bool ends = false;
  const int error = FileEndsAt(files, file, size, &ends);
  if (error != 0 || !ends) {
    report.read_error =
        error != 0 ? FileErrorOf(error) : OwnFileError(FileErrorCode::kSourceChanged);
  }
  return report;
}

}  // namespace mirn
