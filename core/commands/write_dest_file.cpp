#include "core/commands/write_dest_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "core/convert/convert_source_file.h"
#include "core/platform/file_error.h"
#include "core/commands/take_source_bytes.h"
#include "core/read/read_range.h"
#include "core/commands/read_source_file.h"
#include "core/commands/table_source.h"
#include "core/convert/record_pieces.h"
#include "core/platform/mapped_file.h"
#include "core/platform/usable_cores.h"
#include "core/platform/destination.h"
#include "core/platform/stream_names.h"
#include "core/read/source_as_read.h"
#include "core/convert/split_record.h"
#include "core/write/dest_layouts.h"

namespace mirn {
namespace {

// Whether `file_name` names a regular file or nothing yet: what a conversion
// made while the source is read may write, since it can drop what it wrote.
bool RegularFileOrNone(FileStore& files, const std::string& file_name) {
  FileStatus status;
  const int error = files.Status(file_name, &status);
  return error == 0 ? status.kind == FileKind::kRegular : error == ENOENT;
}

// The converted blocks go to the destination (a new file, or the stream);
// the first failure stops every later write (a file with a block missing is
// no file). Only a block and a piece of the next are held at once. Whatever
// the blocks' sizes, the file is written in pieces that end on a multiple of
// kWritePiece bytes: the system takes whole, aligned pieces of a file faster
// than ragged ones. What is left over waits for the next block, or Flush.
class DestFile : public ByteSink {
 public:
  DestFile(FileStore& files, const std::string& file_name)
      : out_(OpenDestination(files, file_name)) {}

  void Append(std::string_view bytes) override {
    if (!carry_.empty()) {
      const std::size_t take = std::min(bytes.size(), kWritePiece - carry_.size());
      carry_.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (carry_.size() < kWritePiece) return;
      out_->Append(carry_);
      carry_.clear();
    }
    const std::size_t whole = bytes.size() / kWritePiece * kWritePiece;
    if (whole > 0) out_->Append(bytes.substr(0, whole));
    carry_.assign(bytes.substr(whole));
  }

  // Writes what is left over; before Commit.
  void Flush() {
    if (!carry_.empty()) out_->Append(carry_);
    carry_.clear();
  }

  Destination& out() { return *out_; }

