// What the workbook fuzz targets share: texts drawn from the input (with
// the characters that matter to XML and to the splitters), and the records a
// model of the sheet expects, checked against those the reader made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "core/fields/split_line.h"
#include "core/sheets/table_builder.h"
#include "core/text/cp932.h"
#include "tests/fuzz/fuzz_check.h"

namespace mirn::fuzz {

// A cell text of a few characters, as the sheet holds it (UTF-8) and as
// its XML writes it.
struct DrawnText {
  std::string text;
  std::string xml;
};

inline DrawnText DrawText(InputReader& input) {
  // No "_x" (an escaped character of Office Open XML), no line breaks or
  // TABs (the records hold them as spaces): those have tests of their own.
  static constexpr std::string_view kCharacters[] = {
      "a", "b", "Z", " ", ",", "\"", "'", "&", "<", ">", "1", "0", "-", "山", "ｱ", "。"};
  DrawnText drawn;
  const std::size_t length = 1 + input.Byte() % 6;
  for (std::size_t i = 0; i < length; ++i) {
    const std::string_view c = kCharacters[input.Byte() % std::size(kCharacters)];
    drawn.text.append(c);
    drawn.xml.append(c == "&" ? "&amp;" : c == "<" ? "&lt;" : c == ">" ? "&gt;" : c);
  }
  return drawn;
}

// The cells a model of the sheet placed, and the bounds of what the records
// of them take: `least` bytes at least, `most` at most.
class ExpectedTable {
 public:
  void Set(std::uint64_t row, std::uint64_t column, const std::string& text) {
    auto [at, added] = cells_.insert_or_assign({row, column}, text);
    (void)at;
    if (!added) ++replaced_;
    if (row + 1 > rows_) rows_ = row + 1;
    if (column + 1 > columns_) columns_ = column + 1;
    text_bytes_ += text.size();
    ++sets_;
  }
  std::size_t replaced() const { return replaced_; }
  std::uint64_t least_bytes() const { return rows_ + (cells_.empty() ? 0 : cells_.size()); }
  // A cell set out of order may bring a TAB of its own until it is placed.
  std::uint64_t most_bytes() const { return rows_ * (columns_ + 2) + text_bytes_ + sets_; }

  // Every record of `table` splits into the fields of its row: the cells
  // placed, empty fields between and after them to the widest row.
  void Check(const TableText& table, bool comma_mode) const {
    FUZZ_CHECK(table.rows == rows_);
    FUZZ_CHECK(table.columns == columns_);
    const std::string_view text(table.bytes.data(), table.bytes.size());
    FieldList fields;
    std::size_t begin = 0;
    auto cell = cells_.begin();
    for (std::uint64_t r = 0; r < rows_; ++r) {
      const std::size_t end = text.find('\n', begin);
      FUZZ_CHECK(end != std::string_view::npos);
      SplitLine(text.substr(begin, end - begin), comma_mode ? ',' : '\t', fields);
      std::size_t width = columns_;
      // A single column's value holding `",` is followed by an empty field.
      if (columns_ == 1 && comma_mode && cell != cells_.end() && cell->first.first == r &&
          cell->second.find("\",") != std::string::npos) {
        width = 2;
      }
      FUZZ_CHECK(fields.count() == width);
      for (std::uint64_t c = 0; c < columns_; ++c) {
        std::string expected;
        if (cell != cells_.end() && cell->first == std::pair{r, c}) {
          expected = Cp932FromUtf8(cell->second).value_or("");
          ++cell;
        }
        FUZZ_CHECK(fields[c + 1] == expected);
      }
      begin = end + 1;
    }
    FUZZ_CHECK(begin == text.size());
  }

 private:
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> cells_;
  std::uint64_t rows_ = 0;
  std::uint64_t columns_ = 0;
  std::uint64_t text_bytes_ = 0;
  std::size_t replaced_ = 0;
  std::uint64_t sets_ = 0;
};

// Every note is one line naming the sheet; at most the first few are kept.
inline void CheckNotes(const TableText& table, std::string_view sheet) {
  FUZZ_CHECK(table.left_out.size() == std::min(table.left_out_count, kMostLeftOutNotes));
  for (const std::string& note : table.left_out) {
    FUZZ_CHECK(note.rfind("シート「" + std::string(sheet) + "」", 0) == 0);
    FUZZ_CHECK(note.find('\n') == std::string::npos);
  }
}

}  // namespace mirn::fuzz
