/*
 * Collects cells into one text, fields parted by TAB and rows ended by LF, which Finish hands
 * over. Cells must arrive in rising row and column order, because text is only ever appended;
 * skipped columns and rows are filled in on the way. width_ counts the fields of the open row, and
 * widths_ keeps that count for each closed row so that Finish can fill up the short ones.
 */
#include "core/table_builder.h"

#include "core/cp932.h"
#include "core/source_reading.h"

namespace mirn {

void TableBuilder::CloseRow() {
  text_.push_back('\n');
  widths_.push_back(static_cast<std::uint32_t>(width_));
  width_ = 0;
}

void TableBuilder::SetCell(std::size_t row, std::size_t column, std::string_view text,
                           CellText form) {
  if (text.empty()) return;
  // Text already appended is not reached again, so a cell at or before the last one is dropped:
  // after column 2, width_ is 3 and a second column 2 is ignored.
  if (row_open_ && (row < row_ || (row == row_ && column < width_))) return;
  if (!row_open_ || row > row_) {
    if (row_open_) CloseRow();
    // Rows without cells before this one stay as empty records.
    const std::size_t first = row_open_ ? row_ + 1 : widths_.size();
    for (std::size_t r = first; r < row; ++r) CloseRow();
    row_open_ = true;
    row_ = row;
  }
  // A row that starts at column 2 gets two TABs, one from this loop and one after it.
  for (; width_ < column; ++width_) {
    if (width_ > 0) text_.push_back('\t');
  }
  if (width_ > 0) text_.push_back('\t');
  width_ = column + 1;
  // AppendText does not know the position and lists 0, 0; only the entries this cell adds are
  // given theirs.
  const std::size_t listed = first_unmapped_.size();
  AppendText(text, form);
  for (std::size_t i = listed; i < first_unmapped_.size(); ++i) {
    first_unmapped_[i].row = row;
    first_unmapped_[i].column = column;
  }
  if (width_ > columns_) columns_ = width_;
}

void TableBuilder::AppendText(std::string_view text, CellText form) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // With these turned into spaces, every LF and TAB in text_ is structure, which Finish relies
    // on when it searches for row ends.
    if (c == '\r' || c == '\n' || c == '\t') {
      text_.push_back(' ');
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (form == CellText::kCp932 || static_cast<unsigned char>(c) < 0x80) {
      // CR, LF and TAB are never the second byte of a double-byte character.
      text_.push_back(c);
      ++i;
      continue;
    }
    const std::optional<char32_t> code_point = DecodeUtf8(text, &i);
    const char32_t character = code_point.value_or(U'\uFFFD');
    if (AppendCp932(character, text_)) continue;
    text_.append(kSubstituteMark);
    ++unmapped_count_;
    if (first_unmapped_.size() < kFirstShownCount) first_unmapped_.push_back({0, 0, character});
  }
}

TableText TableBuilder::Finish() && {
  if (row_open_) CloseRow();
  TableText table;
  table.rows = widths_.size();
  table.columns = columns_;
  table.unmapped_count = unmapped_count_;
  table.first_unmapped = std::move(first_unmapped_);
  bool uniform = columns_ != 1 || !comma_mode_;
  for (const std::uint32_t width : widths_) uniform = uniform && width == columns_;
  if (uniform) {
    table.bytes = std::move(text_);
    return table;
  }
  // Short rows get their empty fields; a single column in comma mode is
  // quoted so that a comma or a quote in it stays data.
  std::string padded;
  padded.reserve(text_.size() + widths_.size() * 2);
  std::size_t begin = 0;
  for (const std::uint32_t width : widths_) {
    const std::size_t end = text_.find('\n', begin);
    const std::string_view line(text_.data() + begin, end - begin);
    if (columns_ == 1 && comma_mode_) {
      if (line.find("\",") != std::string_view::npos) {
        padded.append(line);
        padded.push_back('\t');
      } else {
        padded.push_back('"');
        padded.append(line);
        padded.push_back('"');
      }
    } else {
      padded.append(line);
      // An empty line already reads as one field, so width 0 counts as 1: of three columns, it
      // lacks two TABs.
      const std::size_t have = width == 0 ? 1 : width;
      padded.append(columns_ - have, '\t');
    }
    padded.push_back('\n');
    begin = end + 1;
  }
  table.bytes = std::move(padded);
  return table;
}

}  // namespace mirn
