// The older binary workbook (.xls) from random bytes, in three ways chosen by
// the first byte: a whole file (the compound file's header, tables and
// directory), a Workbook stream of records put in a sound compound file, or
// cells made from the input and written as the spreadsheet writes them.
// Whatever the bytes, reading ends in records or a refusal, never a crash or
// a read out of bounds; the records stay within the sheet's 256 columns and
// the size limit; every note names its sheet; and cells made from the input
// come back each at its place, as the spreadsheet shows it.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sheets/number_format.h"
#include "core/sheets/workbook.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/xls_files.h"

namespace {

using mirn::WorkbookError;
namespace t = mirn::testing;

constexpr std::uint64_t kMostBytes = 1 << 20;

struct Sheet {
  WorkbookError error = WorkbookError::kNone;
  std::string bytes;  // the records, each row a line of TAB-joined fields
  std::size_t rows = 0, columns = 0;
  std::vector<std::string> notes;
  std::size_t note_count = 0;
};

Sheet ReadSheet(const std::string& file, std::size_t index) {
  mirn::TableBuilder table(false);
  mirn::WorkbookLimits limits;
  limits.max_entry_bytes = kMostBytes;
  Sheet sheet;
  sheet.error = mirn::ReadWorkbookSheet(file, mirn::SourceKind::kXls, index, table, limits);
  // Past the limit by one cell at most (a text of 65535 characters).
  FUZZ_CHECK(table.bytes() <= kMostBytes + 3 * 65536 + 256);
  mirn::TableText text = std::move(table).Finish();
  sheet.bytes.assign(text.bytes.data(), text.bytes.size());
  sheet.rows = text.rows;
  sheet.columns = text.columns;
  FUZZ_CHECK(text.columns <= 256);
  FUZZ_CHECK(text.rows <= 65536);
  // Every row has the table's one width (counted, not kept: a sheet of
  // 65536 rows by 256 columns is 16 M fields).
  std::size_t lines = 0;
  for (std::size_t begin = 0; begin < sheet.bytes.size(); ++lines) {
    const std::size_t end = sheet.bytes.find('\n', begin);
    FUZZ_CHECK(end != std::string::npos);
    const std::size_t tabs = static_cast<std::size_t>(
        std::count(sheet.bytes.begin() + begin, sheet.bytes.begin() + end, '\t'));
    FUZZ_CHECK(tabs + 1 == (text.columns == 0 ? 1 : text.columns));
    begin = end + 1;
  }
  FUZZ_CHECK(lines == text.rows);
  sheet.notes = JapaneseTexts(text.left_out);
  sheet.note_count = text.left_out_count;
  return sheet;
}

// The fields of each row of a small table.
std::vector<std::vector<std::string>> Fields(const std::string& bytes) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t begin = 0; begin < bytes.size();) {
    const std::size_t end = bytes.find('\n', begin);
    std::vector<std::string> row;
    for (std::size_t from = begin;;) {
      const std::size_t tab = bytes.find('\t', from);
      if (tab == std::string::npos || tab > end) {
        row.push_back(bytes.substr(from, end - from));
        break;
      }
      row.push_back(bytes.substr(from, tab - from));
      from = tab + 1;
    }
    rows.push_back(std::move(row));
    begin = end + 1;
  }
  return rows;
}

// Any file: names and every sheet read, the same each time.
void ReadWhole(const std::string& file) {
  const mirn::SheetNames names = mirn::WorkbookSheetNames(file, mirn::SourceKind::kXls);
  if (names.error != WorkbookError::kNone) {
    FUZZ_CHECK(names.names.empty());
    FUZZ_CHECK(ReadSheet(file, 0).error == names.error);
    return;
  }
  for (std::size_t i = 0; i < names.names.size() && i < 4; ++i) {
    const Sheet sheet = ReadSheet(file, i);
    FUZZ_CHECK(sheet.error == WorkbookError::kNone || sheet.error == WorkbookError::kDamaged ||
               sheet.error == WorkbookError::kUnsupported ||
               sheet.error == WorkbookError::kTooLarge);
    for (const std::string& note : sheet.notes) {
      FUZZ_CHECK(note.rfind("シート「" + names.names[i] + "」", 0) == 0);
    }
    if (i == 0) {
      const Sheet again = ReadSheet(file, i);
      FUZZ_CHECK(again.error == sheet.error && again.bytes == sheet.bytes &&
                 again.notes == sheet.notes);
    }
  }
  FUZZ_CHECK(ReadSheet(file, names.names.size()).error == WorkbookError::kNoSheet);
}

const char* ErrorText(std::uint8_t code) {
  switch (code % 7) {
    case 0: return "#NULL!";
    case 1: return "#DIV/0!";
    case 2: return "#VALUE!";
    case 3: return "#REF!";
    case 4: return "#NAME?";
    case 5: return "#NUM!";
    default: return "#N/A";
  }
}
std::uint8_t ErrorCode(std::uint8_t code) {
  static const std::uint8_t codes[] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A};
  return codes[code % 7];
}

