#include "core/read_source_file.h"

#include <cerrno>
#include <new>
#include <optional>
#include <stdexcept>

#include "core/read_whole_file.h"
#include "core/source_answers.h"
#include "core/source_reading.h"
#include "core/table_source.h"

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

}  // namespace

bool ReadSourceFile(SharedData& data, const std::string& file_name, Desktop& desktop,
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

bool ReadSourceFileAsAsked(SharedData& data, const std::string& file_name, Desktop& desktop,
                           FileStore& files) {
  FileHandle handle = -1;
  int error = files.OpenForReading(file_name, false, &handle);
  const bool opened = error == 0;
  if (opened) {
    BusyPointer busy(desktop);
    ScanWhileReading scanning;
    ReadFileResult file = ReadOpenedFile(files, handle, file_name, &scanning);
    error = file.error;
    if (error == 0) {
      // A Unicode source becomes CP932 here, once; a CP932 source stays in
      // the one buffer it was read into and the line index is built over it.
      // キャンセル on the report of what CP932 cannot hold keeps the records
      // read before, as a failed open does, and ends the command.
      try {
        const std::string_view read(file.bytes.data(), file.bytes.size());
        if (const SourceKind kind = SourceKindOf(read); kind != SourceKind::kText) {
          std::string refusal;
          const TableOutcome outcome = TakeTableSource(data, read, kind, desktop, &refusal);
          if (outcome == TableOutcome::kRead) return true;
          data.SrcOpenFailed = true;
          if (outcome == TableOutcome::kRefused) {
            desktop.ShowMessage(refusal + "\n" + file_name, MessageIcon::kExclamation,
                                MessageButtons::kOk);
          }
          return false;
        }
        LineScan* scanned = file.in_parts && scanning.scan ? &*scanning.scan : nullptr;
        if (TakeSourceBytes(data, std::move(file.bytes), desktop, scanned)) return true;
        data.SrcOpenFailed = true;
        return false;
      } catch (const std::bad_alloc&) {
        error = ENOMEM;
      } catch (const std::length_error&) {
        error = ENOMEM;
      }
    }
  }
  data.SrcOpenFailed = true;
  data.SrcOpenError = error;
  std::string message;
  if (error == ENOMEM) {
    message = kOutOfMemoryMessage + std::string("\n") + file_name;
  } else if (opened) {
    message = kCannotReadMessage + file_name;
  } else {
    message = kCannotOpenMessage + file_name;
  }
  desktop.ShowMessage(message, MessageIcon::kNone, MessageButtons::kOk);
  return false;
}

}  // namespace mirn