 private:
  static constexpr std::size_t kWritePiece = std::size_t{128} << 10;
  std::unique_ptr<Destination> out_;
  std::string carry_;
};

// What a failed file left: the headline of its message.
const char* FailedHeadline(const Destination& out) {
  if (out.direct()) return "変換先に最後まで書き込めませんでした。";
  if (out.replaces_existing()) return "変換先ファイルは置き換えませんでした（元のままです）。";
  return "変換先ファイルは作成しませんでした。";
}

}  // namespace

std::string StreamFailedMessage(const FileError& error) {
  return error.Japanese() + "\n" + error.file;
}

std::string MissingColumnsMessage(std::size_t short_records, const MissingColumn& first) {
  return std::to_string(short_records) + " 件のレコードで列が不足しています（最初は " +
         std::to_string(first.record) + " 行目の " + std::to_string(first.column) +
         " 列目）。空の値を書き込みました。";
}

WriteReport WriteDestFile(SharedData& data, const TextList& items, const std::string& file_name,
                          Desktop& desktop, const WriteProgress& progress, FileStore& files) {
  return WriteDestFile(data, PlanFromItems(items, data.Recipes), file_name, desktop, progress,
                       files);
}

namespace {

// Runs `convert` into `file`, and writes what it left over; memory that
// runs out abandons the new file.
template <typename Convert>
auto ConvertInto(DestFile& file, FileError& file_error, Convert convert) -> decltype(convert()) {
  try {
    auto converted = convert();
    file.Flush();
    return converted;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  file.out().Abandon();
  file_error = OutOfMemoryError();
  return {};
}

// Replaces the old file with the new one, or keeps the old one, and tells
// what happened (shown by the caller once the hourglass is gone).
WriteReport Conclude(DestFile& file, const ConvertReport& converted, FileError file_error,
                     const std::string& file_name) {
  Destination& out = file.out();
  WriteReport report;
  report.file_error = std::move(file_error);
  report.odd_quote_records = converted.odd_quote_records;
  report.first_odd_quote = converted.first_odd_quote;
  report.kind_limits = converted.kind_limits;
  if (converted.stopped && report.file_error.ok()) {
    // Stopped by the user: the new file goes, the old one stays.
    out.Abandon();
    report.stopped = true;
    return report;
  }
  if (report.file_error.ok()) {
    FileError committed = out.Commit();
    if (out.stream() && !committed.ok()) {
      // What reached the stream stays, and the records were converted to
      // their end: the report is as on any destination, the stream's
      // failure told besides.
      committed.file = file_name;
      report.stream_error = std::move(committed);
    } else {
      report.file_error = std::move(committed);
    }
  }
  // A file that was not written is the one error: the values it would have
  // held do not matter.
  if (!report.file_error.ok()) {
    report.file_error.file = file_name;
    report.error_count = 1;
    report.last_error = FileFailedMessage(FailedHeadline(out), report.file_error);
  } else if (converted.short_records > 0) {
    report.error_count = converted.missing_values;
    report.short_records = converted.short_records;
    report.first_missing = converted.first_missing;
    report.last_error = MissingColumnsMessage(converted.short_records, converted.first_missing);
  }
  return report;
}

// The last record written, split as the window splits a record, into the
// report by `split`. The file is written by then: memory that runs out here
// leaves the fields empty and changes nothing of what is reported.
template <typename Split>
void SplitLastRecord(WriteReport& report, Split split) {
  try {
    split(report.last_record);
  } catch (const std::bad_alloc&) {
    FieldList gone;
    std::swap(report.last_record, gone);
  } catch (const std::length_error&) {
    FieldList gone;
    std::swap(report.last_record, gone);
  }
}

void ShowReport(const WriteReport& report, Desktop& desktop) {
  if (!report.ok()) {
    desktop.ShowMessage(report.last_error, MessageIcon::kExclamation, MessageButtons::kOk);
  }
}

// The start of a source, enough to tell how it is read.
constexpr std::size_t kHeadBytes = std::size_t{256} << 10;

// The source file, open for reading, closed at the end of the scope.
class OpenSource {
 public:
  OpenSource(FileStore& files, const std::string& name) : files_(files) {
    open_ = files.OpenForReading(name, true, &file_) == 0;
  }
  ~OpenSource() {
    if (open_) files_.Close(file_);
  }
  OpenSource(const OpenSource&) = delete;
  OpenSource& operator=(const OpenSource&) = delete;
  bool open() const { return open_; }
  FileHandle file() const { return file_; }

 private:
  FileStore& files_;
  FileHandle file_ = -1;
  bool open_ = false;
};

// From this size on a workbook or a file of cards is mapped rather than
// read into memory.
constexpr std::uint64_t kMappedTableBytes = std::uint64_t{16} << 20;

// The bytes of the open regular file of `size` bytes: mapped when large.
// False when it cannot be read whole as it stands.
bool TableBytes(FileStore& files, FileHandle file, std::uint64_t size,
                std::unique_ptr<MappedFile>* mapping, std::string* bytes) {
  if (size >= kMappedTableBytes && files.MapForReading(file, mapping) == 0) return true;
  mapping->reset();
  bytes->resize(static_cast<std::size_t>(size));
  const RangeRead read = ReadRange(files, file, ReadWay::kAtOffsets, 0, size, bytes->data());
  if (read.error != 0 || read.end != size) return false;
  bool ends = false;
  return FileEndsAt(files, file, size, &ends) == 0 && ends;
}

// WriteDestFileFromSource of a workbook or a file of cards: its records are
// converted while they are read (on a thread of its own), as TakeTableSource
// and WriteDestFile would convert them. Nothing when they cannot be: the
// reading is refused, or the records must be read whole first (a cell that
// comes for a record already converted, a sheet to be chosen).
//
// With `plan_of_start` the plan is made once the first records came: from
// record 1 and the heading line as the table holds them so far. Where the
// table then grows wider (so that the whole reading would have given those
// two more fields, and the plan might differ), or a column of the plan lies
// past its width so far, the reading is left to the whole one too.
std::optional<WriteReport> WriteTableFromSource(SharedData& data, const ColumnPlan& items_plan,
                                                const PlanOfStart& plan_of_start,
                                                const std::string& file_name, Desktop& desktop,
                                                const SourceProgress& progress, FileStore& files,
                                                const std::function<void()>& read,
                                                FileHandle source, std::uint64_t size,
                                                SourceKind kind, std::string_view head) {
  if (data.SrcReading.ask_sheet) return std::nullopt;
  std::unique_ptr<MappedFile> mapping;
  std::string whole;
  // Any read that failed, wherever the reading took it, makes the reading
  // no reading of the file.
  std::atomic<bool> read_failed{false};
  // Cards other than UTF-16 are read where they lie, block by block.
  std::optional<CardFile> cards;
  if (kind == SourceKind::kVcard && !head.starts_with("\xFF\xFE") &&
      !head.starts_with("\xFE\xFF")) {
    cards.emplace();
    cards->begin = head.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    cards->size = size;
    cards->read = [&files, source, &read_failed](std::uint64_t from, std::uint64_t to,
                                                 std::string* onto) {
      const std::size_t at = onto->size();
      onto->resize(at + static_cast<std::size_t>(to - from));
      const RangeRead read =
          ReadRange(files, source, ReadWay::kAtOffsets, from, to, onto->data() + at);
      if (read.error == 0 && read.end == to) return true;
      read_failed = true;
      return false;
    };
  }
  // An .xlsx or .ods is read where it lies too, through its archive's
  // directory; an .xls (and UTF-16 cards) is held whole.
  std::optional<WorkbookBytes> bytes;
  if (kind == SourceKind::kXlsx || kind == SourceKind::kOds) {
    bytes.emplace(size, [&files, source, &read_failed](std::uint64_t offset, std::size_t count,
                                                       char* to) {
      const RangeRead read =
          ReadRange(files, source, ReadWay::kAtOffsets, offset, offset + count, to);
      if (read.error == 0 && read.end == offset + count) return true;
      read_failed = true;
      return false;
    });
  } else if (!cards) {
    if (!TableBytes(files, source, size, &mapping, &whole)) return std::nullopt;
    bytes.emplace(mapping ? std::string_view(mapping->data(), mapping->size())
                          : std::string_view(whole));
  } else {
    bytes.emplace(std::string_view());
  }
  // Only a regular file or none is written here.
  if (!RegularFileOrNone(files, file_name)) return std::nullopt;

  WriteReport report;
  {
    BusyPointer busy(desktop);
    DestFile file(files, file_name);
    Destination& out = file.out();
    if (!out.error().ok()) return std::nullopt;
    // Became a pipe since it was looked at: what reached it could not be
    // taken back if the reading is left to the whole one, so nothing does.
    if (out.direct()) {
      out.Abandon();
      return std::nullopt;
    }
    const bool from_start = static_cast<bool>(plan_of_start);
    ColumnPlan plan = from_start ? ColumnPlan() : PlanForKind(items_plan, data.DstKind);
    const char separator = Separator(data.ConvMode);
    const std::size_t threads = std::min<std::size_t>(UsableCores(), 6);
    RecordPieces pieces(2 * threads);
    StreamedTable streamed;
    // What the reading thread reads of the source's settings: its own copy,
    // while a plan of the start looks at `data`.
    ConversionSource settings;
    settings.ConvMode = data.ConvMode;
    settings.SrcFileName = data.SrcFileName;
    settings.SrcReading = data.SrcReading;
    const bool heading = kind == SourceKind::kVcard || data.SrcReading.heading;
    const std::size_t least_width = plan.highest > 0 ? plan.highest - 1 : 0;
    std::thread reader;
    try {
      reader = std::thread([&] {
        streamed = StreamTableSource(settings, *bytes, kind, cards ? &*cards : nullptr,
                                     least_width, pieces);
      });
    } catch (const std::system_error&) {
      return std::nullopt;
    }
    const auto abandon = [&] {
      pieces.Stop();
      reader.join();
      out.Abandon();
    };
    std::size_t start_fields = 0;
    if (from_start) {
      std::string record_one, heading_line;
      std::optional<ColumnPlan> planned;
      if (pieces.First(&record_one, &heading_line)) {
        start_fields =
            static_cast<std::size_t>(std::count(record_one.begin(), record_one.end(), '\t')) + 1;
        const SourceReading asked = data.SrcReading;
        data.SrcReading.has_heading = heading;
        data.SrcReading.heading_line =
            heading ? TableBuilder::PaddedRow(
                          heading_line,
                          static_cast<std::size_t>(
                              std::count(heading_line.begin(), heading_line.end(), '\t')) +
                              1,
                          start_fields)
                    : std::string();
        data.SrcLines = SourceLines::FromBytes(std::string_view(record_one + "\n"));
        try {
          planned = plan_of_start(data);
        } catch (...) {
          data.SrcLines = SourceLines();
          data.SrcReading = asked;
          abandon();
          throw;
        }
        data.SrcLines = SourceLines();
        data.SrcReading = asked;
      }
      if (planned) plan = PlanForKind(*planned, data.DstKind);
      // The rows went on before the table was as wide as this plan reads.
      if (!planned || plan.highest > start_fields + 1) {
        abandon();
        return std::nullopt;
      }
    }
    FileError file_error;
    PiecesConvertReport converted = ConvertInto(file, file_error, [&] {
      if (plan.layout) file.Append(plan.layout->Head());
      return ConvertRecordPieces(pieces, separator, plan, file, threads,
                                 [&](std::size_t records_done) {
                                   return !progress || progress(records_done, 0, size);
                                 });
    });
    pieces.Stop();
    reader.join();
    bool ends = true;
    if (!mapping && FileEndsAt(files, source, size, &ends) != 0) ends = false;
    if (streamed.failure || streamed.outcome != TableOutcome::kRead || streamed.too_soon ||
        (mapping && mapping->changed()) || !ends || read_failed ||
        (from_start && (streamed.columns != start_fields || streamed.found.has_heading != heading))) {
      // Read whole, the source tells what it is, or why it is refused.
      out.Abandon();
      return std::nullopt;
    }
    if (progress && !converted.converted.stopped && file_error.ok()) {
      progress(converted.converted.records_done, size, size);
    }
    // Record 1 and the last as the table read whole holds them: with the
    // fields of its widest row.
    const auto padded = [&](const std::string& record) {
      const std::size_t fields =
          static_cast<std::size_t>(std::count(record.begin(), record.end(), '\t')) + 1;
      return record + std::string(streamed.columns - std::min(streamed.columns, fields), '\t');
    };
    SourceReading& reading = streamed.found;
    reading.first_record =
        converted.converted.records_done > 0 ? padded(converted.first_record) : std::string();
    data.SrcReading = std::move(reading);
    if (CancelledAtUnmapped(data.SrcReading, desktop)) {
      out.Abandon();
      data.SrcOpenFailed = true;
      report.stopped = true;
      return report;
    }
    report = Conclude(file, converted.converted, std::move(file_error), file_name);
    if (converted.converted.records_done > 0) {
      SplitLastRecord(report, [&](FieldList& fields) {
        SplitRecord(data, padded(converted.last_record), fields);
      });
    }
  }
  if (read) read();
  ShowReport(report, desktop);
  return report;
}

}  // namespace

WriteReport WriteDestFile(SharedData& data, const ColumnPlan& items_plan,
                          const std::string& file_name, Desktop& desktop,
                          const WriteProgress& progress, FileStore& files) {
  WriteReport report;
  if (file_name.empty()) {
    report.error_count = 1;
    report.file_error = FileErrorOf(ENOENT);
    report.last_error = "ファイル名が指定されていません。\n";
    desktop.ShowMessage(report.last_error, MessageIcon::kExclamation, MessageButtons::kOk);
    return report;
  }
  {
    BusyPointer busy(desktop);
    DestFile file(files, file_name);
    Destination& out = file.out();
    ConvertOptions options;
    const Splitting splitting = SplittingOf(data);
    options.rules = splitting.rules;
    if (progress) {
      const std::size_t record_count = data.SrcLineCount();
      options.progress = [&progress, record_count](std::size_t records_done) {
        return progress(records_done, record_count);
      };
    }
    FileError file_error;
    ConvertReport converted;
    // A stream that failed still sees the records converted to their end.
    if (out.error().ok() || out.stream()) {
      converted = ConvertInto(file, file_error, [&] {
        const ColumnPlan plan = PlanForKind(items_plan, data.DstKind);
        if (plan.layout) file.Append(plan.layout->Head());
        return ConvertRecords(data.SrcLines, splitting.separator, plan, file, options);
      });
      // Records whose file lost pages since it was read are no conversion
      // of it.
      if (file_error.ok() && data.SrcLines.source_changed()) {
        out.Abandon();
        file_error = OwnFileError(FileErrorCode::kSourceChanged);
      }
    }
    report = Conclude(file, converted, std::move(file_error), file_name);
    if (data.SrcLineCount() > 0) {
      SplitLastRecord(report, [&data](FieldList& fields) {
        SplitSourceRecord(data, data.SrcLineCount(), fields);
      });
    }
  }
  ShowReport(report, desktop);
  return report;
}

namespace {

std::optional<WriteReport> WriteFromSource(SharedData& data, const ColumnPlan& items_plan,
                                           const PlanOfStart& plan_of_start,
                                           const std::string& file_name, Desktop& desktop,
                                           const SourceProgress& progress, FileStore& files,
                                           const std::function<void()>& read) {
  // A stream is read where it stands, once: never by its name from the
  // start. A destination written where it stands (a stream, a pipe, a
  // terminal) cannot be taken back if the source fails halfway, so it is
  // written after the source was read.
  if (file_name.empty() || IsStreamName(data.SrcFileName) || IsStreamName(file_name)) {
    return std::nullopt;
  }
  OpenSource source(files, data.SrcFileName);
  FileStatus status;
  if (!source.open() || files.Status(data.SrcFileName, &status) != 0 ||
      status.kind != FileKind::kRegular) {
    return std::nullopt;
  }
  const std::size_t head_size =
      static_cast<std::size_t>(std::min<std::uint64_t>(status.size, kHeadBytes));
  std::string head(head_size, '\0');
  if (const RangeRead read =
          ReadRange(files, source.file(), ReadWay::kAtOffsets, 0, head_size, head.data());
      read.error != 0 || read.end != head_size) {
    return std::nullopt;
  }
  const bool whole = head_size == status.size;
  if (const SourceKind kind = SourceKindOf(head); kind != SourceKind::kText) {
    return WriteTableFromSource(data, items_plan, plan_of_start, file_name, desktop, progress,
                                files, read, source.file(), status.size, kind, head);
  }
  // A text source's plan is made from its records read first.
  if (plan_of_start) return std::nullopt;
  // The rules the file is read by follow from its encoding, which the start
  // tells; under the spreadsheet rules the converter finds the records.
  SourceReading by_lines = data.SrcReading;
  by_lines.rules = RulesChoice::kMirn;
  by_lines.join_quoted_lines = ReadingAnswer::kNo;
  const std::optional<SourceText> text = StreamedText(by_lines, head, whole);
  if (!text) return std::nullopt;
  const RulesChoice rules_choice = data.SrcReading.rules;
  const SourceRules rules = rules_choice == RulesChoice::kAuto ? AutomaticRules(text->encoding)
                            : rules_choice == RulesChoice::kSheet ? SourceRules::kSheet
                                                                  : SourceRules::kMirn;
  char separator = Separator(data.ConvMode);
  if (rules == SourceRules::kMirn) {
    if (data.SrcReading.join_quoted_lines != ReadingAnswer::kNo) return std::nullopt;
  } else if (data.ConvMode == kCommaMode) {
    const std::optional<char> found = SheetCommaSeparatorAtStart(head, whole, *text);
    if (!found) return std::nullopt;
    separator = *found;
  } else {
    separator = '\t';
  }
  head = std::string();
  // Only a regular file or none is written here.
  if (!RegularFileOrNone(files, file_name)) return std::nullopt;

  WriteReport report;
  {
    BusyPointer busy(desktop);
    DestFile file(files, file_name);
    Destination& out = file.out();
    // A destination that cannot be begun is told as the usual way tells it.
    if (!out.error().ok()) return std::nullopt;
    FileConvertOptions options;
    options.text = *text;
    options.rules = rules;
    options.progress = progress;
    FileError file_error;
    const FileConvertReport converted = ConvertInto(file, file_error, [&] {
      const ColumnPlan plan = PlanForKind(items_plan, data.DstKind);
      if (plan.layout) file.Append(plan.layout->Head());
      return ConvertSourceFile(files, source.file(), status.size, separator, plan, file,
                               options);
    });
    if (!converted.ok() && out.direct()) {
      // Became a pipe since it was looked at: what reached it stays, and the
      // source's failure is told as reading it whole tells it. A source to be
      // read whole instead cannot be read again into it: it was not as it
      // stood when it was looked at.
      out.Abandon();
      data.SrcOpenFailed = true;
      report.error_count = 1;
      report.file_error = converted.read_instead == ReadInstead::kNothing
                              ? converted.read_error
                              : OwnFileError(FileErrorCode::kSourceChanged);
      report.file_error.file = data.SrcFileName;
      report.last_error = kCannotReadMessage + data.SrcFileName;
      desktop.ShowMessage(report.last_error, MessageIcon::kNone, MessageButtons::kOk);
      return report;
    }
    if (!converted.ok()) {
      // The file is not as it stood (or not UTF-8 after all): reading it
      // whole tells what failed, or how it is read.
      out.Abandon();
      return std::nullopt;
    }
    SourceReading& reading = data.SrcReading;
    reading.found = text->encoding;
    reading.card_charsets.clear();
    reading.rules_used = rules;
    if (rules == SourceRules::kSheet) reading.sheet_separator = separator;
    reading.bare_utf8_answer = ReadingAnswer::kAsk;
    reading.join_answer = ReadingAnswer::kAsk;
    reading.has_heading = false;
    reading.heading_line.clear();
    reading.first_record = converted.first_record;
    reading.joined_records = converted.joined_records;
    reading.unmapped_count = converted.unmapped_count;
    reading.unmapped = converted.unmapped;
    reading.left_out.clear();
    reading.left_out_count = 0;
    // What CP932 could not hold is told as reading the file whole tells it,
    // before the destination is replaced; キャンセル keeps the old one.
    if (CancelledAtUnmapped(reading, desktop)) {
      out.Abandon();
      data.SrcOpenFailed = true;
      report.stopped = true;
      return report;
    }
    report = Conclude(file, converted.converted, std::move(file_error), file_name);
    if (converted.converted.records_done > 0) {
      SplitLastRecord(report, [&](FieldList& fields) {
        SplitRecord(data, converted.last_record, fields);
      });
    }
  }
  if (read) read();
  ShowReport(report, desktop);
  return report;
}

}  // namespace

std::optional<WriteReport> WriteDestFileFromSource(SharedData& data, const ColumnPlan& plan,
                                                   const std::string& file_name,
                                                   Desktop& desktop,
                                                   const SourceProgress& progress,
                                                   FileStore& files,
                                                   const std::function<void()>& read) {
  return WriteFromSource(data, plan, {}, file_name, desktop, progress, files, read);
}

std::optional<WriteReport> WriteDestFileFromSource(SharedData& data,
                                                   const PlanOfStart& plan_of_start,
                                                   const std::string& file_name,
                                                   Desktop& desktop,
                                                   const SourceProgress& progress,
                                                   FileStore& files,
                                                   const std::function<void()>& read) {
  return WriteFromSource(data, {}, plan_of_start, file_name, desktop, progress, files, read);
}

}  // namespace mirn
