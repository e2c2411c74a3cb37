// The writer against its rules: random records and a random assignment give
// exactly one CR LF line per record, every value in double quotes and joined
// by commas, each value the field its item names (empty for an item without
// source, for column 0, for the column just past the last field and for the
// column "[--]" gives on a wide record), and one error counted for each value
// whose column a record lacks.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/fields/split_line.h"
#include "core/commands/write_dest_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/recording_desktop.h"

namespace {

const char* ScratchFile() { return mirn::fuzz::ScratchFile("mirn-fuzz-dest"); }

constexpr int kNoSource = -1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mirn::fuzz::InputReader input(data, size);
  const mirn::ConvMode mode = (input.Byte() & 1) ? mirn::kTabMode : mirn::kCommaMode;
  const std::size_t k = input.Byte() % 25;
  std::vector<int> columns;
  mirn::VectorTextList items;
  for (std::size_t j = 0; j < k; ++j) {
    const int c = input.Byte() % 101;  // 0..99 a column, 100 no source
    if (c == 100) {
      columns.push_back(kNoSource);
      items.Append(std::string(mirn::kNewItemText));
    } else {
      columns.push_back(c);
      items.Append(mirn::DestItemText("item", static_cast<std::size_t>(c), "shown"));
    }
  }
  items.Append(std::string(mirn::kEndMarker));

  mirn::SharedData shared;
  shared.ConvMode = mode;
  shared.SrcLines = mirn::SourceLines::FromBytes(input.Rest());
  mirn::testing::RecordingDesktop desktop;
  const mirn::WriteReport report = mirn::WriteDestFile(shared, items, ScratchFile(), desktop);

  std::ifstream in(ScratchFile(), std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::string expected;
  std::size_t errors = 0;
  mirn::FieldList fields;
  for (std::size_t r = 1; r <= shared.SrcLineCount(); ++r) {
    mirn::SplitLine(shared.SrcLines[r], mirn::Separator(mode), fields);
    for (std::size_t j = 0; j < k; ++j) {
      expected += j ? ",\"" : "\"";
      const int c = columns[j];
      if (c == kNoSource) {
        // an empty value
      } else if (static_cast<std::size_t>(c) > fields.count() + 1) {
        ++errors;
      } else {
        expected.append(fields[static_cast<std::size_t>(c)]);
      }
      expected += '"';
    }
    expected += "\r\n";
  }
  FUZZ_CHECK(written == expected);
  FUZZ_CHECK(report.error_count == errors);
  FUZZ_CHECK(desktop.messages.size() == (errors > 0 ? 1u : 0u));

  // Independently of the splitter: one CR LF per record and no other line
  // break, and with items every line opens and closes with a quote.
  std::size_t line_ends = 0, line_start = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\n') FUZZ_CHECK(i > 0 && written[i - 1] == '\r');
    if (written[i] == '\r') {
      FUZZ_CHECK(i + 1 < written.size() && written[i + 1] == '\n');
      if (k > 0) {
        FUZZ_CHECK(i - line_start >= 2 * k + (k - 1));
        FUZZ_CHECK(written[line_start] == '"' && written[i - 1] == '"');
      } else {
        FUZZ_CHECK(i == line_start);
      }
      ++line_ends;
      line_start = i + 2;
    }
  }
  FUZZ_CHECK(line_ends == shared.SrcLineCount());
  FUZZ_CHECK(line_start == written.size());
  return 0;
}
