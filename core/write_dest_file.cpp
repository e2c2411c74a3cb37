#include "core/write_dest_file.h"

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

#include "core/convert_records.h"
#include "core/file_errors.h"
#include "core/replace_file.h"
#include "core/split_record.h"

namespace mirn {
namespace {

// The destination file: a new file beside the old one, which replaces it
// only when every byte was written (core/replace_file.h), so a failed or
// stopped write leaves the old file as it was.
class DestFile : public ByteSink {
 public:
  DestFile(const std::string& file_name, WriteReport& report)
      : file_name_(file_name), report_(report) {
    if (file_name.empty()) {
      Fail("ファイル名が指定されていません。");
      return;
    }
    out_.emplace(SystemFileStore(), file_name);
    if (out_->error() != 0) Fail(out_->error());
  }

  // Writes `bytes`; the first failure is counted, later bytes are dropped.
  void Append(std::string_view bytes) override {
    if (!out_ || out_->error() != 0) return;
    if (const int error = out_->Append(bytes); error != 0) Fail(error);
  }

  void Close(bool stopped) {
    if (!out_ || out_->error() != 0) return;
    if (stopped) {
      out_->Abandon();
    } else if (const int error = out_->Commit(); error != 0) {
      Fail(error);
    }
  }

  const std::string& last_error() const { return last_error_; }

 private:
  void Fail(int errnum) { Fail(DescribeFileError(errnum)); }
  void Fail(const std::string& description) {
    ++report_.error_count;
    last_error_ = description + "\n" + file_name_;
  }

  std::string file_name_;
  WriteReport& report_;
  std::optional<ReplaceFile> out_;
  std::string last_error_;
};

std::string MissingColumnMessage(const MissingColumn& missing) {
  return std::to_string(missing.record) + " 行目に " + std::to_string(missing.column) +
         " 列目がありません。空の値を書き込みました。";
}

}  // namespace

WriteReport WriteDestFile(SharedData& data, const TextList& items, const std::string& file_name,
                          Desktop& desktop, const WriteProgress& progress) {
  return WriteDestFile(data, PlanFromItems(items), file_name, desktop, progress);
}

WriteReport WriteDestFile(SharedData& data, const ColumnPlan& plan, const std::string& file_name,
                          Desktop& desktop, const WriteProgress& progress) {
  WriteReport report;
  {
    DestFile file(file_name, report);
    BusyPointer busy(desktop);
    // A write fails after the records it was writing: note the last record
    // of the block during which the last file error occurred. An error on
    // opening comes before every record, one on closing after all of them.
    std::size_t file_errors_seen = report.error_count;
    std::size_t file_error_after = 0;
    ConvertOptions options;
    options.progress = [&](std::size_t records_done) {
      if (report.error_count != file_errors_seen) {
        file_errors_seen = report.error_count;
        file_error_after = records_done;
      }
      return !progress || progress(records_done, data.SrcLineCount());
    };
    const ConvertReport converted = ConvertRecords(
        data.SrcLines, data.ConvMode == kCommaMode ? ',' : '\t', plan, file, options);
    report.stopped = converted.stopped;
    file.Close(report.stopped);
    if (report.error_count != file_errors_seen) file_error_after = data.SrcLineCount() + 1;
    if (data.SrcLineCount() > 0) SplitRecord(data, data.SrcLines[data.SrcLineCount()]);

    // The error reported is the one that occurred last.
    const MissingColumn& last = converted.last_missing;
    const bool file_failed = report.error_count > 0;
    report.error_count += converted.missing_values;
    if (last.record != 0 && (!file_failed || file_error_after < last.record)) {
      report.last_error = MissingColumnMessage(last);
    } else {
      report.last_error = file.last_error();
    }
  }
  // A write the user stopped wrote nothing, so it has nothing to report.
  if (!report.ok() && !report.stopped) {
    desktop.ShowMessage(report.last_error, MessageIcon::kExclamation, MessageButtons::kOk);
  }
  return report;
}

}  // namespace mirn
