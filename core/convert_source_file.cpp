#include "core/convert_source_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/byte_buffer.h"
#include "core/byte_scan.h"
#include "core/ordered_blocks.h"
#include "core/read_fully_at.h"
#include "core/record_converter.h"
#include "core/usable_cores.h"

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

// Whether any of the `size` bytes at `data` is 0x80 or more, a word at a time.
bool HoldsHighByte(const char* data, std::size_t size) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t i = 0;
  std::uint64_t seen = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    seen |= word;
  }
  for (; i < size; ++i) seen |= static_cast<unsigned char>(data[i]);
  return (seen & kHighBits) != 0;
}

// Reads [from, to) of the file to the end of `buffer`; 0 or the error.
int ReadRange(FileStore& files, FileHandle file, std::uint64_t from, std::uint64_t to,
              ByteBuffer& buffer) {
  const std::size_t start = buffer.size();
  const std::size_t size = static_cast<std::size_t>(to - from);
  buffer.resize(start + size);
  std::size_t got = 0;
  const int error = ReadFullyAt(files, file, from, buffer.data() + start, size, &got);
  if (error != 0) return error;
  return got == size ? 0 : kSourceChanged;
}

// Block b holds the records that start in [b * step, (b + 1) * step) of the
// source's first `end` bytes. A record starts at 0 and after each
// terminator, so where a block's records begin shows from the byte before
// it alone, and the last of them is read on past the block's end.
class FileFiller : public BlockFiller {
 public:
  FileFiller(FileStore& files, FileHandle file, std::uint64_t end, std::size_t step,
             char separator, const ColumnPlan& plan, bool ascii_only)
      : files_(files),
        file_(file),
        end_(end),
        step_(step),
        ascii_only_(ascii_only),
        converter_(separator, plan) {}

  void Fill(std::size_t index, ConvertedBlock& block) override {
    const std::uint64_t lo = std::uint64_t{step_} * index;
    const std::uint64_t hi = std::min<std::uint64_t>(lo + step_, end_);
    converter_.Start(block);
    block.read_error = Convert(lo, hi, block);
    block.source_end = hi;
    converter_.Finish(block);
  }

 private:
  int Convert(std::uint64_t lo, std::uint64_t hi, ConvertedBlock& block) {
    base_ = lo == 0 ? 0 : lo - 1;
    buffer_.clear();
    if (const int error = ReadRange(files_, file_, base_, hi, buffer_); error != 0) return error;
    // Each byte of the source lies in one block's [lo, hi): checked there.
    if (ascii_only_ && HoldsHighByte(buffer_.data() + (lo - base_), hi - lo)) {
      return kSourceNotAscii;
    }
    std::size_t p = 0;  // in buffer_
    if (lo > 0) {
      // The first terminator at lo - 1 or later that a record follows
      // before hi.
      const char* data = buffer_.data();
      const char* stop = data + (hi - 1 - base_);
      const char* q = FindEither(data, stop, '\r', '\n');
      if (q == stop) return 0;
      p = static_cast<std::size_t>(q - data) + 1;
      if (*q == '\r' && data[p] == '\n') ++p;
    }
    while (base_ + p < hi) {
      std::size_t q = 0;
      if (const int error = FindTerminator(p, &q); error != 0) return error;
      converter_.Add(std::string_view(buffer_.data() + p, q - p));
      block.last_begin = base_ + p;
      block.last_end = base_ + q;
      if (q == buffer_.size()) break;  // the source's last record, unterminated
      p = q + 1;
      if (buffer_[q] == '\r') {
        if (p == buffer_.size() && base_ + p < end_) {
          if (const int error = ReadMore(); error != 0) return error;
        }
        if (p < buffer_.size() && buffer_[p] == '\n') ++p;
      }
    }
    return 0;
  }

  // *q: the first CR or LF at p or later, reading on as far as needed; the
  // end of the source when none follows.
  int FindTerminator(std::size_t p, std::size_t* q) {
    std::size_t from = p;
    while (true) {
      const char* data = buffer_.data();
      const char* found = FindEither(data + from, data + buffer_.size(), '\r', '\n');
      if (found != data + buffer_.size() || base_ + buffer_.size() == end_) {
        *q = static_cast<std::size_t>(found - data);
        return 0;
      }
      from = buffer_.size();
      if (const int error = ReadMore(); error != 0) return error;
    }
  }

  int ReadMore() {
    const std::uint64_t at = base_ + buffer_.size();
    const std::uint64_t more = std::max<std::uint64_t>(step_, buffer_.size());
    return ReadRange(files_, file_, at, std::min(end_, at + more), buffer_);
  }

  FileStore& files_;
  const FileHandle file_;
  const std::uint64_t end_;
  const std::size_t step_;
  const bool ascii_only_;
  RecordConverter converter_;
  ByteBuffer buffer_;          // the source from base_ on
  std::uint64_t base_ = 0;
};

}  // namespace

FileConvertReport ConvertSourceFile(FileStore& files, FileHandle file, std::uint64_t size,
                                    char separator, const ColumnPlan& plan, ByteSink& sink,
                                    const FileConvertOptions& options) {
  FileConvertReport report;
  // One 0x1A at the very end is the old end-of-file marker.
  std::uint64_t end = size;
  if (size > 0) {
    char last = 0;
    std::size_t got = 0;
    if (const int error = ReadFullyAt(files, file, size - 1, &last, 1, &got); error != 0) {
      report.read_error = error;
      return report;
    }
    if (got != 1) {
      report.read_error = kSourceChanged;
      return report;
    }
    if (last == '\x1A') --end;
  }

  const std::size_t step = options.block_bytes > 0 ? options.block_bytes : kBlockBytes;
  const std::size_t count = static_cast<std::size_t>((end + step - 1) / step);
  std::size_t threads =
      options.threads > 0 ? options.threads : std::min(UsableCores(), kMostThreads);
  threads = std::min(threads, count);
  ConvertReport& converted = report.converted;
  std::uint64_t last_begin = 0;
  std::uint64_t last_end = 0;
  converted.threads = FillBlocksInOrder(
      count, {threads, true, kBlocksPerThread},
      [&] {
        return std::make_unique<FileFiller>(files, file, end, step, separator, plan,
                                            options.ascii_only);
      },
      [&](const ConvertedBlock& block) {
        if (block.read_error != 0) {
          report.read_error = block.read_error;
          return false;
        }
        sink.Append(std::string_view(block.bytes.data(), block.used));
        MergeBlock(block, converted);
        if (block.records > 0) {
          last_begin = block.last_begin;
          last_end = block.last_end;
        }
        if (options.progress && !options.progress(converted.records_done, block.source_end, end)) {
          converted.stopped = true;
          return false;
        }
        return true;
      });
  if (report.read_error != 0 || converted.stopped) return report;

  // Nothing past the size: the file did not grow meanwhile.
  char probe = 0;
  std::size_t got = 0;
  if (const int error = ReadFullyAt(files, file, size, &probe, 1, &got); error != 0 || got != 0) {
    report.read_error = error != 0 ? error : kSourceChanged;
    return report;
  }
  if (converted.records_done > 0) {
    ByteBuffer last;
    report.read_error = ReadRange(files, file, last_begin, last_end, last);
    report.last_record.assign(last.data(), last.size());
  }
  return report;
}

}  // namespace mirn
