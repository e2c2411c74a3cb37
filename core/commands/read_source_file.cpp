#include "core/commands/read_source_file.h"

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/platform/file_error.h"
#include "core/platform/mapped_file.h"
#include "core/read/read_whole_file.h"
#include "core/read/conversion_source.h"
#include "core/commands/source_answers.h"
#include "core/read/source_reading.h"
#include "core/commands/take_source_bytes.h"
#include "core/platform/stream_names.h"
#include "core/commands/table_source.h"

namespace mirn {
namespace {

// The lines of a source read in parts are found by the threads that read
// them, piece by piece, while the bytes are still in their cache.
class ScanWhileReading : public PieceObserver {
 public:
  void ReadingInParts(std::size_t parts) override { scan.emplace(parts); }
  void PieceRead(std::size_t part, const char* data, std::size_t begin,
                 std::size_t end) override {
    scan->Scan(part, data, begin, end);
  }
  std::optional<LineScan> scan;
};

// From this size on a source is mapped rather than read.
constexpr std::uint64_t kMappedBytes = std::uint64_t{16} << 20;

bool Refuse(ConversionSource& data, FileError error, bool opened, Desktop& desktop) {
  const std::string& file_name = error.file;
  std::string message;
  if (error.Is(ENOMEM)) {
    message = kOutOfMemoryMessage + std::string("\n") + file_name;
  } else if (opened) {
    message = kCannotReadMessage + file_name;
  } else {
    // Why, on a line of its own, as the batch command says it.
    message = kCannotOpenMessage + file_name;
    const std::string reason = error.JapaneseForOpening();
    if (!reason.empty()) message += "\n" + reason;
  }
  data.SrcOpenFailed = true;
  data.SrcOpenError = std::move(error);
  desktop.ShowMessage(message, MessageIcon::kNone, MessageButtons::kOk);
  return false;
}

// A workbook or contact cards: their cells become the records. Nothing
// when `bytes` are a text source.
std::optional<bool> TakeTable(ConversionSource& data, std::string_view bytes,
                              const std::string& file_name, Desktop& desktop) {
  const SourceKind kind = SourceKindOf(bytes);
  if (kind == SourceKind::kText) return std::nullopt;
  std::string refusal;
  const TableOutcome outcome = TakeTableSource(data, bytes, kind, desktop, &refusal);
  if (outcome == TableOutcome::kRead) return true;
  data.SrcOpenFailed = true;
  if (outcome == TableOutcome::kRefused) {
    desktop.ShowMessage(refusal + "\n" + file_name, MessageIcon::kExclamation,
                        MessageButtons::kOk);
  }
  return false;
}

// Whether a file's records were taken, or why the file is refused (told
// once the hourglass is gone).
struct Taken {
  bool read = false;
  FileError refused;
};

// The records of a mapped file. One that shrank while it was read is not
// read to its end: the records and what was found stay as they were.
Taken TakeMappedFile(ConversionSource& data, std::unique_ptr<MappedFile> mapping,
                     const std::string& file_name, Desktop& desktop) {
  std::shared_ptr<const MappedFile> file = std::move(mapping);
  if (const std::optional<bool> table =
          TakeTable(data, std::string_view(file->data(), file->size()), file_name, desktop)) {
    return {*table, {}};
  }
  SourceLines lines_before = std::move(data.SrcLines);
  const SourceReading reading_before = data.SrcReading;
  bool taken = false;
  try {
    taken = TakeSourceBytes(data, SourceBytes(file), desktop);
  } catch (...) {
    data.SrcLines = std::move(lines_before);
    data.SrcReading = reading_before;
    throw;
  }
  if (!file->changed()) {
    if (!taken) data.SrcOpenFailed = true;
    return {taken, {}};
  }
  data.SrcLines = std::move(lines_before);
  data.SrcReading = reading_before;
  return {false, OwnFileError(FileErrorCode::kSourceChanged, file_name)};
}

// The records of the opened file `handle`. Memory that runs out for its
// bytes or its records is thrown.
Taken ReadOpened(ConversionSource& data, FileHandle handle, const std::string& file_name,
                 Desktop& desktop, FileStore& files) {
  // A large regular file is left where it is, mapped into memory: no copy
  // of it is made, and no memory zero-filled for one.
  FileStatus status;
  std::unique_ptr<MappedFile> mapping;
  if (!IsStreamName(file_name) && files.Status(file_name, &status) == 0 &&
      status.kind == FileKind::kRegular && status.size >= kMappedBytes &&
      files.MapForReading(handle, &mapping) == 0) {
    files.Close(handle);
    return TakeMappedFile(data, std::move(mapping), file_name, desktop);
  }
  ScanWhileReading scanning;
  ReadFileResult file = ReadOpenedFile(files, handle, file_name, &scanning);
  if (!file.ok()) return {false, std::move(file.error)};
  // A source stays in the one buffer it was read into and the line index
  // is built over it; a Unicode source's records are made CP932 as they
  // are asked for.
  // キャンセル on the report of what CP932 cannot hold keeps the records
  // read before, as a failed open does, and ends the command.
  const std::string_view read(file.bytes.data(), file.bytes.size());
  if (const std::optional<bool> table = TakeTable(data, read, file_name, desktop)) {
    return {*table, {}};
  }
  LineScan* scanned = file.in_parts && scanning.scan ? &*scanning.scan : nullptr;
  if (TakeSourceBytes(data, std::move(file.bytes), desktop, scanned)) return {true, {}};
  data.SrcOpenFailed = true;
  return {};
}

}  // namespace

bool ReadSourceFile(ConversionSource& data, const std::string& file_name, Desktop& desktop,
                    FileStore& files) {
  if (data.SrcAnswers == nullptr) return ReadSourceFileAsAsked(data, file_name, desktop, files);
  // The answers given about this file before are given again; what the
  // reading was asked stays as it was for the next source.
  const SourceReading asked = data.SrcReading;
  const SourceAnswers remembered = data.SrcAnswers->Recall(file_name);
  ApplyAnswers(remembered, data.SrcReading);
  const bool read = ReadSourceFileAsAsked(data, file_name, desktop, files);
  if (read) data.SrcAnswers->Keep(file_name, AnswersAfter(remembered, asked, data.SrcReading));
  data.SrcReading.bare_utf8 = asked.bare_utf8;
  data.SrcReading.join_quoted_lines = asked.join_quoted_lines;
  data.SrcReading.rules = asked.rules;
  return read;
}

bool ReadSourceFileAsAsked(ConversionSource& data, const std::string& file_name, Desktop& desktop,
                           FileStore& files) {
  FileHandle handle = -1;
  // A FIFO or a device would make the read wait, or never end: only a
  // regular file is a source, or a stream named as one.
  if (const int error = OpenToRead(files, file_name, true, &handle); error != 0) {
    return Refuse(data, FileErrorOf(error, file_name), false, desktop);
  }
  Taken taken;
  {
    BusyPointer busy(desktop);
    try {
      taken = ReadOpened(data, handle, file_name, desktop, files);
    } catch (const std::bad_alloc&) {
      taken.refused = OutOfMemoryError(file_name);
    } catch (const std::length_error&) {
      taken.refused = OutOfMemoryError(file_name);
    }
  }
  if (!taken.refused.ok()) return Refuse(data, std::move(taken.refused), true, desktop);
  return taken.read;
}

}  // namespace mirn
