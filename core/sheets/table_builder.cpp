/*
 * Builds one buffer of TAB-joined, LF-ended rows from cells set one at a time or whole rows, with
 * widths_ holding the field count of each closed row still in the buffer. A cell that comes before
 * the writing position waits in late_ until the end. Closed rows may leave early through HandOn,
 * after which index 0 of widths_ stands for row handed_rows_. Finish closes the open row, merges
 * the late cells, and then pads or quotes the rows inside the same buffer; that order matters, as
 * merging changes the widths. It moves the results out, so it comes last.
 */
#include "core/sheets/table_builder.h"

#include <algorithm>
#include <cstring>

#include "core/text/cp932.h"
#include "core/read/source_reading.h"

namespace mirn {

// Leaves row_open_ and row_ as they are, since PlaceCell and SetRow read them next to find where a
// gap of empty rows starts.
void TableBuilder::CloseRow() {
  text_.push_back('\n');
  widths_.push_back(static_cast<std::uint32_t>(width_));
  filled_ += width_ == 0 ? 1 : width_;
  width_ = 0;
}

void TableBuilder::SetCell(std::size_t row, std::size_t column, std::string_view text,
                           CellText form) {
  PlaceCell(row, column, text, form, false);
}

void TableBuilder::PlaceCell(std::size_t row, std::size_t column, std::string_view text,
                             CellText form, bool as_written) {
  // Returns before columns_ can grow, so empty cells at the right edge do not widen the table.
  if (text.empty()) return;
  if (column >= columns_) columns_ = column + 1;
  // width_ is one past the last column written, so a column below it is that same place or an
  // earlier one.
  if (row_open_ && (row < row_ || (row == row_ && column < width_))) {
    // The row's line has already left text_. The cell is still kept aside, but PlaceLateCells
    // skips it.
    if (row < handed_rows_) handed_too_soon_ = true;
    const std::size_t begin = late_text_.size();
    AppendText(text, form, as_written, late_text_, row, column);
    late_.push_back({row, column, begin, late_text_.size() - begin});
    return;
  }
  if (!row_open_ || row > row_) {
    if (row_open_) CloseRow();
    // Rows without cells before this one stay as empty records.
    const std::size_t first = row_open_ ? row_ + 1 : handed_rows_ + widths_.size();
    // With row 2 just closed and a cell for row 5, this closes rows 3 and 4 with width 0, so a
    // row's position in widths_ keeps matching its number.
    for (std::size_t r = first; r < row; ++r) CloseRow();
    // Must come before the new row starts: HandOn clears text_ whole, which is right only while it
    // holds nothing but closed rows.
    if (rows_to_ != nullptr) HandOn();
    row_open_ = true;
    row_ = row;
  }
  // From width_ 1 to column 3 the loop writes two TABs and the line after it the third. The first
  // field of a row has no TAB before it.
  for (; width_ < column; ++width_) {
    if (width_ > 0) text_.push_back('\t');
  }
  if (width_ > 0) text_.push_back('\t');
  width_ = column + 1;
  AppendText(text, form, as_written, text_, row, column);
}

// Unlike PlaceCell, this neither looks for a row out of order nor converts `fields`, so both are
// up to the caller.
void TableBuilder::SetRow(std::size_t row, std::string_view fields, std::size_t width) {
  if (width == 0) return;
  if (width > columns_) columns_ = width;
  if (row_open_) CloseRow();
  const std::size_t first = row_open_ ? row_ + 1 : handed_rows_ + widths_.size();
  for (std::size_t r = first; r < row; ++r) CloseRow();
  if (rows_to_ != nullptr) HandOn();
  row_open_ = true;
  row_ = row;
  width_ = width;
  text_.insert(text_.end(), fields.begin(), fields.end());
}

void TableBuilder::HandOn() {
  // A table one column wide in comma mode needs the quotes that Finish adds, so there rows wait
  // for a second column. Any late cell also stops the handing on, as its row must stay in text_ to
  // be merged.
  const std::size_t least = std::max<std::size_t>(least_width_, comma_mode_ ? 2 : 1);
  if (!late_.empty() || columns_ < least || text_.size() < piece_bytes_ || widths_.empty()) {
    return;
  }
  // A line without a TAB splits into one empty field, so a row of width 0 counts as one field
  // wide.
  const auto full = [&](std::uint32_t width) { return std::max<std::size_t>(width, 1) == columns_; };
  if (std::all_of(widths_.begin(), widths_.end(), full)) {
    // No row lacks a field: the rows go on as they stand.
    for (const std::uint32_t width : widths_) handed_filled_ += width == 0 ? 1 : width;
    rows_to_->Rows(std::string_view(text_.data(), text_.size()), widths_.size());
  } else {
    PadAndHandOn();
  }
  handed_rows_ += widths_.size();
  // Counted without padding; FinishedBytes works that out from the widths.
  handed_bytes_ += text_.size();
  text_.clear();
  widths_.clear();
}

// Pads into padded_ and leaves text_ alone, as HandOn still counts its bytes afterwards. Every
// closed row ends in LF, so memchr finds one for each width.
void TableBuilder::PadAndHandOn() {
  padded_.clear();
  std::size_t begin = 0;
  for (const std::uint32_t width : widths_) {
    const char* row = text_.data() + begin;
    const std::size_t length = static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(row, '\n', text_.size() - begin)) - row);
    padded_.insert(padded_.end(), row, row + length);
    // In a table of 5 columns a row of 2 fields gets 3 TABs and an empty row 4.
    padded_.insert(padded_.end(), columns_ - std::max<std::size_t>(width, 1), '\t');
    padded_.push_back('\n');
    begin += length + 1;
    handed_filled_ += width == 0 ? 1 : width;
  }
  rows_to_->Rows(std::string_view(padded_.data(), padded_.size()), widths_.size());
}

