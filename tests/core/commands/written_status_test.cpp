/*
 * Checks the status text of a written conversion in one table that pairs a WriteReport and a
 * record count with the exact Japanese line, where a failed write replaces the count altogether.
 */
#include "core/commands/written_status.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace mirn {
namespace {

TEST(WrittenStatusText, SaysWhatWasWritten) {
  struct Case {
    const char* name;
    WriteReport report;
    std::size_t records;
    std::string expected;
  };
  WriteReport clean;
  WriteReport short_records;
  short_records.error_count = 1500;
  // Differs from error_count so that the table shows which of the two the text names: 1,234
  // records, not 1,500.
  short_records.short_records = 1234;
  WriteReport failed;
  failed.error_count = 1;
  failed.file_error = FileErrorOf(ENOSPC);
  const Case cases[] = {
      {"clean", clean, 12345, "12,345 件のレコードを書き込みました: /d/meibo.mrs"},
      {"no records", clean, 0, "0 件のレコードを書き込みました: /d/meibo.mrs"},
      {"records short of a column", short_records, 5000,
       "5,000 件のレコードを書き込みました（列が不足した 1,234 件は空の値）: /d/meibo.mrs"},
      {"a file that could not be written", failed, 5000,
       "書き込めませんでした（変換先は元のままです）: /d/meibo.mrs"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrittenStatusText(c.report, c.records, "/d/meibo.mrs"), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace mirn
