/*
 * Converts the source records into the destination file and sums up the outcome in one
 * WriteReport. The overload with item texts only makes a column plan of them; the other opens the
 * file, converts, commits and then splits the last record into the shared data again. A file error
 * outranks missing columns, and at most one message is shown.
 */
#include "core/write_dest_file.h"

#include <cerrno>
#include <new>
#include <stdexcept>

#include "core/file_errors.h"
#include "core/replace_file.h"
#include "core/split_record.h"

namespace mirn {
namespace {

// The converted blocks go to the new destination file; the first failure
// stops every later write (a file with a block missing is no file).
class DestFile : public ByteSink {
 public:
  DestFile(FileStore& files, const std::string& file_name) : out_(files, file_name) {}

  // Nothing is reported back to the converter here; WriteDestFile takes the outcome from Commit().
  void Append(std::string_view bytes) override { out_.Append(bytes); }

  ReplaceFile& out() { return out_; }

 private:
  ReplaceFile out_;
};

// One message for a failed file: what is left, why, and which file.
std::string FileFailedMessage(const ReplaceFile& out, int error, const std::string& file_name) {
  std::string headline;
  // The direct case comes first because its message speaks of an incomplete destination, while the
  // other two say that the old file is unchanged or that no new one was made.
  if (out.direct()) {
    headline = "変換先に最後まで書き込めませんでした。";
  } else if (out.replaces_existing()) {
    headline = "変換先ファイルは置き換えませんでした（元のままです）。";
  } else {
    headline = "変換先ファイルは作成しませんでした。";
  }
  return headline + "\n" + DescribeFileError(error) + "\n" + file_name;
}

}  // namespace

std::string MissingColumnsMessage(std::size_t short_records, const MissingColumn& first) {
  return std::to_string(short_records) + " 件のレコードで列が不足しています（最初は " +
         std::to_string(first.record) + " 行目の " + std::to_string(first.column) +
         " 列目）。空の値を書き込みました。";
}

WriteReport WriteDestFile(SharedData& data, const TextList& items, const std::string& file_name,
                          Desktop& desktop, FileStore& files) {
  return WriteDestFile(data, PlanFromItems(items), file_name, desktop, files);
}

WriteReport WriteDestFile(SharedData& data, const ColumnPlan& plan, const std::string& file_name,
                          Desktop& desktop, FileStore& files) {
  WriteReport report;
  if (file_name.empty()) {
    report.error_count = 1;
    report.file_error = ENOENT;
    report.last_error = "ファイル名が指定されていません。\n";
    desktop.ShowMessage(report.last_error, MessageIcon::kExclamation, MessageButtons::kOk);
    return report;
  }
  {
    BusyPointer busy(desktop);
    DestFile file(files, file_name);
    ReplaceFile& out = file.out();
    ConvertReport converted;
    // When opening failed, conversion is skipped and converted keeps its empty counts.
    if (out.error() == 0) {
      try {
        converted = ConvertRecords(data.SrcLines, data.ConvMode == kCommaMode ? ',' : '\t', plan,
                                   file);
      } catch (const std::bad_alloc&) {
        // Setting file_error along with Abandon() makes the test below skip Commit(), so a partly
        // converted file is not committed.
        out.Abandon();
        report.file_error = ENOMEM;
      } catch (const std::length_error&) {
        out.Abandon();
        report.file_error = ENOMEM;
      }
    }
    if (report.file_error == 0) report.file_error = out.Commit();
    // The last record is at index SrcLineCount(), so a count of 0 leaves nothing to split. This
    // runs after a failed write too.
    if (data.SrcLineCount() > 0) SplitRecord(data, data.SrcLines[data.SrcLineCount()]);

    // A file that was not written is the one error: the values it would have
    // held do not matter.
    if (report.file_error != 0) {
      report.error_count = 1;
      report.last_error = FileFailedMessage(out, report.file_error, file_name);
    } else if (converted.short_records > 0) {
      // error_count takes the missing values but the message counts records: two records lacking
      // three values each give 6 errors and a message starting with 2.
      report.error_count = converted.missing_values;
      report.short_records = converted.short_records;
      report.first_missing = converted.first_missing;
      report.last_error = MissingColumnsMessage(converted.short_records, converted.first_missing);
    }
  }
  // The block above has ended, so the busy pointer and the file object are gone before the message
  // waits for the user.
  if (!report.ok()) {
    desktop.ShowMessage(report.last_error, MessageIcon::kExclamation, MessageButtons::kOk);
  }
  return report;
}

}  // namespace mirn