// Cells from the input, in the order the input gives them, with the text
// each must show; a later cell of the same place is left out (and said).
void MadeCells(mirn::fuzz::InputReader& in) {
  std::string records, strings_data;
  std::vector<std::string> strings;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> expected;
  std::size_t far = 0, repeated = 0;
  for (int i = 0; i < 200 && !in.empty(); ++i) {
    const std::uint32_t row = in.Byte() % 64;
    const std::uint32_t column = in.Byte() % 8 == 7 ? 250 + in.Byte() % 10 : in.Byte() % 16;
    const std::uint8_t kind = in.Byte() % 6;
    std::string text;
    std::string record;
    switch (kind) {
      case 0:
      case 1: {  // a label or a shared string of letters and digits
        const std::size_t length = in.Byte() % 12;
        for (std::size_t k = 0; k < length; ++k)
          text += "abcdefghijklmnopqrstuvwxyz0123456789"[in.Byte() % 36];
        if (kind == 0) {
          record = t::LabelCell(row, column, text);
        } else {
          strings.push_back(text);
          record = t::SharedCell(row, column, static_cast<std::uint32_t>(strings.size() - 1));
        }
        break;
      }
      case 2: {  // a number, as a NUMBER record or an integer RK
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits = bits << 8 | in.Byte();
        if ((bits & 1) != 0) {
          const std::int32_t value = static_cast<std::int32_t>(bits >> 8) >> 2;
          record = t::Biff(0x027E, t::CellHead(row, column) +
                                       t::Le32(static_cast<std::uint32_t>(value) << 2 | 2));
          text = mirn::ShowNumber(value, "General", false).text;
        } else {
          double value;
          std::memcpy(&value, &bits, sizeof value);
          record = t::NumberCell(row, column, value);
          text = mirn::ShowNumber(value, "General", false).text;
        }
        break;
      }
      case 3: {  // a boolean or an error
        const std::uint8_t value = in.Byte();
        const bool error = (value & 0x80) != 0;
        record = t::Biff(0x0205, t::CellHead(row, column) +
                                     static_cast<char>(error ? ErrorCode(value) : value & 1) +
                                     static_cast<char>(error ? 1 : 0));
        text = error ? ErrorText(value) : (value & 1) != 0 ? "1" : "0";
        break;
      }
      case 4: {  // a formula whose result is text, in its STRING record
        const std::size_t length = in.Byte() % 12;
        for (std::size_t k = 0; k < length; ++k) text += "ABCDEFGHIJ"[in.Byte() % 10];
        record =
            t::FormulaCell(row, column, t::MarkedResult(0)) + t::Biff(0x0207, t::XlString(text));
        break;
      }
      default: {  // a formula whose result is an error or a boolean
        const std::uint8_t value = in.Byte();
        const bool error = (value & 1) != 0;
        record = t::FormulaCell(
            row, column,
            t::MarkedResult(error ? 2 : 1, error ? ErrorCode(value >> 1) : (value >> 1) & 1));
        text = error ? ErrorText(value >> 1) : ((value >> 1) & 1) != 0 ? "1" : "0";
        break;
      }
    }
    records += record;
    if (column >= 256) {
      ++far;
      continue;
    }
    const auto place = std::make_pair(row, column);
    if (expected.count(place) != 0) {
      ++repeated;
      continue;
    }
    expected[place] = text;
  }
  const std::string file =
      t::XlsBytes({{"S", records}}, t::Sst(strings, static_cast<std::uint32_t>(strings.size())));
  const Sheet sheet = ReadSheet(file, 0);
  FUZZ_CHECK(sheet.error == WorkbookError::kNone);
  std::size_t rows = 0, columns = 0;
  for (const auto& [place, text] : expected) {
    if (text.empty()) continue;
    rows = std::max<std::size_t>(rows, place.first + 1);
    columns = std::max<std::size_t>(columns, place.second + 1);
  }
  FUZZ_CHECK(sheet.rows == rows);
  const std::vector<std::vector<std::string>> fields = Fields(sheet.bytes);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < fields[r].size(); ++c) {
      const auto found =
          expected.find({static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)});
      const std::string want = found == expected.end() ? "" : found->second;
      FUZZ_CHECK(fields[r][c] == want);
    }
    FUZZ_CHECK(fields[r].size() == (columns == 0 ? 1 : columns));
  }
  // Each cell left out is said, and nothing else.
  FUZZ_CHECK(sheet.note_count == far + repeated);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  mirn::fuzz::InputReader in(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: ReadWhole(in.Rest()); break;
    case 1: ReadWhole(t::CompoundFileBytes({{"Workbook", in.Rest()}})); break;
    default: MadeCells(in); break;
  }
  return 0;
}
