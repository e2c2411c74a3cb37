// The destination kinds beside the design's layout against their rules:
// random records and items named from the standard names (or not) give, as
// UTF-8 CSV, a byte-order mark, the heading of the names and one row per
// record that an RFC 4180 reading gives back value for value in UTF-8; as
// vCard, one card per record in lines of at most 75 octets ended by CR LF
// (UTF-8 throughout for 3.0), which Mirn's card reader counts again.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/assign/item_names.h"
#include "core/items/item_texts.h"
#include "core/sheets/vcard.h"
#include "core/steps/write_dest_file.h"
#include "core/text/cp932.h"
#include "core/text/fixed_texts.h"
#include "core/text/utf8_runs.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/recording_desktop.h"

namespace {

const char* ScratchFile() { return mirn::fuzz::ScratchFile("mirn-fuzz-kinds"); }

// The rows of a CSV whose every value is quoted (RFC 4180), or nothing when
// it is not such a CSV.
std::optional<std::vector<std::vector<std::string>>> QuotedRows(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t i = 0;
  while (i < text.size()) {
    std::vector<std::string> row;
    if (text.substr(i, 2) != "\r\n") {
      while (true) {
        if (i >= text.size() || text[i] != '"') return std::nullopt;
        std::string value;
        for (++i;; ++i) {
          if (i >= text.size()) return std::nullopt;
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              value += '"';
              ++i;
              continue;
            }
            ++i;
            break;
          }
          value += text[i];
        }
        row.push_back(std::move(value));
        if (i < text.size() && text[i] == ',') {
          ++i;
          continue;
        }
        break;
      }
    }
    if (text.substr(i, 2) != "\r\n") return std::nullopt;
    i += 2;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mirn::fuzz::InputReader input(data, size);
  const std::uint8_t kind_byte = input.Byte() % 3;
  const mirn::DestKind kind = kind_byte == 0   ? mirn::DestKind::kVcard30
                              : kind_byte == 1 ? mirn::DestKind::kVcard21
                                               : mirn::DestKind::kCsvUtf8;
  const std::size_t k = input.Byte() % 22;
  std::vector<std::size_t> columns;
  std::vector<std::string> names;
  mirn::VectorTextList items;
  for (std::size_t j = 0; j < k; ++j) {
    const std::size_t name = input.Byte() % 23;  // a standard name, or one of two others
    names.push_back(name < mirn::kItemNameRows ? std::string(mirn::kDefaultItemNames[name])
                    : name == 21               ? std::string("memo")
                                               : std::string("\x83\x5C\x95\x5C"));  // ソ表
    columns.push_back(input.Byte() % 6 + 1);
    items.Append(mirn::DestItemText(names.back(), columns.back(), "shown"));
  }
  items.Append(std::string(mirn::kEndMarker));

  mirn::SharedData shared;
  shared.DstKind = kind;
  shared.SrcLines = mirn::SourceLines::FromBytes(input.Rest());
  mirn::testing::RecordingDesktop desktop;
  const mirn::WriteReport report = mirn::WriteDestFile(shared, items, ScratchFile(), desktop);
  FUZZ_CHECK(report.file_error.ok());
  std::ifstream in(ScratchFile(), std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t records = shared.SrcLineCount();

  if (kind == mirn::DestKind::kCsvUtf8) {
    FUZZ_CHECK(written.rfind("\xEF\xBB\xBF", 0) == 0);
    const auto rows = QuotedRows(std::string_view(written).substr(3));
    FUZZ_CHECK(rows.has_value());
    FUZZ_CHECK(rows->size() == records + 1);
    std::vector<std::string> heading;
    for (const std::string& name : names) heading.push_back(mirn::Utf8FromCp932(name));
    FUZZ_CHECK(k == 0 ? (*rows)[0].empty() : (*rows)[0] == heading);
    mirn::FieldList fields;
    for (std::size_t r = 1; r <= records; ++r) {
      mirn::SplitLine(shared.SrcLines[r], ',', fields);
      std::vector<std::string> expected;
      for (const std::size_t c : columns) {
        expected.push_back(c > fields.count() + 1 ? std::string()
                                                  : mirn::Utf8FromCp932(fields[c]));
      }
      FUZZ_CHECK(k == 0 ? (*rows)[r].empty() : (*rows)[r] == expected);
    }
    return 0;
  }

  // Cards: lines of at most 75 octets, CR LF only as their ends.
  std::size_t cards = 0, line_start = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\n') FUZZ_CHECK(i > 0 && written[i - 1] == '\r');
    if (written[i] != '\r') continue;
    FUZZ_CHECK(i + 1 < written.size() && written[i + 1] == '\n');
    FUZZ_CHECK(i - line_start <= 75);
    if (std::string_view(written).substr(line_start, i - line_start) == "BEGIN:VCARD") ++cards;
    line_start = i + 2;
  }
  FUZZ_CHECK(line_start == written.size());
  FUZZ_CHECK(cards == records);
  if (kind == mirn::DestKind::kVcard30) FUZZ_CHECK(mirn::IsValidUtf8(written));
  mirn::TableBuilder table(true);
  FUZZ_CHECK(mirn::ReadVcards(written, table).cards == records);
  return 0;
}
