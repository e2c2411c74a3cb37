#include "core/convert/convert_source_file.h"

#include <algorithm>
#include <memory>

#include "core/platform/byte_buffer.h"
#include "core/text/byte_scan.h"
#include "core/fields/field_position.h"
#include "core/convert/ordered_blocks.h"
#include "core/read/join_quoted_lines.h"
#include "core/read/line_scan.h"
#include "core/read/read_range.h"
#include "core/convert/record_converter.h"
#include "core/convert/sheet_starts.h"
#include "core/read/source_units.h"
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
             SheetStarts* sheet, std::vector<std::size_t>* joined)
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
    PartRead read =
        sheet_ != nullptr ? ConvertSheet(index, block, &starts) : Convert(lo, hi, block);
    block.source_end = hi;
    converter_.Finish(block);
    if (sheet_ != nullptr && read.ok() && block.records != starts.records) {
      read = ReadInstead::kWholeRecordsNotAsFound;
    }
    block.read_error = std::move(read.error);
    block.read_instead = read.instead;
  }

 private:
  PartRead Convert(std::uint64_t lo, std::uint64_t hi, ConvertedBlock& block) {
    base_ = lo == text_.begin ? lo : lo - units_.size();
    buffer_.clear();
    if (FileError error = ReadOnto(files_, file_, base_, hi, buffer_); !error.ok()) return error;
    std::uint64_t begin = 0;
    std::uint64_t stop = 0;
    if (FileError error = RecordsStartingIn(lo, hi, &begin, &stop); !error.ok()) return error;
    if (begin == stop) return {};
    std::string_view text(buffer_.data() + (begin - base_), static_cast<std::size_t>(stop - begin));
    if (text_.ascii_only && HasByteBeyondAscii(text.data(), text.data() + text.size())) {
      return ReadInstead::kWholeNotAscii;
    }
    DecodeMarks marks;
    if (text_.encoding != SourceEncoding::kCp932) {
      text = Decode(text, marks);
      if (marks.not_utf8) return ReadInstead::kWholeNotUtf8;
    }
    ConvertRecords(text, marks, block);
    return {};
  }

  // The records the scans found beginning in block `index`, joined as
  // the text held whole is joined: they hold every quote that decides their
  // joins, since a joined value closes in its own record.
  PartRead ConvertSheet(std::size_t index, ConvertedBlock& block, SheetStarts::Block* starts) {
    if (PartRead waited = sheet_->WaitFor(index, scratch_, starts); !waited.ok()) return waited;
    const std::uint64_t begin = starts->first;
    if (begin == SheetStarts::kNone) return {};
    base_ = begin;
    buffer_.clear();
    if (FileError error = ReadOnto(files_, file_, begin, starts->stop, buffer_);
        !error.ok()) {
      return error;
    }
    if (text_.ascii_only && HasByteBeyondAscii(buffer_.data(), buffer_.data() + buffer_.size())) {
      return ReadInstead::kWholeNotAscii;
    }
    DecodeMarks marks;
    ByteBuffer* text = &buffer_;
    if (text_.encoding != SourceEncoding::kCp932) {
      const std::size_t written =
          Decode(std::string_view(buffer_.data(), buffer_.size()), marks).size();
      if (marks.not_utf8) return ReadInstead::kWholeNotUtf8;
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
      line = std::string_view(p, converter_.AddRecordAt(data, p, end));
      const char* const q = p + line.size();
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
  const SourceUnits units_;
  const std::uint64_t end_;
  const std::size_t step_;
  const char separator_;
  const SourceRules rules_;
  SheetStarts* const sheet_;
  SheetStarts::Scratch scratch_;  // for the blocks this thread scans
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
  const std::size_t unit = SourceUnits(text.encoding).size();
  if (size < text.begin + unit || (size - text.begin) % unit != 0) return {};
  char last[2] = {};
  const RangeRead read = ReadRange(files, file, ReadWay::kAtOffsets, size - unit, size, last);
  if (read.error != 0) return FileErrorOf(read.error);
  if (read.end != size) return OwnFileError(FileErrorCode::kSourceChanged);
  if (SourceUnits(text.encoding).At(last) == static_cast<unsigned char>(kEndOfFileMark)) {
    *end = size - unit;
  }
  return {};
}

}  // namespace

std::optional<char> SheetCommaSeparatorAtStart(std::string_view head, bool whole,
                                               const SourceText& text) {
  return SheetCommaSeparatorOf(head, static_cast<std::size_t>(text.begin), whole,
                               SourceUnits(text.encoding));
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
  step += step % SourceUnits(text.encoding).size();
  const std::uint64_t text_size = end > text.begin ? end - text.begin : 0;
  const std::size_t count = static_cast<std::size_t>((text_size + step - 1) / step);
  std::size_t threads =
      options.threads > 0 ? options.threads : std::min(UsableCores(), kMostThreads);
  threads = std::min(threads, count);
  const bool by_sheet = options.rules == SourceRules::kSheet;
  std::optional<SheetStarts> sheet;
  if (by_sheet) {
    sheet.emplace(files, file, text, end, step, count, separator);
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
        if (!block.read_error.ok() || block.read_instead != ReadInstead::kNothing) {
          report.read_error = block.read_error;
          report.read_instead = block.read_instead;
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
  if (sheet) sheet->RethrowFailure();
  if (!report.ok() || converted.stopped) return report;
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