std::string TableBuilder::PaddedRow(std::string_view row, std::size_t width, std::size_t columns) {
  std::string padded(row);
  // The min keeps the subtraction from wrapping when the row is wider than `columns`; it then
  // gains nothing.
  padded.append(columns - std::min(columns, std::max<std::size_t>(width, 1)), '\t');
  return padded;
}

// Counts the open row as if it were closed, with its LF and at least one field, so the answer
// holds at any time before Finish.
std::uint64_t TableBuilder::FinishedBytes() const {
  const std::uint64_t rows = handed_rows_ + widths_.size() + (row_open_ ? 1 : 0);
  const std::uint64_t filled = filled_ + (row_open_ ? std::max<std::size_t>(width_, 1) : 0);
  // A cell kept aside brings its text and a TAB; the TABs of the fields
  // short rows lack, or the quotes of a single column, come on top.
  const std::uint64_t written =
      handed_bytes_ + text_.size() + (row_open_ ? 1 : 0) + late_text_.size() + late_.size();
  if (columns_ == 1 && comma_mode_) return written + 2 * rows;
  // One TAB for each missing field: 3 rows of 4 columns with 7 fields filled lack 5.
  return written + rows * std::max<std::size_t>(columns_, 1) - filled;
}

void AppendCellText(std::string_view text, CellText form, ByteBuffer& to,
                    std::vector<char32_t>& unmapped) {
  // Room for the worst case (a byte that is no UTF-8 becomes the two bytes
  // of the mark); the buffer is cut to what was written.
  const std::size_t start = to.size();
  to.resize(start + 2 * text.size());
  // Taken after the resize, which may move the buffer.
  char* out = to.data() + start;
  const std::uint16_t* cp932 = Cp932EncodingTable();
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n' || c == '\t') {
      *out++ = ' ';
      // CR LF is taken as a pair, so "a\r\nb" gives one space and not two.
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    // CR, LF and TAB are never the second byte of a double-byte character.
    if (c < 0x80 || form == CellText::kCp932) {
      *out++ = static_cast<char>(c);
      ++i;
      continue;
    }
    // `i` moves on only through the pointer passed here. Bytes that do not decode are looked up,
    // and noted when unmapped, as U+FFFD.
    const char32_t character = DecodeUtf8(text, &i).value_or(U'\uFFFD');
    // The table is indexed up to 0xFFFF, so a character past that counts as unmapped without a
    // lookup, as does an entry of 0. A value above 0xFF is a double-byte character, lead byte
    // first.
    const std::uint16_t bytes = character <= 0xFFFF ? cp932[character] : 0;
    if (bytes > 0xFF) *out++ = static_cast<char>(bytes >> 8);
    if (bytes != 0) {
      *out++ = static_cast<char>(bytes & 0xFF);
      continue;
    }
    *out++ = kSubstituteMark[0];
    *out++ = kSubstituteMark[1];
    unmapped.push_back(character);
  }
  to.resize(static_cast<std::size_t>(out - to.data()));
}

void TableBuilder::AppendText(std::string_view text, CellText form, bool as_written,
                              ByteBuffer& to, std::size_t row, std::size_t column) {
  // Text converted earlier is copied byte for byte, and nothing is counted here; SetConvertedCell
  // adds its unmapped characters itself.
  if (as_written) {
    to.insert(to.end(), text.begin(), text.end());
    return;
  }
  unmapped_scratch_.clear();
  AppendCellText(text, form, to, unmapped_scratch_);
  for (const char32_t character : unmapped_scratch_) {
    ++unmapped_count_;
    // The count goes on past this limit. Places are kept in the order the cells were set, not in
    // sheet order.
    if (first_unmapped_.size() < kFirstShownCount) first_unmapped_.push_back({row, column, character});
  }
}

