// The sheet XML of an .xlsx, read straight from the fuzzer's bytes, with its
// shared strings and styles. The first byte chooses the mode, the size of
// the pieces the XML is parsed in, and one of two ways:
// - the bytes as they are (any XML): the reading ends with records or a
//   refusal, never a crash, and the records stay within their bound;
// - a sheet built from the bytes, beside a model of where the spreadsheet
//   places each cell: a cell with a place on the sheet stands there in the
//   records (the last of two at one place), nothing else stands anywhere,
//   and each cell that holds something but has no place, names no shared
//   string or is set twice is noted (a row number that cannot be read once
//   for its row). Nothing is refused that the records' bound holds.
// Either way the sheet and the shared strings parsed in runs (their size
// chosen by the first byte too) give the events and the error of the parse
// in line, and the sheet's rows read in runs on threads of their own set
// what the reading in line on one thread sets: every byte, note and mark.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/sheets/sheet_places.h"
#include "core/sheets/workbook_readers.h"
#include "core/sheets/xml_stream.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/sheet_model.h"

namespace {

using mirn::fuzz::InputReader;

constexpr std::uint64_t kFar = (std::uint64_t{1} << 62) - 1;
constexpr std::size_t kPieceSizes[] = {1, 2, 3, 7, 64, 4096, 65536, 65536};

mirn::WorkbookLimits FuzzLimits() {
  mirn::WorkbookLimits limits;  // small, so that a bomb ends quickly
  limits.max_entry_bytes = 64 << 10;
  limits.ratio_floor_bytes = 16 << 10;
  return limits;
}

// A place named by a reference, as the model knows it.
struct Reference {
  std::string text;
  mirn::CellPlace place;
  std::uint64_t row = 0;
  std::uint64_t column = 0;
};

Reference DrawReference(InputReader& input, std::uint8_t kind) {
  static const Reference kEdges[] = {
      {"XFD1", mirn::CellPlace::kWithin, 0, 16383},
      {"XFE1", mirn::CellPlace::kBeyond, 0, 16384},
      {"A1048576", mirn::CellPlace::kWithin, 1048575, 0},
      {"A1048577", mirn::CellPlace::kBeyond, 1048576, 0},
      {"XFD1048576", mirn::CellPlace::kWithin, 1048575, 16383},
      // Past every count: a number far beyond, and so is what follows.
      {"ZZZZZZZZZZZZZZZZ1", mirn::CellPlace::kBeyond, 0, kFar},
      {"A99999999999999999999999", mirn::CellPlace::kBeyond, kFar, 0},
      {"A0", mirn::CellPlace::kUnreadable},
      {"A-1", mirn::CellPlace::kUnreadable},
      {"$B$2", mirn::CellPlace::kUnreadable},
      {"B2x", mirn::CellPlace::kUnreadable},
      {"C", mirn::CellPlace::kUnreadable},
      {"3", mirn::CellPlace::kUnreadable},
      {"", mirn::CellPlace::kUnreadable},
      {"1A", mirn::CellPlace::kUnreadable},
      {"A 1", mirn::CellPlace::kUnreadable},
  };
  if (kind >= 6) return kEdges[input.Byte() % std::size(kEdges)];
  Reference reference;
  reference.column = input.Byte() % 28;
  reference.row = input.Byte() % 12;
  reference.place = mirn::CellPlace::kWithin;
  reference.text = mirn::ColumnLetters(reference.column) + std::to_string(reference.row + 1);
  if (kind == 5) {
    for (char& c : reference.text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return reference;
}

struct Model {
  mirn::fuzz::ExpectedTable table;
  std::size_t notes = 0;
  std::uint64_t row = 0;
  bool row_readable = true;
  bool row_noted = false;
  std::uint64_t next_row = 0;
  std::uint64_t next_column = 0;
  bool row_open = false;
};

void StartRow(InputReader& input, std::string& xml, Model& model) {
  if (model.row_open) xml += "</row>";
  model.row_open = true;
  model.row_readable = true;
  model.row_noted = false;
  model.next_column = 0;
  const std::uint8_t kind = input.Byte() % 10;
  if (kind == 0) {
    xml += "<row>";
    model.row = model.next_row;
  } else if (kind <= 6) {
    static const std::uint64_t kEdges[] = {1048576, 1048577, 1099511627776};
    const std::uint64_t number = kind <= 4 ? 1 + input.Byte() % 12 : kEdges[input.Byte() % 3];
    xml += "<row r=\"" + std::to_string(number) + "\">";
    model.row = number - 1;
  } else {
    static const char* const kUnreadable[] = {"0", "-1", "abc", "", "1.5", " 2"};
    xml += "<row r=\"" + std::string(kUnreadable[input.Byte() % std::size(kUnreadable)]) + "\">";
    model.row_readable = false;
  }
  if (model.row_readable) model.next_row = model.row + 1;
}

void AddCell(InputReader& input, std::string& xml, Model& model, std::size_t shared_count) {
  if (!model.row_open) {
    xml += "<row>";
    model.row_open = true;
    model.row_readable = true;
    model.row_noted = false;
    model.row = model.next_row;
    model.next_row = model.row + 1;
    model.next_column = 0;
  }
  const std::uint8_t reference_kind = input.Byte() % 8;
  Reference reference;
  const bool referenced = reference_kind >= 2;
  if (referenced) {
    reference = DrawReference(input, reference_kind);
  } else {
    reference.row = model.row;
    reference.column = model.next_column;
    reference.place = !model.row_readable ? mirn::CellPlace::kUnreadable
                      : reference.row < mirn::kSheetRows && reference.column < mirn::kSheetColumns
                          ? mirn::CellPlace::kWithin
                          : mirn::CellPlace::kBeyond;
  }
  if (!referenced || reference.place != mirn::CellPlace::kUnreadable) {
    model.next_column = reference.column + 1;
  }
  const std::string r = referenced ? " r=\"" + reference.text + "\"" : "";
  std::string shown;
  bool missing = false;
  switch (input.Byte() % 6) {
    case 0: {
      const mirn::fuzz::DrawnText text = mirn::fuzz::DrawText(input);
      xml += "<c" + r + " t=\"inlineStr\"><is><t>" + text.xml + "</t></is></c>";
      shown = text.text;
      break;
    }
    case 1: {
      const unsigned number = 1 + input.Byte() * 256u + input.Byte();
      xml += "<c" + r + "><v>" + std::to_string(number) + "</v></c>";
      shown = std::to_string(number);
      break;
    }
    case 2: {
      const std::uint8_t index = input.Byte() % 12;
      static const char* const kUnreadable[] = {"-1", "", "1.5", "18446744073709551616"};
      std::string value;
      if (index < 8) {
        value = std::to_string(index);
        if (index < shared_count) shown = "s" + value;
        missing = index >= shared_count;
      } else {
        value = kUnreadable[index - 8];
        missing = true;
      }
      xml += "<c" + r + " t=\"s\"><v>" + value + "</v></c>";
      break;
    }
    case 3: {
      const mirn::fuzz::DrawnText text = mirn::fuzz::DrawText(input);
      xml += "<c" + r + " t=\"str\"><f>A1</f><v>" + text.xml + "</v></c>";
      shown = text.text;
      break;
    }
    case 4: xml += "<c" + r + "/>"; break;
    default:
      xml += "<c" + r + " t=\"b\"><v>1</v></c>";
      shown = "TRUE";
      break;
  }
  if (shown.empty() && !missing) return;
  if (reference.place != mirn::CellPlace::kWithin) {
    if (referenced || model.row_readable || !model.row_noted) ++model.notes;
    if (!referenced && !model.row_readable) model.row_noted = true;
  } else if (missing) {
    ++model.notes;
  } else {
    model.table.Set(reference.row, reference.column, shown);
  }
}

}  // namespace

// Every event of a parse written out, texts joined (pieces split them
// anywhere).
class EventLog : public mirn::XmlHandler {
 public:
  void Start(std::string_view name, const char** attributes) override {
    log += "<" + std::string(name);
    for (const char** a = attributes; *a != nullptr; a += 2) {
      log += " " + std::string(a[0]) + "=" + a[1];
    }
    log += ">";
  }
  void End(std::string_view name) override { log += "</" + std::string(name) + ">"; }
  void Text(std::string_view text) override { log.append(text); }
  std::string log;
};

void CheckRunsAgainstInLine(const std::string& xml, const char* element, std::size_t piece,
                            std::size_t run) {
  EventLog in_line, in_runs;
  const mirn::WorkbookError error = mirn::ParseXml(mirn::XmlText(xml, piece), in_line);
  FUZZ_CHECK(mirn::ParseXmlInRuns(mirn::XmlText(xml, piece), in_runs, element, run) == error);
  FUZZ_CHECK(in_runs.log == in_line.log);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const std::uint8_t flags = input.Byte();
  const bool comma_mode = (flags & 1) == 0;
  const bool built = (flags & 2) != 0;
  const std::size_t piece = kPieceSizes[(flags >> 2) % std::size(kPieceSizes)];
  const mirn::WorkbookLimits limits = FuzzLimits();

  std::string sheet, strings, styles;
  Model model;
  std::size_t shared_count = 0;
  if (!built) {
    sheet = input.Until('\0');
    strings = input.Until('\0');
    styles = input.Rest();
  } else {
    shared_count = input.Byte() % 6;
    strings = "<sst>";
    for (std::size_t i = 0; i < shared_count; ++i) {
      // Rich text runs and a phonetic reading give the same text.
      strings += i % 2 == 0 ? "<si><t>s" + std::to_string(i) + "</t></si>"
                            : "<si><r><t>s</t></r><r><t>" + std::to_string(i) +
                                  "</t></r><rPh><t>ヨミ</t></rPh></si>";
    }
    strings += "</sst>";
    sheet = "<worksheet><sheetData>";
    while (!input.empty()) {
      if (input.Byte() % 4 == 0) {
        StartRow(input, sheet, model);
      } else {
        AddCell(input, sheet, model, shared_count);
      }
    }
    if (model.row_open) sheet += "</row>";
    sheet += "</sheetData></worksheet>";
  }

  const std::size_t run = kPieceSizes[(flags >> 5) % std::size(kPieceSizes)];
  CheckRunsAgainstInLine(sheet, "row", piece, run);
  CheckRunsAgainstInLine(strings, "si", piece, run);

  mirn::TableBuilder table(comma_mode);
  const mirn::WorkbookError error =
      mirn::ReadXlsxSheetXml(sheet, strings, styles, piece, table, limits, run);
  mirn::TableBuilder in_line(comma_mode);
  FUZZ_CHECK(mirn::ReadXlsxSheetXml(sheet, strings, styles, piece, in_line, limits, 0) == error);
  const std::uint64_t most =
      mirn::MostRecordBytes(limits, sheet.size() + strings.size() + styles.size());
  FUZZ_CHECK(error == mirn::WorkbookError::kNone || error == mirn::WorkbookError::kDamaged ||
             error == mirn::WorkbookError::kTooLarge);
  if (built) FUZZ_CHECK(error != mirn::WorkbookError::kDamaged);
  if (built && error == mirn::WorkbookError::kTooLarge) {
    FUZZ_CHECK(model.table.most_bytes() > most);
  }
  if (error != mirn::WorkbookError::kNone) return 0;
  FUZZ_CHECK(table.FinishedBytes() <= most);
  const mirn::TableText text = std::move(table).Finish();
  const mirn::TableText text_in_line = std::move(in_line).Finish();
  mirn::fuzz::CheckSameTable(text, text_in_line);
  FUZZ_CHECK(text.bytes.size() <= most);
  mirn::fuzz::CheckNotes(text, "Sheet1");
  if (!built) return 0;
  FUZZ_CHECK(model.table.least_bytes() <= most);
  model.table.Check(text, comma_mode);
  FUZZ_CHECK(text.left_out_count == model.notes + model.table.replaced());
  return 0;
}
