// Writing a destination straight from the source file, set beside reading
// the file whole first and writing from the records held: the tests of
// WriteDestFileFromSource ask the two for the same bytes, messages and report.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/read_source_file.h"
#include "core/commands/write_dest_file.h"
#include "tests/support/byte_difference.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"

namespace mirn::testing {

// What a write gave: the destination's bytes, the report, what was shown,
// and what the reading found.
struct Written {
  std::string bytes;
  WriteReport report;
  std::vector<std::string> messages;
  std::vector<std::string> last_fields;
  SourceReading reading;
  std::string record_one;          // the first record as the whole reading holds it
  std::size_t records_held = 0;    // data.SrcLineCount() after the write
};

// `source` read whole under `reading`, then written from its records into `dest`.
inline Written ReadWholeAndWrite(const std::string& source, const std::string& dest,
                                 char separator, const ColumnPlan& plan,
                                 const SourceReading& reading = {}) {
  SharedData data;
  data.ConvMode = separator == ',' ? kCommaMode : kTabMode;
  data.SrcReading = reading;
  RecordingDesktop desktop;
  EXPECT_TRUE(ReadSourceFile(data, source, desktop));
  Written whole;
  if (data.SrcLineCount() > 0) whole.record_one = std::string(data.SrcLines[1]);
  whole.report = WriteDestFile(data, plan, dest, desktop);
  whole.bytes = ReadBytes(dest);
  whole.messages = desktop.MessageTexts();
  whole.last_fields = whole.report.last_record.ToVector();
  EXPECT_EQ(data.SrcFieldCount(), 0u) << "the writer leaves the fields of no record";
  whole.reading = data.SrcReading;
  whole.records_held = data.SrcLineCount();
  return whole;
}

// `source` written straight into `dest`; nothing when the writing was left
// to reading the file whole.
inline std::optional<Written> WriteFromSource(const std::string& source, const std::string& dest,
                                              char separator, const ColumnPlan& plan,
                                              const SourceReading& reading = {}) {
  SharedData data;
  data.ConvMode = separator == ',' ? kCommaMode : kTabMode;
  data.SrcFileName = source;
  data.SrcReading = reading;
  RecordingDesktop desktop;
  const std::optional<WriteReport> report = WriteDestFileFromSource(data, plan, dest, desktop);
  if (!report) return std::nullopt;
  Written straight;
  straight.report = *report;
  straight.bytes = ReadBytes(dest);
  straight.messages = desktop.MessageTexts();
  straight.last_fields = report->last_record.ToVector();
  EXPECT_EQ(data.SrcFieldCount(), 0u) << "the writer leaves the fields of no record";
  straight.reading = data.SrcReading;
  straight.records_held = data.SrcLineCount();
  return straight;
}

// A store whose "/d/pipe", a pipe, is missing at the first look and there at
// the opening: a destination that became a pipe between the two.
struct PipeAfterTheFirstLook : MemoryFileStore {
  int Status(const std::string& name, FileStatus* status) override {
    if (name == "/d/pipe" && first_look) {
      first_look = false;
      return ENOENT;
    }
    return MemoryFileStore::Status(name, status);
  }
  bool first_look = true;
};

// The same bytes, messages and report as the whole reading's.
inline void ExpectWrittenAsWhole(const Written& straight, const Written& whole) {
  EXPECT_SAME_BYTES(straight.bytes, whole.bytes);
  EXPECT_EQ(straight.messages, whole.messages);
  EXPECT_EQ(straight.report.error_count, whole.report.error_count);
  EXPECT_EQ(straight.report.short_records, whole.report.short_records);
  EXPECT_EQ(straight.report.first_missing.record, whole.report.first_missing.record);
  EXPECT_EQ(straight.report.first_missing.column, whole.report.first_missing.column);
  EXPECT_EQ(straight.last_fields, whole.last_fields);
  EXPECT_EQ(straight.records_held, 0u) << "the records are not held";
}

}  // namespace mirn::testing
