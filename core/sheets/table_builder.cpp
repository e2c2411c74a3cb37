#include "core/sheets/table_builder.h"

#include <cstring>

#include "core/text/cp932.h"
#include "core/read/source_reading.h"

namespace mirn {

void TableBuilder::CloseRow() {
  text_.push_back('\n');
  widths_.push_back(static_cast<std::uint32_t>(width_));
  width_ = 0;
}

void TableBuilder::SetCell(std::size_t row, std::size_t column, std::string_view text,
                           CellText form) {
  if (text.empty()) return;
  if (row_open_ && (row < row_ || (row == row_ && column < width_))) return;
  if (!row_open_ || row > row_) {
    if (row_open_) CloseRow();
    // Rows without cells before this one stay as empty records.
    const std::size_t first = row_open_ ? row_ + 1 : widths_.size();
    for (std::size_t r = first; r < row; ++r) CloseRow();
    row_open_ = true;
    row_ = row;
  }
  for (; width_ < column; ++width_) {
    if (width_ > 0) text_.push_back('\t');
  }
  if (width_ > 0) text_.push_back('\t');
  width_ = column + 1;
  const std::size_t listed = first_unmapped_.size();
  AppendText(text, form);
  for (std::size_t i = listed; i < first_unmapped_.size(); ++i) {
    first_unmapped_[i].row = row;
    first_unmapped_[i].column = column;
  }
  if (width_ > columns_) columns_ = width_;
}

void TableBuilder::AppendText(std::string_view text, CellText form) {
  // Room for the worst case (a byte that is no UTF-8 becomes the two bytes
  // of the mark); the buffer is cut to what was written.
  const std::size_t start = text_.size();
  text_.resize(start + 2 * text.size());
  char* out = text_.data() + start;
  const std::uint16_t* cp932 = Cp932EncodingTable();
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n' || c == '\t') {
      *out++ = ' ';
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    // CR, LF and TAB are never the second byte of a double-byte character.
    if (c < 0x80 || form == CellText::kCp932) {
      *out++ = static_cast<char>(c);
      ++i;
      continue;
    }
    const char32_t character = DecodeUtf8(text, &i).value_or(U'\uFFFD');
    const std::uint16_t bytes = character <= 0xFFFF ? cp932[character] : 0;
    if (bytes > 0xFF) *out++ = static_cast<char>(bytes >> 8);
    if (bytes != 0) {
      *out++ = static_cast<char>(bytes & 0xFF);
      continue;
    }
    *out++ = kSubstituteMark[0];
    *out++ = kSubstituteMark[1];
    ++unmapped_count_;
    if (first_unmapped_.size() < kFirstShownCount) first_unmapped_.push_back({0, 0, character});
  }
  text_.resize(static_cast<std::size_t>(out - text_.data()));
}

TableText TableBuilder::Finish() && {
  if (row_open_) CloseRow();
  TableText table;
  table.rows = widths_.size();
  table.columns = columns_;
  table.unmapped_count = unmapped_count_;
  table.first_unmapped = std::move(first_unmapped_);
  table.left_out = std::move(left_out_);
  table.left_out_count = left_out_count_;
  const bool one_quoted_column = columns_ == 1 && comma_mode_;
  const auto quote_comma = [](const char* begin, const char* end) {
    for (const char* p = begin; p + 1 < end; ++p) {
      if (p[0] == '"' && p[1] == ',') return true;
    }
    return false;
  };
  // What each row gains: its missing empty fields; a single column in comma
  // mode its quotes (or, holding `",`, a TAB).
  std::size_t added = 0;
  if (one_quoted_column) {
    std::size_t begin = 0;
    for (std::size_t r = 0; r < widths_.size(); ++r) {
      const std::size_t end = static_cast<std::size_t>(
          static_cast<const char*>(std::memchr(text_.data() + begin, '\n', text_.size() - begin)) -
          text_.data());
      added += quote_comma(text_.data() + begin, text_.data() + end) ? 1 : 2;
      begin = end + 1;
    }
  } else {
    for (const std::uint32_t width : widths_) added += columns_ - (width == 0 ? 1 : width);
  }
  if (added == 0) {
    table.bytes = std::move(text_);
    return table;
  }
  // Moved from the last row back to the first, each row to where it ends
  // up, which is never before where it stands.
  const std::size_t old_size = text_.size();
  text_.resize(old_size + added);
  char* data = text_.data();
  std::size_t source_end = old_size;  // just past the row's LF
  std::size_t dest_end = text_.size();
  for (std::size_t r = widths_.size(); r-- > 0;) {
    std::size_t source_begin = source_end - 1;
    while (source_begin > 0 && data[source_begin - 1] != '\n') --source_begin;
    const std::size_t length = source_end - 1 - source_begin;
    data[--dest_end] = '\n';
    bool quoted = false;
    if (one_quoted_column) {
      if (quote_comma(data + source_begin, data + source_begin + length)) {
        data[--dest_end] = '\t';
      } else {
        data[--dest_end] = '"';
        quoted = true;
      }
    } else {
      const std::size_t width = widths_[r] == 0 ? 1 : widths_[r];
      for (std::size_t k = width; k < columns_; ++k) data[--dest_end] = '\t';
    }
    dest_end -= length;
    std::memmove(data + dest_end, data + source_begin, length);
    if (quoted) data[--dest_end] = '"';
    source_end = source_begin;
  }
  table.bytes = std::move(text_);
  return table;
}

void TableBuilder::NoteLeftOut(std::string line) {
  ++left_out_count_;
  if (left_out_.size() < kMostLeftOutNotes) left_out_.push_back(std::move(line));
}

}  // namespace mirn
