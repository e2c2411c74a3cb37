// Workbooks and contact cards from random bytes: whatever the archive, the
// XML or the cards hold, reading ends with records or a refusal, never a
// crash, and records always have the one width the table has (contact cards
// a column per heading), as the splitter of either mode counts them. A
// workbook or card file converted while it is read (from a file, the
// columns given, or its items planned from record 1 and the headings once
// its first records came) writes what it gives read whole, planned and
// converted, or leaves the work to that reading.
#include <optional>
#include <string>
#include <string_view>

#include "core/commands/batch_plan.h"
#include "core/convert/shared_data.h"
#include "core/fields/split_line.h"
#include "core/commands/read_source_file.h"
#include "core/commands/table_source.h"
#include "core/commands/write_dest_file.h"
#include "core/sheets/vcard.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"

namespace {

// The bytes written from the file `bytes` read whole, or converted as it is
// read (nothing when that is left to the whole reading), with the messages.
// The batch command's items of every field of record 1, named from the
// headings.
std::optional<mirn::ColumnPlan> RecordOnePlan(mirn::SharedData& data) {
  const mirn::BatchPlan plan = mirn::PlanBatchItems(data, mirn::BatchItemsAsked{});
  return mirn::PlanFromItems(plan.items, plan.recipes);
}

std::optional<std::string> Written(std::string_view bytes, bool comma_mode, bool from_start,
                                   bool as_read) {
  mirn::testing::MemoryFileStore files;
  files.files["/f/in"] = std::string(bytes);
  mirn::SharedData data;
  data.ConvMode = comma_mode ? mirn::kCommaMode : mirn::kTabMode;
  data.SrcFileName = "/f/in";
  mirn::testing::RecordingDesktop desktop;
  const mirn::ColumnPlan columns = mirn::PlanFromColumns({1, 3, 2});
  std::optional<mirn::WriteReport> report;
  if (as_read) {
    report = from_start ? mirn::WriteDestFileFromSource(data, RecordOnePlan, "/f/out", desktop,
                                                        {}, files)
                        : mirn::WriteDestFileFromSource(data, columns, "/f/out", desktop, {},
                                                        files);
    if (!report) {
      FUZZ_CHECK(desktop.messages.empty());
      FUZZ_CHECK(files.files.size() == 1);
      return std::nullopt;
    }
  } else {
    if (!mirn::ReadSourceFile(data, "/f/in", desktop, files)) return std::string("refused");
    report = mirn::WriteDestFile(data, from_start ? *RecordOnePlan(data) : columns, "/f/out",
                                 desktop, {}, files);
  }
  std::string all = files.files["/f/out"] + "\n" + std::to_string(report->error_count) + " " +
                    std::to_string(data.SrcReading.left_out_count) + "\n";
  for (const std::string& message : desktop.MessageTexts()) all += message + "\n";
  for (const mirn::LeftOutNote& note : data.SrcReading.left_out) {
    all += std::to_string(static_cast<int>(note.kind));
    for (const std::string& value : note.values) all += " " + value;
    all += "\n";
  }
  for (const std::string& field : report->last_record.ToVector()) all += field + "\t";
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool comma_mode = (data[0] & 1) == 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  mirn::SourceKind kind = mirn::SourceKindOf(bytes);
  // Text is read as cards, so that the card reader sees every kind of line.
  if (kind == mirn::SourceKind::kText) kind = mirn::SourceKind::kVcard;
  mirn::SharedData shared;
  shared.ConvMode = comma_mode ? mirn::kCommaMode : mirn::kTabMode;
  shared.SrcReading.report_unmapped = false;
  mirn::testing::RecordingDesktop desktop;
  mirn::WorkbookLimits limits;  // small, so that a bomb ends quickly
  limits.max_entry_bytes = 1 << 20;
  limits.ratio_floor_bytes = 1 << 16;
  std::string message;
  const mirn::TableOutcome outcome =
      mirn::TakeTableSource(shared, bytes, kind, desktop, &message, limits);
  FUZZ_CHECK(outcome != mirn::TableOutcome::kCancelled);
  if (outcome == mirn::TableOutcome::kRefused) {
    FUZZ_CHECK(!message.empty());
    FUZZ_CHECK(shared.SrcLineCount() == 0);
    return 0;
  }
  const char separator = comma_mode ? ',' : '\t';
  mirn::FieldList fields;
  std::size_t width = 0;
  if (shared.SrcReading.has_heading) {
    mirn::SplitLine(shared.SrcReading.heading_line, separator, fields);
    width = fields.count();
  }
  if (kind == mirn::SourceKind::kVcard) FUZZ_CHECK(width == mirn::kCardHeadings.size());
  for (std::size_t r = 1; r <= shared.SrcLineCount(); ++r) {
    mirn::SplitLine(shared.SrcLines[r], separator, fields);
    if (width == 0) width = fields.count();
    FUZZ_CHECK(fields.count() == width || (width == 1 && fields.count() == 2));
  }
  // Converted as it is read, a workbook or card file writes what it writes
  // read whole (a small one, so that a bomb's inflating ends soon).
  if (mirn::SourceKindOf(bytes) != mirn::SourceKind::kText && bytes.size() < 4096) {
    const bool from_start = (data[0] & 2) != 0;
    if (const std::optional<std::string> as_read = Written(bytes, comma_mode, from_start, true)) {
      FUZZ_CHECK(*as_read == Written(bytes, comma_mode, from_start, false));
    }
  }
  return 0;
}
