// What the workbook fuzz targets share: texts drawn from the input (with
// the characters that matter to XML and to the splitters), and the records a
// model of the sheet expects, checked against those the reader made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    cells_.push_back({row, column, text});
    settled_ = false;
    if (row + 1 > rows_) rows_ = row + 1;
    if (column + 1 > columns_) columns_ = column + 1;
    text_bytes_ += text.size();
  }
  // The places set more than once (the text set last stands).
  std::size_t replaced() {
    Settle();
    return replaced_;
  }
  std::uint64_t least_bytes() {
    Settle();
    return rows_ + least_text_;
  }
  // A cell set out of order may bring a TAB of its own until it is placed.
  std::uint64_t most_bytes() const {
    return rows_ * (columns_ + 2) + text_bytes_ + cells_.size();
  }

  // Every record of `table` splits into the fields of its row: the cells
  // placed, empty fields between and after them to the widest row.
  void Check(const TableText& table, bool comma_mode) {
    Settle();
    FUZZ_CHECK(table.rows == rows_);
    FUZZ_CHECK(table.columns == columns_);
    const std::string_view text(table.bytes.data(), table.bytes.size());
    FieldList fields;
    std::size_t begin = 0;
    auto cell = cells_.cbegin();
    for (std::uint64_t r = 0; r < rows_; ++r) {
      const std::size_t end = text.find('\n', begin);
      FUZZ_CHECK(end != std::string_view::npos);
      SplitLine(text.substr(begin, end - begin), comma_mode ? ',' : '\t', fields);
      std::size_t width = columns_;
      // A single column's value holding `",` is followed by an empty field.
      if (columns_ == 1 && comma_mode && cell != cells_.cend() && cell->row == r &&
          cell->text.find("\",") != std::string::npos) {
        width = 2;
      }
      FUZZ_CHECK(fields.count() == width);
      for (; cell != cells_.cend() && cell->row == r; ++cell) {
        FUZZ_CHECK(fields[cell->column + 1] == Cp932FromUtf8(cell->text).value_or(""));
      }
      // The fields between the cells are empty.
      std::size_t filled = 0;
      for (std::size_t c = 1; c <= fields.count(); ++c) filled += fields[c].empty() ? 0 : 1;
      FUZZ_CHECK(filled == placed_in_row_[r]);
      begin = end + 1;
    }
    FUZZ_CHECK(begin == text.size());
  }

 private:
  struct Cell {
    std::uint64_t row;
    std::uint64_t column;
    std::string text;
  };

  // In place order, the last set of each place kept.
  void Settle() {
    if (settled_) return;
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::vector<Cell> kept;
    for (Cell& cell : cells_) {
      if (!kept.empty() && kept.back().row == cell.row && kept.back().column == cell.column) {
        kept.back() = std::move(cell);
        ++replaced_;
      } else {
        kept.push_back(std::move(cell));
      }
    }
    cells_ = std::move(kept);
    placed_in_row_.assign(rows_, 0);
    least_text_ = 0;
    for (const Cell& cell : cells_) {
      ++placed_in_row_[cell.row];
      least_text_ += Cp932FromUtf8(cell.text).value_or("").size();
    }
    settled_ = true;
  }

  std::vector<Cell> cells_;
  std::vector<std::size_t> placed_in_row_;
  bool settled_ = true;
  std::uint64_t rows_ = 0;
  std::uint64_t columns_ = 0;
  std::uint64_t text_bytes_ = 0;
  std::uint64_t least_text_ = 0;
  std::size_t replaced_ = 0;
};

// A sheet read on many threads holds what the one reading in line holds: the
// same bytes, size, notes and characters CP932 could not hold.
inline void CheckSameTable(const TableText& text, const TableText& text_in_line) {
  FUZZ_CHECK(std::string_view(text.bytes.data(), text.bytes.size()) ==
             std::string_view(text_in_line.bytes.data(), text_in_line.bytes.size()));
  FUZZ_CHECK(text.rows == text_in_line.rows && text.columns == text_in_line.columns);
  FUZZ_CHECK(text.left_out == text_in_line.left_out &&
             text.left_out_count == text_in_line.left_out_count);
  FUZZ_CHECK(text.unmapped_count == text_in_line.unmapped_count &&
             text.first_unmapped == text_in_line.first_unmapped);
}

// Every note is one line naming the sheet; at most the first few are kept.
inline void CheckNotes(const TableText& table, std::string_view sheet) {
  FUZZ_CHECK(table.left_out.size() == std::min(table.left_out_count, kMostLeftOutNotes));
  for (const std::string& note : JapaneseTexts(table.left_out)) {
    FUZZ_CHECK(note.rfind("シート「" + std::string(sheet) + "」", 0) == 0);
    FUZZ_CHECK(note.find('\n') == std::string::npos);
  }
}

}  // namespace mirn::fuzz
