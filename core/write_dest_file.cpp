#include "core/write_dest_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "core/file_errors.h"
#include "core/item_texts.h"
#include "core/split_record.h"

namespace mirn {
namespace {

constexpr std::size_t kFlushSize = std::size_t{1} << 20;

// The destination file as a descriptor that remembers its errors.
class DestFile {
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

  // Writes and empties `buffer`; a failure is counted and the bytes dropped.
  void Write(std::string& buffer) {
    if (fd_ >= 0) {
      std::size_t done = 0;
      while (done < buffer.size()) {
        const ssize_t n = ::write(fd_, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          Fail(n < 0 ? errno : EIO);
          break;
        }
        done += static_cast<std::size_t>(n);
      }
    }
    buffer.clear();
  }

  void Close() {
    if (fd_ >= 0 && ::close(fd_) != 0) Fail(errno);
    fd_ = -1;
  }

 private:
  void Fail(int errnum) { Fail(DescribeFileError(errnum)); }
  void Fail(const std::string& description) {
    ++report_.error_count;
    report_.last_error = description + "\n" + file_name_;
  }

  std::string file_name_;
  WriteReport& report_;
  int fd_ = -1;
};

}  // namespace

WriteReport WriteDestFile(SharedData& data, const TextList& items, const std::string& file_name,
                          Desktop& desktop) {
  WriteReport report;
  {
    DestFile file(file_name, report);
    BusyPointer busy(desktop);

    // The column of each destination item, read once; 0 is an empty value.
    const std::size_t k = items.Count() > 0 ? items.Count() - 1 : 0;
    std::vector<std::size_t> columns(k);
    for (std::size_t j = 0; j < k; ++j) {
      const std::string text = items.Text(j);
      if (ItemMarker(text) == kNoSourceMarker) continue;
      const int c = ItemSourceColumn(text, 0);
      columns[j] = c > 0 ? static_cast<std::size_t>(c) : 0;
    }

    std::string buffer;
    buffer.reserve(kFlushSize + 4096);
    for (std::size_t r = 1; r <= data.SrcLineCount(); ++r) {
      SplitRecord(data, data.SrcLines[r]);
      const FieldList& fields = data.SrcFields;
      for (std::size_t j = 0; j < k; ++j) {
        if (j > 0) buffer.push_back(',');
        buffer.push_back('"');
        const std::size_t c = columns[j];
        if (c > fields.count() + 1) {
          ++report.error_count;
          report.last_error = std::to_string(r) + " 行目に " + std::to_string(c) +
                              " 列目がありません。空の値を書き込みました。";
        } else if (c != kPastListedColumn) {
          buffer.append(fields[c]);
        }
        buffer.push_back('"');
      }
      buffer.append("\r\n");
      if (buffer.size() >= kFlushSize) file.Write(buffer);
    }
    file.Write(buffer);
    file.Close();
  }
  if (!report.ok()) {
    desktop.ShowMessage(report.last_error, MessageIcon::kExclamation, MessageButtons::kOk);
  }
  return report;
}

}  // namespace mirn
