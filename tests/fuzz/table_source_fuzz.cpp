// Workbooks and contact cards from random bytes: whatever the archive, the
// XML or the cards hold, reading ends with records or a refusal, never a
// crash, and records always have the one width the table has (contact cards
// a column per heading), as the splitter of either mode counts them.
#include <string>
#include <string_view>

#include "core/convert/shared_data.h"
#include "core/fields/split_line.h"
#include "core/steps/table_source.h"
#include "core/sheets/vcard.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/recording_desktop.h"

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
  return 0;
}