void TableBuilder::SetConvertedCell(std::size_t row, std::size_t column, std::string_view cp932,
                                    const char32_t* unmapped, std::size_t unmapped_count) {
  PlaceCell(row, column, cp932, CellText::kCp932, true);
  for (std::size_t i = 0; i < unmapped_count; ++i) {
    ++unmapped_count_;
    if (first_unmapped_.size() < kFirstShownCount) {
      first_unmapped_.push_back({row, column, unmapped[i]});
    }
  }
}

// Merges the sorted late cells with the rows in one pass from top to bottom. It needs the last row
// closed, as it looks for an LF for each entry of widths_.
void TableBuilder::PlaceLateCells() {
  if (late_.empty()) return;
  // In place order; of two at one place, the one set last comes last.
  std::stable_sort(late_.begin(), late_.end(), [](const LateCell& a, const LateCell& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  ByteBuffer placed;
  placed.reserve(text_.size() + late_text_.size() + late_.size());
  std::vector<std::string_view> fields;
  auto late = late_.cbegin();
  // (Those for rows handed on are no longer placed: see HandedOnTooSoon.)
  while (late != late_.cend() && late->row < handed_rows_) ++late;
  std::size_t begin = 0;
  // Summed afresh from the rows handed on, because a late cell can widen its row.
  filled_ = handed_filled_;
  for (std::size_t r = handed_rows_; r < handed_rows_ + widths_.size(); ++r) {
    const std::size_t end = static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(text_.data() + begin, '\n', text_.size() - begin)) -
        text_.data());
    std::uint32_t& width = widths_[r - handed_rows_];
    if (late == late_.cend() || late->row != r) {
      placed.insert(placed.end(), text_.data() + begin, text_.data() + end + 1);
    } else {
      // A field never holds a TAB, so the row splits back into its cells.
      fields.clear();
      for (std::size_t at = begin; width > 0;) {
        const char* tab = static_cast<const char*>(std::memchr(text_.data() + at, '\t', end - at));
        const std::size_t stop = tab != nullptr ? static_cast<std::size_t>(tab - text_.data()) : end;
        fields.emplace_back(text_.data() + at, stop - at);
        if (tab == nullptr) break;
        at = stop + 1;
      }
      for (; late != late_.cend() && late->row == r; ++late) {
        if (late->column >= fields.size()) {
          fields.resize(late->column + 1);
        } else if (!fields[late->column].empty()) {
          // Of two late cells at one place, the second finds the first's text here, so that is
          // noted as a replacement too. Fields added by the resize are empty and give no note.
          NoteReplaced(r, late->column);
        }
        fields[late->column] = std::string_view(late_text_.data() + late->begin, late->size);
      }
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) placed.push_back('\t');
        placed.insert(placed.end(), fields[i].begin(), fields[i].end());
      }
      placed.push_back('\n');
      width = static_cast<std::uint32_t>(fields.size());
    }
    filled_ += width == 0 ? 1 : width;
    begin = end + 1;
  }
  // `fields` held views into text_ and late_text_, so both buffers must stay unchanged until the
  // last row is copied.
  text_ = std::move(placed);
  late_ = {};
  late_text_ = {};
}

void TableBuilder::NoteReplaced(std::size_t row, std::size_t column) {
  // With the list full, the replacement is counted without building a note that would be dropped.
  if (left_out_.size() >= kMostLeftOutNotes) {
    ++left_out_count_;
    return;
  }
  NoteLeftOut(replaced_note_ ? replaced_note_(row, column)
                             : LeftOutNote{LeftOutKind::kPlaceReplaced,
                                           {std::to_string(row + 1), std::to_string(column + 1)}});
}

TableText TableBuilder::Finish() && {
  // Late cells are placed before left_out_ is moved out below, as placing them can add notes.
  if (row_open_) CloseRow();
  PlaceLateCells();
  TableText table;
  table.rows = handed_rows_ + widths_.size();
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
      // One TAB for a value holding `",`, otherwise the two quotes. The loop below makes the same
      // choice, and the two must agree for the rows to fit exactly.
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
  // With "a" above "b TAB c", 6 bytes grow to 7: the last row moves from 2 to 3, then "a" gets its
  // TAB and LF at 1 and 2. Going forwards would overwrite rows not yet moved.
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
    // Source and destination can overlap, as a row may move by less than its length.
    std::memmove(data + dest_end, data + source_begin, length);
    // Written after the move: in the first row it lands where the text began, and would overwrite
    // its first byte if written sooner.
    if (quoted) data[--dest_end] = '"';
    source_end = source_begin;
  }
  table.bytes = std::move(text_);
  return table;
}

void TableBuilder::NoteLeftOut(LeftOutNote note) {
  // Counted whether or not the note is kept, so the count can exceed the length of the list.
  ++left_out_count_;
  if (left_out_.size() < kMostLeftOutNotes) left_out_.push_back(std::move(note));
}

}  // namespace mirn
