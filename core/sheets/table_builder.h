// The records of a source kept in cells (a sheet of a workbook, contact
// cards): rows of cell texts become CP932 lines that the splitter of the
// conversion mode gives back cell for cell, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/byte_buffer.h"
#include "core/read/left_out_note.h"

namespace mirn {

// How the bytes of a cell text are written.
enum class CellText { kUtf8, kCp932 };

// A character CP932 cannot hold, at a row and column counted from 0.
struct UnmappedCell {
  std::size_t row = 0;
  std::size_t column = 0;
  char32_t code_point = 0;
  bool operator==(const UnmappedCell&) const = default;
};

struct TableText {
  // One line per row, each ended by LF. The fields are joined by TABs, which
  // split alike in both modes; a table one column wide, in comma mode, quotes
  // its values (a value holding `",`, which no comma rule can give back, is
  // followed by a TAB instead).
  ByteBuffer bytes;
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::size_t unmapped_count = 0;
  std::vector<UnmappedCell> first_unmapped;  // at most kFirstShownCount
  // What the reader could not keep as the file holds it (a damaged card, a
  // cell that cannot be placed, a format shown as the plain value), each
  // naming where; at most kMostLeftOutNotes, the rest counted.
  std::vector<LeftOutNote> left_out;
  std::size_t left_out_count = 0;
};

inline constexpr std::size_t kMostLeftOutNotes = 20;

// Where a table hands on its rows while it is read (TableBuilder::HandOnRows):
// each call brings the next rows in order, each ended by LF and with the
// fields of the widest row so far.
class TableRows {
 public:
  virtual ~TableRows() = default;
  virtual void Rows(std::string_view text, std::size_t rows) = 0;
};

// `text` as a cell of the records holds it, appended to `to`: CP932, a line
// break (CR LF, CR or LF) or a TAB one space, a character CP932 cannot hold
// the substitute mark, its code point appended to `unmapped`.
void AppendCellText(std::string_view text, CellText form, ByteBuffer& to,
                    std::vector<char32_t>& unmapped);

class TableBuilder {
 public:
  explicit TableBuilder(bool comma_mode) : comma_mode_(comma_mode) {}

  // Room for about `bytes` of records, so that a large sheet's text is not
  // moved (and held twice) while it grows. Room not filled costs nothing.
  void Reserve(std::size_t bytes) {
    if (rows_to_ == nullptr) text_.reserve(bytes);
  }

  // The bytes of the records so far.
  std::size_t bytes() const { return static_cast<std::size_t>(handed_bytes_) + text_.size(); }

  // Hands the rows on to `to` in pieces of about `piece_bytes` as they are
  // read, rather than holding them until Finish, once the table is
  // `least_width` fields wide: a row's fields past the widest so far are
  // then empty ones that only the rows' padding would add. Rows are held
  // again from the first cell that comes before a cell already set (it is
  // placed when the table is finished); one that comes for a row already
  // handed on cannot be placed, and HandedOnTooSoon says so.
  void HandOnRows(TableRows* to, std::size_t least_width, std::size_t piece_bytes) {
    rows_to_ = to;
    least_width_ = least_width;
    piece_bytes_ = piece_bytes;
  }
  bool HandedOnTooSoon() const { return handed_too_soon_; }
  // Rows handed on so far.
  std::size_t rows_handed_on() const { return handed_rows_; }

  // `row`, a row's text as the table holds it (`width` fields), as Finish
  // writes it in a table `columns` wide (not one quoted column).
  static std::string PaddedRow(std::string_view row, std::size_t width, std::size_t columns);

  // Sets the cell at `row`, `column` (from 0); an empty text sets nothing. A
  // line break (CR LF, CR or LF) or a TAB in the text becomes one space.
  // Cells come in any order: those in ascending rows, and ascending columns
  // within a row, are written as they come; one before a cell already set
  // (an earlier row, or an earlier or the same column of the row) is kept
  // aside and placed when the table is finished, so only such cells cost
  // more than their text. A place set twice keeps the text set last, and
  // the note of `OnReplaced` says so. Rows without cells between others are
  // empty records; rows after the last cell are none.
  void SetCell(std::size_t row, std::size_t column, std::string_view text,
               CellText form = CellText::kUtf8);

