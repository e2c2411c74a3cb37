// The content of an .ods (content.xml), read straight from the fuzzer's
// bytes. The first byte chooses the mode, the sheet read, the size of the
// pieces the XML is parsed in, and one of two ways:
// - the bytes as they are (any XML): the reading ends with records or a
//   refusal, never a crash, and the records stay within their bound;
// - tables built from the bytes, beside a model of the sheet: repeated rows
//   and cells that hold something stand in every place they repeat to
//   within the sheet's bounds (rows to 1,048,576, columns to XFD), empty
//   ones are never written out, a row repeated past the bounds (or holding
//   something past XFD) is noted once, and the other tables, the notes of a
//   cell and what a table inside a cell holds are no part of the records.
//   Nothing is refused that the records' bound holds.
// Either way the first sheet's rows read in runs on threads of their own
// (their size chosen by the first byte too) set what the reading in line on
// one thread sets: every byte, note, mark and refusal.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/sheets/sheet_places.h"
#include "core/sheets/workbook_readers.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/sheet_model.h"

namespace {

using mirn::fuzz::InputReader;

constexpr std::size_t kPieceSizes[] = {1, 3, 64, 65536};
constexpr std::uint64_t kMostRepeatedCells = std::uint64_t{1} << 26;
constexpr std::uint64_t kFar = std::uint64_t{1} << 62;

mirn::WorkbookLimits FuzzLimits() {
  mirn::WorkbookLimits limits;  // small, so that a bomb ends quickly
  limits.max_entry_bytes = 64 << 10;
  limits.ratio_floor_bytes = 16 << 10;
  return limits;
}

// A count of repeats as written, and as the spreadsheet counts it.
std::uint64_t DrawRepeats(InputReader& input, const char* attribute, std::string& xml) {
  static const char* const kCounts[] = {"2",       "3",       "5",        "0",
                                        "-4",      "abc",     "16383",    "16384",
                                        "16385",   "1048575", "1048576",  "1048577",
                                        "1099511627776", "99999999999999999999"};
  static const std::uint64_t kCounted[] = {2,       3,       5,       1,     1,
                                           1,       16383,   16384,   16385, 1048575,
                                           1048576, 1048577, 1099511627776,
                                           std::uint64_t{9223372036854775807}};
  const std::uint8_t choice = input.Byte();
  if (choice % 3 != 0) return 1;
  const std::size_t k = (choice / 3) % std::size(kCounts);
  xml += std::string(" ") + attribute + "=\"" + kCounts[k] + "\"";
  return kCounted[k];
}

struct Row {
  std::vector<std::pair<std::uint64_t, std::string>> cells;  // within XFD
  bool beyond_column = false;
  std::uint64_t column = 0;
  std::uint64_t repeats = 1;
};

// The model keeps at most the records the reader may keep (the largest
// entry's size): past that the reader must refuse.
constexpr std::uint64_t kModelBytes = 64 << 10;

struct Model {
  mirn::fuzz::ExpectedTable table;
  bool must_refuse = false;  // past a bound of the reader's; no cells kept then
  std::uint64_t expanded = 0;
  std::uint64_t least = 0;  // bytes of the records at least
  std::size_t notes = 0;
  std::uint64_t row = 0;
};

void EndRow(const Row& row, Model& model) {
  const bool holds = !row.cells.empty() || row.beyond_column;
  const std::uint64_t within =
      model.row >= mirn::kSheetRows ? 0 : std::min(row.repeats, mirn::kSheetRows - model.row);
  if (holds) {
    if (row.beyond_column && within > 0) ++model.notes;
    if (within < row.repeats) ++model.notes;
  }
  // A row that holds something only past the sheet's columns is as empty
  // as one that holds nothing: it makes no records of its own.
  if (!row.cells.empty()) {
    model.expanded += within * row.cells.size();
    if (model.expanded > kMostRepeatedCells) model.must_refuse = true;
    std::uint64_t least = 1;  // the row's line break, and each cell's text
    for (const auto& cell : row.cells) least += mirn::Cp932FromUtf8(cell.second).value_or("").size();
    if (model.must_refuse || model.least + within * least > kModelBytes) {
      model.must_refuse = true;
    } else {
      model.least += within * least;
      for (std::uint64_t k = 0; k < within; ++k) {
        for (const auto& [column, shown] : row.cells) model.table.Set(model.row + k, column, shown);
      }
    }
  }
  model.row = std::min(model.row + row.repeats, kFar);
}

// One cell: its repeats, and what it shows (nothing for an empty one).
void AddCell(InputReader& input, std::string& xml, Row* row, Model& model) {
  const std::uint8_t kind = input.Byte() % 7;
  const char* element = kind == 6 ? "table:covered-table-cell" : "table:table-cell";
  xml += std::string("<") + element;
  const std::uint64_t repeats = DrawRepeats(input, "table:number-columns-repeated", xml);
  std::string shown;
  if (kind == 0) {
    xml += "/>";
  } else if (kind == 1) {
    const unsigned number = 1 + input.Byte() * 256u + input.Byte();
    shown = std::to_string(number);
    xml += " office:value-type=\"float\" office:value=\"" + shown + "\"><text:p>" + shown +
           "</text:p></" + element + ">";
  } else {
    xml += " office:value-type=\"string\">";
    // Paragraphs joined by a space; a note and a table inside add nothing.
    const std::size_t paragraphs = 1 + input.Byte() % 2;
    for (std::size_t p = 0; p < paragraphs; ++p) {
      const mirn::fuzz::DrawnText text = mirn::fuzz::DrawText(input);
      if (p > 0) shown += ' ';
      shown += text.text;
      xml += "<text:p>" + text.xml;
      const std::uint8_t spaces = input.Byte();
      if (spaces % 4 == 0) {
        // A few, or more than any records may hold.
        static const std::uint64_t kSpaces[] = {1, 3, kModelBytes * 2, 1099511627776};
        const std::uint64_t count = kSpaces[(spaces / 4) % std::size(kSpaces)];
        xml += "<text:s text:c=\"" + std::to_string(count) + "\"/>";
        if (count > kModelBytes) {
          if (row != nullptr) model.must_refuse = true;
        } else {
          shown.append(static_cast<std::size_t>(count), ' ');
        }
      }
      xml += "</text:p>";
    }
    if (kind == 3) xml += "<office:annotation><text:p>注記</text:p></office:annotation>";
    if (kind == 4) {
      xml += "<table:table table:name=\"inner\"><table:table-row><table:table-cell "
             "office:value-type=\"string\"><text:p>inner</text:p></table:table-cell>"
             "</table:table-row></table:table>";
    }
    xml += std::string("</") + element + ">";
  }
  if (row == nullptr) return;
  if (!shown.empty()) {
    for (std::uint64_t k = 0; k < repeats && row->column + k < mirn::kSheetColumns; ++k) {
      row->cells.emplace_back(row->column + k, shown);
    }
    if (row->column + repeats > mirn::kSheetColumns) row->beyond_column = true;
  }
  row->column = std::min(row->column + repeats, kFar);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const std::uint8_t flags = input.Byte();
  const bool comma_mode = (flags & 1) == 0;
  const bool built = (flags & 2) != 0;
  const std::size_t wanted = (flags >> 2) & 1;
  const std::size_t piece = kPieceSizes[(flags >> 3) % std::size(kPieceSizes)];
  const mirn::WorkbookLimits limits = FuzzLimits();

  std::string content;
  Model model;
  std::size_t tables = 0;
  if (!built) {
    content = input.Rest();
  } else {
    content =
        "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\">"
        "<office:body><office:spreadsheet>";
    bool row_open = false;
    Row row;
    const auto end_row = [&] {
      if (!row_open) return;
      content += "</table:table-row>";
      if (tables - 1 == wanted) EndRow(row, model);
      row_open = false;
    };
    const auto start_row = [&](bool repeated) {
      end_row();
      content += "<table:table-row";
      row = Row();
      if (repeated) row.repeats = DrawRepeats(input, "table:number-rows-repeated", content);
      content += ">";
      row_open = true;
    };
    while (!input.empty()) {
      const std::uint8_t op = input.Byte() % 8;
      if (op == 0 || tables == 0) {
        end_row();
        if (tables > 0) content += "</table:table>";
        content += "<table:table table:name=\"T" + std::to_string(tables) + "\">";
        ++tables;
        // A table's columns are declared, never cells.
        content += "<table:table-column table:number-columns-repeated=\"16384\"/>";
      } else if (op <= 2) {
        start_row(true);
      } else {
        if (!row_open) start_row(false);
        AddCell(input, content, tables - 1 == wanted ? &row : nullptr, model);
      }
    }
    end_row();
    if (tables > 0) content += "</table:table>";
    content += "</office:spreadsheet></office:body></office:document-content>";
  }

  const std::size_t run = kPieceSizes[(flags >> 5) % std::size(kPieceSizes)];
  mirn::TableBuilder table(comma_mode);
  const mirn::WorkbookError error =
      mirn::ReadOdsContentXml(content, wanted, piece, table, limits, run);
  mirn::TableBuilder in_line(comma_mode);
  FUZZ_CHECK(mirn::ReadOdsContentXml(content, wanted, piece, in_line, limits, 0) == error);
  const std::uint64_t most = mirn::MostRecordBytes(limits, content.size());
  FUZZ_CHECK(error == mirn::WorkbookError::kNone || error == mirn::WorkbookError::kDamaged ||
             error == mirn::WorkbookError::kTooLarge || error == mirn::WorkbookError::kNoSheet);
  if (built) {
    FUZZ_CHECK(error != mirn::WorkbookError::kDamaged);
    FUZZ_CHECK((error == mirn::WorkbookError::kNoSheet) == (tables <= wanted));
    if (model.must_refuse) FUZZ_CHECK(error == mirn::WorkbookError::kTooLarge);
    if (error == mirn::WorkbookError::kTooLarge) {
      FUZZ_CHECK(model.must_refuse || model.table.most_bytes() > most);
    }
  }
  if (error != mirn::WorkbookError::kNone) return 0;
  FUZZ_CHECK(table.FinishedBytes() <= most);
  const mirn::TableText text = std::move(table).Finish();
  const mirn::TableText text_in_line = std::move(in_line).Finish();
  mirn::fuzz::CheckSameTable(text, text_in_line);
  FUZZ_CHECK(text.bytes.size() <= most);
  if (!built) return 0;
  mirn::fuzz::CheckNotes(text, "T" + std::to_string(wanted));
  FUZZ_CHECK(model.table.least_bytes() <= most);
  model.table.Check(text, comma_mode);
  FUZZ_CHECK(text.left_out_count == model.notes);
  return 0;
}
