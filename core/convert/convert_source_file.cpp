#include "core/convert/convert_source_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/platform/byte_buffer.h"
#include "core/text/byte_scan.h"
#include "core/fields/field_position.h"
#include "core/convert/ordered_blocks.h"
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

// The text of block b is the records that start in [lo, hi) of the source,
// lo = text.begin + b * step: a record starts where the text begins and
// after each line end, so where a block's records begin shows from the unit
// before it alone, and the last of them is read on past the block's end.
// Each thread decodes its own block.
class FileFiller : public BlockFiller {
 public:
  FileFiller(FileStore& files, FileHandle file, const SourceText& text, std::uint64_t end,
             std::size_t step, char separator, const ColumnPlan& plan)
      : files_(files),
        file_(file),
        text_(text),
        units_(text.encoding),
        end_(end),
        step_(step),
        separator_(separator),
        converter_(separator, plan) {}

  void Fill(std::size_t index, ConvertedBlock& block) override {
    const std::uint64_t lo = text_.begin + std::uint64_t{step_} * index;
    const std::uint64_t hi = std::min<std::uint64_t>(lo + step_, end_);
    converter_.Start(block);
    block.unmapped_count = 0;
    block.unmapped.clear();
    block.last_record.clear();
    block.read_error = Convert(lo, hi, block);
    block.source_end = hi;
    converter_.Finish(block);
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
      ++record;
      for (; mark < marks.first.size() && marks.first[mark].offset < static_cast<std::size_t>(q - data);
           ++mark) {
        const std::size_t at = marks.first[mark].offset - static_cast<std::size_t>(p - data);
        block.unmapped.push_back(
            {record, FieldAtOffset(line, at, separator_), marks.first[mark].code_point});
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
  ConvertReport& converted = report.converted;
  converted.threads = FillBlocksInOrder(
      count, {threads, true, kBlocksPerThread},
      [&] {
        return std::make_unique<FileFiller>(files, file, text, end, step, separator, plan);
      },
      [&](const ConvertedBlock& block) {
        if (!block.read_error.ok()) {
          report.read_error = block.read_error;
          return false;
        }
        sink.Append(std::string_view(block.bytes.data(), block.used));
        report.unmapped_count += block.unmapped_count;
        for (const UnmappedCharacter& c : block.unmapped) {
          if (report.unmapped.size() == kFirstShownCount) break;
          report.unmapped.push_back({converted.records_done + c.record, c.field, c.code_point});
        }
        MergeBlock(block, converted);
        if (block.records > 0) report.last_record = block.last_record;
        if (options.progress && !options.progress(converted.records_done, block.source_end, end)) {
          converted.stopped = true;
          return false;
        }
        return true;
      });
  if (!report.read_error.ok() || converted.stopped) return report;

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