  // Sets the cell as SetCell does with a UTF-8 text, given that text as
  // AppendCellText wrote it: `cp932`, and the characters it could not hold.
  void SetConvertedCell(std::size_t row, std::size_t column, std::string_view cp932,
                        const char32_t* unmapped, std::size_t unmapped_count);

  // Sets row `row`, after every row set so far, at once, as setting each of
  // its cells in turn does: `fields` their texts TAB-joined, CP932 with no
  // line break or TAB in any, `width` how many (the last not empty; 0 sets
  // nothing).
  void SetRow(std::size_t row, std::string_view fields, std::size_t width);

  // The note for a place set twice (`row`, `column` from 0); the reader of
  // a sheet names it as its program does.
  using ReplacedNote = std::function<LeftOutNote(std::size_t row, std::size_t column)>;
  void OnReplaced(ReplacedNote note) { replaced_note_ = std::move(note); }

  // The bytes Finish gives at most: a reader refuses a table that would
  // grow past its limit before the rows are padded to the widest.
  std::uint64_t FinishedBytes() const;

  // Whether a cell at `row` would take the records past `most` bytes at
  // once, as every row it adds takes a byte at least: a reader refuses it
  // before the rows between are written.
  bool WouldPass(std::size_t row, std::uint64_t most) const {
    const std::size_t rows = handed_rows_ + widths_.size() + (row_open_ ? 1 : 0);
    return FinishedBytes() + (row >= rows ? row + 1 - rows : 0) > most;
  }

  // The records; every row gets as many fields as the widest row has (the
  // columns after the last one that holds a cell are none). The short rows
  // are filled in place, so the text is never held twice. After HandOnRows
  // the bytes are the rows not handed on; rows counts them all.
  TableText Finish() &&;

  // Notes that something of the file was left out or is shown otherwise than
  // its program shows it, naming the place. The reading is then not clean:
  // the batch command exits 1, the window's check says so.
  void NoteLeftOut(LeftOutNote note);

 private:
  // A cell kept aside: its text stands in late_text_.
  struct LateCell {
    std::size_t row;
    std::size_t column;
    std::size_t begin;
    std::size_t size;
  };

  void CloseRow();
  // SetCell's placing; `as_written` for a text AppendCellText wrote already.
  void PlaceCell(std::size_t row, std::size_t column, std::string_view text, CellText form,
                 bool as_written);
  void AppendText(std::string_view text, CellText form, bool as_written, ByteBuffer& to,
                  std::size_t row, std::size_t column);
  void PlaceLateCells();
  void NoteReplaced(std::size_t row, std::size_t column);
  // Hands on the rows written, when they may go; padded, when one lacks a
  // field.
  void HandOn();
  void PadAndHandOn();

  bool comma_mode_;
  ByteBuffer text_;
  std::vector<std::uint32_t> widths_;  // fields of each row written
  std::uint64_t filled_ = 0;  // the sum of the rows' widths (an empty row counts 1)
  std::vector<LateCell> late_;
  ByteBuffer late_text_;
  ReplacedNote replaced_note_;
  bool row_open_ = false;
  std::size_t row_ = 0;       // the row open, when one is
  std::size_t width_ = 0;     // fields of the open row
  std::size_t columns_ = 0;   // of the widest row
  std::size_t unmapped_count_ = 0;
  std::vector<UnmappedCell> first_unmapped_;
  std::vector<char32_t> unmapped_scratch_;
  std::vector<LeftOutNote> left_out_;
  std::size_t left_out_count_ = 0;
  // Rows handed on: those before the rows of text_ and widths_.
  TableRows* rows_to_ = nullptr;
  std::size_t least_width_ = 0;
  std::size_t piece_bytes_ = 0;
  std::size_t handed_rows_ = 0;
  std::uint64_t handed_bytes_ = 0;  // their text as it stood in text_
  std::uint64_t handed_filled_ = 0;  // their share of filled_
  bool handed_too_soon_ = false;
  ByteBuffer padded_;  // the piece handed on
};

}  // namespace mirn
