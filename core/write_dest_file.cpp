#include "core/write_dest_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/convert_records.h"
#include "core/file_errors.h"
#include "core/split_record.h"

namespace mirn {
namespace {

// The destination file as a descriptor that remembers its errors.
class DestFile : public ByteSink {
 public:
  DestFile(const std::string& file_name, WriteReport& report)
      : file_name_(file_name), report_(report) {
    if (file_name.empty()) {
      Fail("ファイル名が指定されていません。");
      return;
    }
    fd_ = ::open(file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) Fail(errno);
  }

  // Writes `bytes`; a failure is counted and the bytes dropped.
  void Append(std::string_view bytes) override {
    if (fd_ < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        Fail(n < 0 ? errno : EIO);
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }

  void Close() {
    if (fd_ >= 0 && ::close(fd_) != 0) Fail(errno);
    fd_ = -1;
  }

 private:
  void Fail(int errnum) { Fail(DescribeFileError(errnum)); }
  void Fail(const std::string& description) {
    ++report_.error_count;
    last_error_ = description + "\n" + file_name_;
  }

 public:
  const std::string& last_error() const { return last_error_; }

 private:

  std::string file_name_;
  WriteReport& report_;
  int fd_ = -1;
  std::string last_error_;
};

std::string MissingColumnMessage(const MissingColumn& missing) {
  return std::to_string(missing.record) + " 行目に " + std::to_string(missing.column) +
         " 列目がありません。空の値を書き込みました。";
}

}  // namespace

WriteReport WriteDestFile(SharedData& data, const TextList& items, const std::string& file_name,
                          Desktop& desktop) {
  return WriteDestFile(data, PlanFromItems(items), file_name, desktop);
}

WriteReport WriteDestFile(SharedData& data, const ColumnPlan& plan, const std::string& file_name,
                          Desktop& desktop) {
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
      return true;
    };
    const ConvertReport converted = ConvertRecords(
        data.SrcLines, data.ConvMode == kCommaMode ? ',' : '\t', plan, file, options);
    file.Close();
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
  if (!report.ok()) {
    desktop.ShowMessage(report.last_error, MessageIcon::kExclamation, MessageButtons::kOk);
  }
  return report;
}

}  // namespace mirn
