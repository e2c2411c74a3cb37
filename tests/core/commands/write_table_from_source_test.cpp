// A workbook or a file of cards converted while it is read gives what
// reading it whole and converting its records gives, or leaves the work to
// that reading.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/assignment/heading_names.h"
#include "core/commands/batch_plan.h"
#include "core/commands/read_source_file.h"
#include "core/commands/write_dest_file.h"
#include "tests/support/column_plan.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/workbook_files.h"
#include "tests/support/write_from_source.h"

namespace mirn {
namespace {

using testing::EntriesIn;
using testing::FaultyFileStore;
using testing::IsHarmlessToFail;
using testing::Plan;
using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;
using testing::Written;

std::string DataFile(const std::string& name) {
  return ReadBytes(std::string(MIRN_TEST_DATA_DIR) + "/" + name);
}

std::string Cell(const std::string& place, const std::string& text) {
  return "<c r=\"" + place + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// `rows` rows of `width` cells, a few of them holding what CP932 lacks or
// a comma; `wider_at` (from 1) has two cells more.
std::string XlsxRows(std::size_t rows, std::size_t width, std::size_t wider_at = 0) {
  std::string xml;
  for (std::size_t r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    xml += "<row r=\"" + n + "\">";
    const std::size_t cells = r == wider_at ? width + 2 : width;
    for (std::size_t c = 0; c < cells; ++c) {
      const std::string place = std::string(1, static_cast<char>('A' + c)) + n;
      std::string text = c == 0 ? "名前" + n : "値" + std::to_string(c) + "-" + n;
      if (r % 997 == 0 && c == 1) text += "𠮷";
      if (r % 501 == 0 && c == 2) text += ", \"引用\"";
      if (r % 7 == 0 && c == 1) continue;  // an empty cell between others
      xml += Cell(place, text);
    }
    xml += "</row>";
  }
  return xml;
}

std::string OdsRows(std::size_t rows) {
  std::string xml;
  for (std::size_t r = 1; r <= rows; ++r) {
    xml += "<table:table-row>";
    for (std::size_t c = 0; c < 3; ++c) {
      xml += "<table:table-cell office:value-type=\"string\"><text:p>行" + std::to_string(r) +
             "列" + std::to_string(c) + "</text:p></table:table-cell>";
    }
    xml += "</table:table-row>";
  }
  return xml;
}

TEST(WriteTableFromSource, TheBytesNotesAndReportOfTheTableReadWhole) {
  ScratchDir dir;
  using testing::OdsBytes;
  using testing::XlsxBytes;
  std::string cards;
  const std::string card_file = DataFile("contacts_v30.vcf");
  for (int i = 0; i < 400; ++i) cards += card_file;
  // A card without its END, and a line outside the cards, far into the file.
  cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:途中\r\nstray line\r\n" + card_file;
  for (int i = 0; i < 100; ++i) cards += card_file;
  SourceReading heading;
  heading.heading = true;
  SourceReading second_sheet;
  second_sheet.sheet = "2";
  // A cell set again far on, and one placed before the one set before it in
  // a sheet that is read in one piece.
  const std::string twice = XlsxRows(30, 3) + "<row r=\"31\">" + Cell("B31", "b") +
                            Cell("A31", "a") + Cell("B31", "again") + "</row>";
  struct Case {
    const char* what;
    std::string bytes;
    char separator;
    ColumnPlan plan;
    SourceReading reading = {};
  };
  const std::vector<Case> cases = {
      {"an .xlsx of many pieces", XlsxBytes({{"S", XlsxRows(30000, 4)}}), ',', Plan({3, 1, 0, 2})},
      {"its headings apart, TAB", XlsxBytes({{"S", XlsxRows(30000, 4)}}), '\t', Plan({4, 2}),
       heading},
      {"a row wider far on, the plan within the first width",
       XlsxBytes({{"S", XlsxRows(30000, 3, 25000)}}), ',', Plan({1, 3})},
      {"a row wider far on, the plan past the first width",
       XlsxBytes({{"S", XlsxRows(30000, 3, 25000)}}), ',', Plan({1, 5})},
      {"the plan past every row", XlsxBytes({{"S", XlsxRows(30000, 3)}}), ',', Plan({1, 7, 9})},
      {"one column, comma mode", XlsxBytes({{"S", XlsxRows(30000, 1)}}), ',', Plan({1, 2})},
      {"one column, TAB mode", XlsxBytes({{"S", XlsxRows(30000, 1)}}), '\t', Plan({1, 2})},
      {"cells out of order in one piece", XlsxBytes({{"S", twice}}), ',', Plan({1, 2})},
      {"the second sheet named", XlsxBytes({{"A", XlsxRows(10, 2)}, {"B", XlsxRows(30000, 3)}}),
       ',', Plan({2, 3}), second_sheet},
      {"an .ods", OdsBytes({{"表", OdsRows(20000)}, {"二", OdsRows(2)}}), ',', Plan({3, 1})},
      {"an .xls", DataFile("sheetjs_meibo.xls"), ',', Plan({1, 2, 3})},
      {"an empty sheet", XlsxBytes({{"S", ""}}), ',', Plan({1})},
      {"cards, some damaged", cards, ',', Plan({1, 2, 5, 12, 16})},
      {"cards, TAB", cards, '\t', Plan({5, 21})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = dir.Write("in", c.bytes);
    const Written whole = testing::ReadWholeAndWrite(source, dir.File("whole.csv"), c.separator,
                                                     c.plan, c.reading);
    const std::optional<Written> straight = testing::WriteFromSource(
        source, dir.Write("dest.csv", "old"), c.separator, c.plan, c.reading);
    ASSERT_TRUE(straight.has_value());
    testing::ExpectWrittenAsWhole(*straight, whole);
    const SourceReading& found = straight->reading;
    EXPECT_EQ(found.kind, whole.reading.kind);
    EXPECT_EQ(found.found, whole.reading.found);
    EXPECT_EQ(found.card_charsets, whole.reading.card_charsets);
    EXPECT_EQ(found.sheet_name, whole.reading.sheet_name);
    EXPECT_EQ(found.sheet_names, whole.reading.sheet_names);
    EXPECT_EQ(found.has_heading, whole.reading.has_heading);
    EXPECT_EQ(found.heading_line, whole.reading.heading_line);
    EXPECT_EQ(found.first_record, whole.record_one);
    EXPECT_EQ(found.unmapped_count, whole.reading.unmapped_count);
    EXPECT_EQ(found.unmapped, whole.reading.unmapped);
    EXPECT_EQ(found.left_out, whole.reading.left_out);
    EXPECT_EQ(found.left_out_count, whole.reading.left_out_count);
    EXPECT_EQ(found.rules_used, whole.reading.rules_used);
  }
}

// A plan made from record 1 and the headings (the batch command's items of
// every field, or columns named by their headings) once the first records
// came gives what reading the table whole, planning and converting gives;
// where the table grows wider after them the plan is left to that reading.
TEST(WriteTableFromSource, APlanOfTheStartGivesWhatThePlanOfTheWholeReadingGives) {
  ScratchDir dir;
  using testing::XlsxBytes;
  std::string cards;
  const std::string card_file = DataFile("contacts_v30.vcf");
  for (int i = 0; i < 500; ++i) cards += card_file;
  SourceReading heading;
  heading.heading = true;
  // The plan of every field of record 1, named from the headings.
  const PlanOfStart record_one = [](SharedData& start) -> std::optional<ColumnPlan> {
    const BatchPlan plan = PlanBatchItems(start, BatchItemsAsked{});
    return PlanFromItems(plan.items, plan.recipes);
  };
  // Columns named by their headings: the third heading and the first.
  const PlanOfStart named = [](SharedData& start) -> std::optional<ColumnPlan> {
    const std::vector<std::string> headings = Headings(start);
    if (headings.size() < 3) return std::nullopt;
    ColumnList list;
    for (const std::string& name : {headings[2], headings[0]}) {
      list.columns.emplace_back(ColumnOfNumberOrHeading(name, headings));
    }
    return NamedColumnPlan(list, {});
  };
  struct Case {
    const char* what;
    std::string bytes;
    char separator;
    const PlanOfStart& plan;
    SourceReading reading = {};
    bool streamed = true;
  };
  const std::vector<Case> cases = {
      {"record 1's fields, an .xlsx", XlsxBytes({{"S", XlsxRows(30000, 4)}}), ',', record_one},
      {"record 1's fields named by the headings, TAB",
       XlsxBytes({{"S", XlsxRows(30000, 4)}}), '\t', record_one, heading},
      {"columns named by the headings", XlsxBytes({{"S", XlsxRows(30000, 4)}}), ',', named,
       heading},
      {"record 1's fields, cards", cards, ',', record_one},
      {"columns named by the cards' headings", cards, '\t', named},
      {"a row wider far on", XlsxBytes({{"S", XlsxRows(30000, 3, 25000)}}), ',', record_one, {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = dir.Write("in", c.bytes);
    Written whole;
    std::string whole_heading;
    {
      SharedData data;
      data.ConvMode = c.separator == ',' ? kCommaMode : kTabMode;
      data.SrcReading = c.reading;
      RecordingDesktop desktop;
      ASSERT_TRUE(ReadSourceFile(data, source, desktop));
      whole.record_one = std::string(data.SrcLines[1]);
      whole_heading = data.SrcReading.heading_line;
      const std::optional<ColumnPlan> plan = c.plan(data);
      ASSERT_TRUE(plan.has_value());
      whole.report = WriteDestFile(data, *plan, dir.File("whole.csv"), desktop);
      whole.bytes = ReadBytes(dir.File("whole.csv"));
      whole.messages = desktop.MessageTexts();
      whole.last_fields = whole.report.last_record.ToVector();
    }
    const std::string dest = dir.Write("dest.csv", "old");
    SharedData data;
    data.ConvMode = c.separator == ',' ? kCommaMode : kTabMode;
    data.SrcFileName = source;
    data.SrcReading = c.reading;
    RecordingDesktop desktop;
    std::string seen_record, seen_heading;
    const std::optional<WriteReport> report = WriteDestFileFromSource(
        data,
        [&](SharedData& start) {
          EXPECT_EQ(start.SrcLineCount(), 1u);
          seen_record = std::string(start.SrcLines[1]);
          seen_heading = start.SrcReading.heading_line;
          return c.plan(start);
        },
        dest, desktop);
    EXPECT_EQ(data.SrcLineCount(), 0u) << "the records are not held";
    if (!c.streamed) {
      EXPECT_FALSE(report.has_value());
      EXPECT_TRUE(desktop.messages.empty());
      EXPECT_EQ(ReadBytes(dest), "old");
      continue;
    }
    EXPECT_EQ(seen_record, whole.record_one);
    EXPECT_EQ(seen_heading, whole_heading);
    ASSERT_TRUE(report.has_value());
    EXPECT_SAME_BYTES(ReadBytes(dest), whole.bytes);
    EXPECT_EQ(desktop.MessageTexts(), whole.messages);
    EXPECT_EQ(report->short_records, whole.report.short_records);
    EXPECT_EQ(report->last_record.ToVector(), whole.last_fields);
    EXPECT_EQ(data.SrcReading.first_record, whole.record_one);
    EXPECT_EQ(data.SrcReading.heading_line, whole_heading);
  }
  // A plan that cannot be made leaves the work to the whole reading.
  const std::string source = dir.Write("in", cards);
  const std::string dest = dir.Write("dest.csv", "old");
  SharedData data;
  data.SrcFileName = source;
  RecordingDesktop desktop;
  EXPECT_FALSE(WriteDestFileFromSource(
                   data, [](SharedData&) { return std::optional<ColumnPlan>(); }, dest, desktop)
                   .has_value());
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(ReadBytes(dest), "old");
  EXPECT_EQ(EntriesIn(dir.path()), 3u) << "the source, the old file and the whole reading's";
}

// What must be read whole first, or is refused, is left to that reading:
// nothing written, nothing shown.
TEST(WriteTableFromSource, WhatCannotBeConvertedAsItIsReadIsLeftAlone) {
  ScratchDir dir;
  using testing::XlsxBytes;
  // A cell for the first row, after rows enough to have been converted.
  const std::string late = XlsxRows(30000, 3) + "<row r=\"1\">" + Cell("D1", "late") + "</row>";
  SourceReading ask;
  ask.ask_sheet = true;
  SourceReading unknown_sheet;
  unknown_sheet.sheet = "none";
  struct Case {
    const char* what;
    std::string bytes;
    SourceReading reading = {};
  };
  const std::vector<Case> cases = {
      {"a cell for a row already converted", XlsxBytes({{"S", late}})},
      {"a damaged workbook", XlsxBytes({{"S", XlsxRows(10, 2)}}).substr(0, 200)},
      {"a sheet to be chosen", XlsxBytes({{"A", "a"}, {"B", "b"}}), ask},
      {"a sheet not there", XlsxBytes({{"A", XlsxRows(10, 2)}}), unknown_sheet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = dir.Write("in", c.bytes);
    const std::string dest = dir.Write("dest.csv", "old");
    const std::size_t entries = EntriesIn(dir.path());
    SharedData data;
    data.SrcFileName = source;
    data.SrcReading = c.reading;
    RecordingDesktop desktop;
    EXPECT_FALSE(WriteDestFileFromSource(data, Plan({1, 2}), dest, desktop).has_value());
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(ReadBytes(dest), "old");
    EXPECT_EQ(EntriesIn(dir.path()), entries);
  }
}

// Every file call fails in turn: the old destination stays byte for byte
// with nothing left beside it; a failed read leaves the work to reading the
// source whole, a failed write is the one message.
TEST(WriteTableFromSource, EveryFailedStepLeavesTheOldDestination) {
  std::string cards;
  const std::string card_file = DataFile("contacts_v30.vcf");
  while (cards.size() < (3u << 20)) cards += card_file;
  const std::vector<std::pair<const char*, std::string>> sources = {
      {"an .xlsx", testing::XlsxBytes({{"S", XlsxRows(20000, 3)}})}, {"cards", cards}};
  for (const auto& [what, source_bytes] : sources) {
    SCOPED_TRACE(what);
    ScratchDir dir;
    const std::string source = dir.Write("in", source_bytes);
    const std::string dest = dir.Write("dest.csv", "\"old\"\r\n");
    const std::string old_bytes = ReadBytes(dest);
    auto run = [&](FileStore& files, RecordingDesktop& desktop) {
      SharedData data;
      data.SrcFileName = source;
      return WriteDestFileFromSource(data, Plan({2, 1, 3}), dest, desktop, {}, files);
    };
    RecordingDesktop counting_desktop;
    FaultyFileStore counting(SystemFileStore());
    ASSERT_TRUE(run(counting, counting_desktop).has_value());
    std::size_t reads = 0;
    for (const std::string& call : counting.calls) reads += call.rfind("ReadAt", 0) == 0;
    ASSERT_GE(reads, 3u);
    for (std::size_t fail_at = 1; fail_at <= counting.calls.size(); ++fail_at) {
      const std::string& call = counting.calls[fail_at - 1];
      if (IsHarmlessToFail(call, source)) continue;
      SCOPED_TRACE("failing " + call);
      dir.Write("dest.csv", old_bytes);
      RecordingDesktop desktop;
      FaultyFileStore failing(SystemFileStore());
      failing.fail_at = fail_at;
      const std::optional<WriteReport> report = run(failing, desktop);
      EXPECT_TRUE(ReadBytes(dest) == old_bytes);
      EXPECT_EQ(EntriesIn(dir.path()), 2u) << "no new file left";
      if (!report) {
        EXPECT_TRUE(desktop.messages.empty());
        continue;
      }
      EXPECT_EQ(report->file_error.errnum, ENOSPC);
      // (After the report of what CP932 cannot hold, which the sheet has.)
      ASSERT_FALSE(desktop.messages.empty());
      EXPECT_EQ(desktop.MessageTexts().back(),
                "変換先ファイルは置き換えませんでした（元のままです）。\n"
                "ディスクの空き容量が足りません。\n" + dest);
      EXPECT_EQ(desktop.messages.size(), counting_desktop.messages.size() + 1);
    }
  }
}

// A destination that turns into a pipe between the look at it and its
// opening takes nothing: what reached it could not be taken back if the
// reading were left to the whole one, which then writes it once.
TEST(WriteTableFromSource, ADestinationThatBecameAPipeIsLeftToTheWholeReading) {
  testing::PipeAfterTheFirstLook files;
  // A cell for the first row after rows enough to have been converted: the
  // reading must be left to the whole one.
  files.files["/d/in.xlsx"] = testing::XlsxBytes(
      {{"S", XlsxRows(30000, 3) + "<row r=\"1\">" + Cell("D1", "late") + "</row>"}});
  files.others["/d/pipe"] = "";
  SharedData data;
  data.SrcFileName = "/d/in.xlsx";
  RecordingDesktop desktop;
  EXPECT_FALSE(WriteDestFileFromSource(data, Plan({1}), "/d/pipe", desktop, {}, files));
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(files.others["/d/pipe"], "");
}

// The progress sees the records counted to the end; a stop keeps the old
// file.
TEST(WriteTableFromSource, ProgressReachesTheEndAndAStopLeavesTheOldFile) {
  ScratchDir dir;
  const std::string source = dir.Write("in", testing::XlsxBytes({{"S", XlsxRows(30000, 3)}}));
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "to the end");
    const std::string dest = dir.Write("out.mrs", "the old file\r\n");
    SharedData data;
    data.SrcFileName = source;
    RecordingDesktop desktop;
    std::size_t calls = 0;
    std::size_t last = 0;
    const std::optional<WriteReport> report = WriteDestFileFromSource(
        data, Plan({2, 1}), dest, desktop,
        [&](std::size_t done, std::uint64_t bytes, std::uint64_t total) {
          ++calls;
          EXPECT_GE(done, last);
          last = done;
          EXPECT_LE(bytes, total);
          return !stop;
        });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->stopped, stop);
    if (stop) {
      EXPECT_EQ(calls, 1u);
      EXPECT_EQ(ReadBytes(dest), "the old file\r\n");
    } else {
      EXPECT_GT(calls, 2u);
      EXPECT_EQ(last, 30000u);
    }
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
  }
}

}  // namespace
}  // namespace mirn
