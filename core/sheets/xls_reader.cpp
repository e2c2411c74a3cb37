// The older binary workbook (.xls): the "Workbook" stream of a compound file,
// a sequence of BIFF8 records. Read by our own code, every length and offset
// checked against the stream: the records are small and documented, and the
// formula results and number formats we need are in them.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/sheets/compound_file.h"
#include "core/sheets/number_format.h"
#include "core/sheets/shared_strings.h"
#include "core/sheets/sheet_places.h"
#include "core/sheets/workbook_readers.h"
#include "core/text/cp932.h"

namespace mirn {
namespace biff {
namespace {

enum RecordType : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kArray = 0x0221,
  kTable = 0x0236,
  kRk = 0x027E,
  kShrFmla = 0x04BC,
  kFormat = 0x041E,
  kBof = 0x0809,
};

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kWorksheetBof = 0x0010;
constexpr std::size_t kColumnCount = 256;  // A to IV

double F64(std::string_view bytes, std::size_t at) {
  std::uint64_t bits = 0;
  for (std::size_t i = 8; i-- > 0;) bits = bits << 8 | static_cast<unsigned char>(bytes[at + i]);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// An RK number: 30 bits of an integer or of a double's high bits, perhaps
// divided by 100.
double RkValue(std::uint32_t rk) {
  double value;
  if ((rk & 2) != 0) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) != 0 ? value / 100 : value;
}

struct Record {
  std::uint16_t type = 0;
  std::string_view data;
  std::size_t offset = 0;  // of its header in the stream
};

// The records of the stream one after another from `at`. A record that
// claims more bytes than the stream holds ends the reading as cut short.
class RecordCursor {
 public:
  RecordCursor(std::string_view stream, std::size_t at) : stream_(stream), at_(at) {}

  bool Next(Record* record) {
    if (at_ >= stream_.size()) return false;
    if (stream_.size() - at_ < 4) return CutShort();
    const std::size_t length = U16(stream_, at_ + 2);
    if (stream_.size() - at_ - 4 < length) return CutShort();
    record->type = U16(stream_, at_);
    record->data = stream_.substr(at_ + 4, length);
    record->offset = at_;
    at_ += 4 + length;
    return true;
  }

  // The type of the next record, 0 at the end.
  std::uint16_t PeekType() const {
    RecordCursor copy = *this;
    Record record;
    return copy.Next(&record) ? record.type : 0;
  }

  bool cut_short() const { return cut_short_; }

 private:
  bool CutShort() {
    cut_short_ = true;
    at_ = stream_.size();
    return false;
  }

  std::string_view stream_;
  std::size_t at_;
  bool cut_short_ = false;
};

// The data of a record and of the CONTINUE records after it, read as one
// run. Where a string's characters go on in the next piece, that piece
// starts with a new flags byte (whether they are one byte or two).
class Pieces {
 public:
  explicit Pieces(std::string_view data) : pieces_{data} {}
  Pieces(std::string_view stream, const Record& first) : pieces_{first.data} {
    RecordCursor cursor(stream, first.offset + 4 + first.data.size());
    Record next;
    while (cursor.PeekType() == kContinue && cursor.Next(&next)) pieces_.push_back(next.data);
  }

  bool U8(std::uint8_t* value) {
    if (!Ready()) return false;
    *value = static_cast<std::uint8_t>(pieces_[piece_][at_++]);
    return true;
  }
  bool U16(std::uint16_t* value) {
    std::uint8_t low = 0, high = 0;
    if (!U8(&low) || !U8(&high)) return false;
    *value = static_cast<std::uint16_t>(low | high << 8);
    return true;
  }
  bool U32(std::uint32_t* value) {
    std::uint16_t low = 0, high = 0;
    if (!U16(&low) || !U16(&high)) return false;
    *value = static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16;
    return true;
  }
  bool Skip(std::uint64_t count) {
    while (count > 0) {
      if (!Ready()) return false;
      const std::size_t take =
          static_cast<std::size_t>(std::min<std::uint64_t>(count, pieces_[piece_].size() - at_));
      at_ += take;
      count -= take;
    }
    return true;
  }

  // `count` characters, one byte each (Latin-1) unless `wide` (UTF-16LE),
  // appended to `out` in UTF-8.
  bool Chars(std::size_t count, bool wide, std::string* out) {
    char16_t high_surrogate = 0;
    while (count > 0) {
      if (at_ == pieces_[piece_].size()) {
        if (piece_ + 1 == pieces_.size()) return false;
        ++piece_;
        at_ = 0;
        std::uint8_t flags = 0;
        if (!U8(&flags)) return false;
        wide = (flags & 1) != 0;
      }
      const std::string_view piece = pieces_[piece_];
      if (!wide) {
        const auto c = static_cast<unsigned char>(piece[at_++]);
        Append(high_surrogate, c, out);
        high_surrogate = 0;
      } else {
        if (piece.size() - at_ < 2) return false;
        const char16_t unit = mirn::U16(piece, at_);
        at_ += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          if (high_surrogate != 0) AppendUtf8(U'\uFFFD', *out);
          high_surrogate = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF && high_surrogate != 0) {
          AppendUtf8(0x10000 + ((high_surrogate - 0xD800) << 10) + (unit - 0xDC00), *out);
          high_surrogate = 0;
        } else {
          Append(high_surrogate, unit, out);
          high_surrogate = 0;
        }
      }
      --count;
    }
    if (high_surrogate != 0) AppendUtf8(U'\uFFFD', *out);
    return true;
  }

  bool AtEnd() { return !Ready(); }

 private:
  // Whether a byte is left, moving to the next piece when this one is done.
  bool Ready() {
    while (at_ == pieces_[piece_].size()) {
      if (piece_ + 1 == pieces_.size()) return false;
      ++piece_;
      at_ = 0;
    }
    return true;
  }
  // A character; a surrogate without its pair and a NUL are no text.
  static void Append(char16_t pending, char32_t c, std::string* out) {
    if (pending != 0) AppendUtf8(U'\uFFFD', *out);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    AppendUtf8(c == 0 || surrogate ? U'\uFFFD' : c, *out);
  }

  std::vector<std::string_view> pieces_;
  std::size_t piece_ = 0;
  std::size_t at_ = 0;
};

// A string of 8 or 16 bits of length, a flags byte and its characters, as
// FORMAT, LABEL and STRING records hold it (rich-text runs after it unread).
bool UnicodeString(Pieces& in, bool short_length, std::string* out) {
  std::uint16_t count = 0;
  std::uint8_t flags = 0;
  if (short_length) {
    std::uint8_t count8 = 0;
    if (!in.U8(&count8)) return false;
    count = count8;
  } else if (!in.U16(&count)) {
    return false;
  }
  if (!in.U8(&flags)) return false;
  return in.Chars(count, (flags & 1) != 0, out);
}

// The shared strings of the SST record and its continuations, each read
// with its rich-text runs and phonetic block passed over.
void ReadSharedStrings(std::string_view stream, const Record& sst, SharedStrings* strings) {
  Pieces in(stream, sst);
  std::uint32_t total = 0, unique = 0;
  if (!in.U32(&total) || !in.U32(&unique)) return;
  // The count is a claim: as many as the record holds are taken, no more.
  std::string text;
  while (strings->size() < unique && !in.AtEnd()) {
    std::uint16_t count = 0;
    std::uint8_t flags = 0;
    std::uint16_t runs = 0;
    std::uint32_t phonetic = 0;
    if (!in.U16(&count) || !in.U8(&flags)) return;
    if ((flags & 0x08) != 0 && !in.U16(&runs)) return;
    if ((flags & 0x04) != 0 && !in.U32(&phonetic)) return;
    text.clear();
    if (!in.Chars(count, (flags & 1) != 0, &text) || !in.Skip(std::uint64_t{runs} * 4) ||
        !in.Skip(phonetic)) {
      return;
    }
    strings->Add(text);
  }
}

struct SheetEntry {
  std::string name;          // UTF-8
  std::uint32_t offset = 0;  // of its BOF record in the stream
};

// What the workbook's first records (the globals) say.
struct Globals {
  WorkbookError error = WorkbookError::kNone;
  std::string storage;             // the stream, when it had to be put together
  std::string_view stream;         // the Workbook stream
  std::vector<SheetEntry> sheets;  // the worksheets, in order
  SharedStrings strings;
  std::vector<int> xf_formats;         // the number format id of each XF; -1 unknown
  std::map<int, std::string> formats;  // of the FORMAT records, by id
  bool date1904 = false;

  // The format code of XF `xf`; false when unknown.
  bool FormatCode(std::size_t xf, std::string_view* code) const {
    if (xf >= xf_formats.size() || xf_formats[xf] < 0) return false;
    const int id = xf_formats[xf];
    const auto found = formats.find(id);
    *code = found != formats.end() ? std::string_view(found->second) : BuiltinFormatCode(id);
    return !code->empty();
  }
};

// The stream of the workbook (BIFF8 is "Workbook"; "Book" is BIFF5, older).
WorkbookError WorkbookStream(std::string_view bytes, std::string* storage,
                             std::string_view* stream) {
  const CompoundFile file(bytes);
  if (file.error() != WorkbookError::kNone) return file.error();
  // A workbook saved with a password to open holds its encrypted package.
  if (file.Has("EncryptedPackage") || file.Has("EncryptionInfo")) return WorkbookError::kEncrypted;
  const WorkbookError error = file.Read("Workbook", storage, stream);
  if (error == WorkbookError::kNoSheet) return WorkbookError::kUnsupported;
  if (error != WorkbookError::kNone) return error;
  if (stream->size() > 0xFFFFFFF0u) return WorkbookError::kTooLarge;
  return WorkbookError::kNone;
}

// BIFF8's first record: BOF of version 0x0600 and of the type asked for.
// Older versions (BIFF5 and before) are refused as not read.
WorkbookError CheckBof(const Record& record, std::uint16_t type) {
  const bool bof = record.type == kBof || record.type == 0x0009 || record.type == 0x0209 ||
                   record.type == 0x0409;
  if (!bof) return WorkbookError::kDamaged;
  if (record.type != kBof || record.data.size() < 4) return WorkbookError::kUnsupported;
  if (U16(record.data, 0) != kBiff8) return WorkbookError::kUnsupported;
  return U16(record.data, 2) == type ? WorkbookError::kNone : WorkbookError::kDamaged;
}

// Into `globals`, whose stream may be a view of its own storage.
void ReadGlobals(std::string_view bytes, Globals& globals) {
  if ((globals.error = WorkbookStream(bytes, &globals.storage, &globals.stream)) !=
      WorkbookError::kNone) {
    return;
  }
  const std::string_view stream = globals.stream;
  RecordCursor cursor(stream, 0);
  Record record;
  if (!cursor.Next(&record)) {
    globals.error = WorkbookError::kDamaged;
    return;
  }
  if ((globals.error = CheckBof(record, 0x0005)) != WorkbookError::kNone) return;
  bool ended = false;
  while (!ended && cursor.Next(&record)) {
    const std::string_view data = record.data;
    switch (record.type) {
      case kEof: ended = true; break;
      case kFilePass: globals.error = WorkbookError::kEncrypted; return;
      case kDateMode: globals.date1904 = data.size() >= 2 && U16(data, 0) == 1; break;
      case kXf: globals.xf_formats.push_back(data.size() >= 4 ? U16(data, 2) : -1); break;
      case kFormat: {
        if (data.size() < 2) break;
        Pieces in(data.substr(2));
        std::string code;
        if (UnicodeString(in, false, &code)) globals.formats[U16(data, 0)] = std::move(code);
        break;
      }
      case kBoundSheet: {
        // Its name must lie within the record; a sheet past the stream is
        // no sheet.
        Pieces in(data.size() >= 6 ? data.substr(6) : std::string_view());
        SheetEntry sheet;
        if (data.size() < 8 || !UnicodeString(in, true, &sheet.name) ||
            U32(data, 0) >= stream.size()) {
          globals.error = WorkbookError::kDamaged;
          return;
        }
        sheet.offset = U32(data, 0);
        if (static_cast<unsigned char>(data[5]) == 0) globals.sheets.push_back(std::move(sheet));
        break;
      }
      case kSst: ReadSharedStrings(stream, record, &globals.strings); break;
      default: break;
    }
  }
  if (!ended) globals.error = WorkbookError::kDamaged;
}

// A cell of a sheet as its record holds it: where its value is in the
// stream, read only when the cell is written (a short cell may name a long
// shared string a million times).
enum class CellKind : std::uint8_t {
  kNumber,
  kRk,
  kShared,
  kLabel,
  kFormulaString,
  kBool,
  kError,
  kUnreadable
};

struct CellAt {
  std::uint32_t row = 0;
  std::uint16_t column = 0;
  std::uint16_t xf = 0;
  std::uint32_t at = 0;  // the value (number, RK, string index) or its record
  CellKind kind = CellKind::kUnreadable;
  std::uint8_t value = 0;  // a boolean or an error code
};

std::string ErrorText(std::uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    case 0x2B: return "#GETTING_DATA";
    default: return "";
  }
}

class SheetReader {
 public:
  SheetReader(const Globals& globals, const SheetEntry& sheet, TableBuilder& table,
              std::uint64_t most_bytes)
      : globals_(globals),
        stream_(globals.stream),
        sheet_(sheet),
        table_(table),
        most_bytes_(most_bytes) {}

  WorkbookError Read() {
    RecordCursor cursor(stream_, sheet_.offset);
    Record record;
    if (!cursor.Next(&record)) return WorkbookError::kDamaged;
    if (const WorkbookError error = CheckBof(record, kWorksheetBof);
        error != WorkbookError::kNone) {
      return error;
    }
    // The spreadsheet writes its cells in order, and then they go straight
    // to the table; a file that does not is read by the cells' places all
    // the same, its cells gathered and put in order first.
    pass_ = Pass::kCheckOrder;
    Scan(cursor);
    pass_ = in_order_ ? Pass::kWrite : Pass::kGather;
    table_.Reserve(stream_.size());
    Scan(cursor);
    if (pass_ == Pass::kGather) WriteGathered();
    return too_large_ ? WorkbookError::kTooLarge : WorkbookError::kNone;
  }

 private:
  enum class Pass { kCheckOrder, kWrite, kGather };

  // The records after the sheet's BOF up to its EOF. Charts within the
  // sheet are substreams of their own, BOF to EOF.
  void Scan(RecordCursor cursor) {
    Record record;
    int depth = 1;
    while (depth > 0 && !too_large_ && cursor.Next(&record)) {
      if (record.type == kBof) ++depth;
      if (record.type == kEof) --depth;
      if (depth == 1) Take(record, cursor);
    }
    if (depth > 0 && !too_large_) {
      Note({LeftOutKind::kSheetCutShort, {sheet_.name}});
    }
  }

  // Said once: in the pass that writes.
  void Note(LeftOutNote note) {
    if (pass_ != Pass::kCheckOrder) table_.NoteLeftOut(std::move(note));
  }

  static bool Before(const CellAt& a, const CellAt& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  }

  void Add(std::size_t row, std::size_t column, std::uint16_t xf, std::size_t at, CellKind kind,
           std::uint8_t value = 0) {
    if (column >= kColumnCount) {
      Note({LeftOutKind::kCellOutsideTable,
            {sheet_.name, std::to_string(row + 1), std::to_string(column + 1)}});
      return;
    }
    const CellAt cell{static_cast<std::uint32_t>(row),
                      static_cast<std::uint16_t>(column),
                      xf,
                      static_cast<std::uint32_t>(at),
                      kind,
                      value};
    switch (pass_) {
      case Pass::kCheckOrder:
        if (any_cell_ && !Before(last_, cell)) in_order_ = false;
        last_ = cell;
        any_cell_ = true;
        return;
      case Pass::kWrite: return Write(cell);
      case Pass::kGather: cells_.push_back(cell); return;
    }
  }

  void Take(const Record& record, const RecordCursor& cursor) {
    const std::string_view data = record.data;
    const std::size_t at = record.offset + 4;
    const auto unreadable = [&] {
      if (data.size() >= 4) {
        Add(U16(data, 0), U16(data, 2), 0, at, CellKind::kUnreadable);
      } else {
        Note({LeftOutKind::kCellRecordDamaged, {sheet_.name}});
      }
    };
    switch (record.type) {
      case kNumber:
        if (data.size() < 14) return unreadable();
        return Add(U16(data, 0), U16(data, 2), U16(data, 4), at + 6, CellKind::kNumber);
      case kRk:
        if (data.size() < 10) return unreadable();
        return Add(U16(data, 0), U16(data, 2), U16(data, 4), at + 6, CellKind::kRk);
      case kMulRk: {
        // The row, the first column, (XF, RK) pairs and the last column.
        if (data.size() < 12 || (data.size() - 6) % 6 != 0) return unreadable();
        const std::size_t count = (data.size() - 6) / 6;
        const std::size_t first = U16(data, 2);
        if (U16(data, data.size() - 2) != first + count - 1) return unreadable();
        for (std::size_t i = 0; i < count; ++i) {
          Add(U16(data, 0), first + i, U16(data, 4 + 6 * i), at + 6 + 6 * i, CellKind::kRk);
        }
        return;
      }
      case kLabelSst:
        if (data.size() < 10) return unreadable();
        return Add(U16(data, 0), U16(data, 2), U16(data, 4), at + 6, CellKind::kShared);
      case kLabel:
      case kRString:
        if (data.size() < 9) return unreadable();
        return Add(U16(data, 0), U16(data, 2), U16(data, 4), record.offset, CellKind::kLabel);
      case kBoolErr:
        if (data.size() < 8) return unreadable();
        return Add(U16(data, 0), U16(data, 2), U16(data, 4), at,
                   data[7] != 0 ? CellKind::kError : CellKind::kBool,
                   static_cast<std::uint8_t>(data[6]));
      case kFormula: return TakeFormula(record, cursor);
      default: return;
    }
  }

  // A formula's cached result: a number, or a marker (its last two bytes
  // 0xFFFF) of a string in the next STRING record, a boolean, an error or
  // an empty string.
  void TakeFormula(const Record& record, const RecordCursor& cursor) {
    const std::string_view data = record.data;
    if (data.size() < 4) return Note({LeftOutKind::kFormulaRecordDamaged, {sheet_.name}});
    const std::size_t row = U16(data, 0), column = U16(data, 2);
    if (data.size() < 14) return Add(row, column, 0, 0, CellKind::kUnreadable);
    const std::uint16_t xf = U16(data, 4);
    if (U16(data, 12) != 0xFFFF) {
      return Add(row, column, xf, record.offset + 4 + 6, CellKind::kNumber);
    }
    switch (static_cast<unsigned char>(data[6])) {
      case 0: {
        // The string follows, after the formula's shared or array parts.
        RecordCursor next = cursor;
        Record string;
        while (next.Next(&string)) {
          if (string.type == kShrFmla || string.type == kArray || string.type == kTable) continue;
          if (string.type == kString) {
            return Add(row, column, xf, string.offset, CellKind::kFormulaString);
          }
          break;
        }
        return Add(row, column, xf, 0, CellKind::kUnreadable);
      }
      case 1: return Add(row, column, xf, 0, CellKind::kBool, static_cast<std::uint8_t>(data[8]));
      case 2: return Add(row, column, xf, 0, CellKind::kError, static_cast<std::uint8_t>(data[8]));
      case 3: return;  // an empty string
      default: return Add(row, column, xf, 0, CellKind::kUnreadable);
    }
  }

  // The text of a cell; nothing when it cannot be read.
  std::optional<std::string> Text(const CellAt& cell) {
    switch (cell.kind) {
      case CellKind::kNumber: return Number(cell, F64(stream_, cell.at));
      case CellKind::kRk: return Number(cell, RkValue(U32(stream_, cell.at)));
      // A boolean is a number to the spreadsheet, shown by its format.
      case CellKind::kBool: return Number(cell, cell.value != 0 ? 1 : 0);
      case CellKind::kShared: {
        const std::uint32_t index = U32(stream_, cell.at);
        if (index >= globals_.strings.size()) return std::nullopt;
        return ShownText(cell, std::string(globals_.strings[index]));
      }
      case CellKind::kLabel:
      case CellKind::kFormulaString: {
        RecordCursor cursor(stream_, cell.at);
        Record record;
        cursor.Next(&record);
        Pieces in =
            cell.kind == CellKind::kLabel ? Pieces(record.data.substr(6)) : Pieces(stream_, record);
        std::string text;
        if (!UnicodeString(in, false, &text)) return std::nullopt;
        return ShownText(cell, std::move(text));
      }
      case CellKind::kError: {
        std::string text = ErrorText(cell.value);
        if (text.empty()) return std::nullopt;
        return text;
      }
      case CellKind::kUnreadable: return std::nullopt;
    }
    return std::nullopt;
  }

  // The format of a cell's XF, read once for all the cells of that XF; an XF
  // that names no format the workbook holds shows as the general format.
  struct XfFormat {
    bool known = false;
    std::string code;
    NumberFormat format;
  };
  const XfFormat& FormatOf(const CellAt& cell) {
    auto found = formats_.find(cell.xf);
    if (found != formats_.end()) return found->second;
    std::string_view code;
    const bool known = globals_.FormatCode(cell.xf, &code);
    return formats_
        .emplace(cell.xf, XfFormat{known, std::string(code), NumberFormat(known ? code : "General")})
        .first->second;
  }

  // A text as its cell's format shows it: the text section puts words
  // around it ("TEL "@); a format without one leaves it as it is.
  std::string ShownText(const CellAt& cell, std::string text) {
    const XfFormat& xf = FormatOf(cell);
    return xf.known && xf.format.changes_text() ? xf.format.ShowText(text) : text;
  }

  std::string Number(const CellAt& cell, double value) {
    const XfFormat& xf = FormatOf(cell);
    const ShownNumber shown = xf.format.Show(value, globals_.date1904);
    if ((!xf.known || !shown.understood) && !format_noted_[cell.column]) {
      format_noted_[cell.column] = true;
      Note({LeftOutKind::kFormatNotInterpreted,
            {sheet_.name, ColumnLetters(cell.column), xf.known ? xf.code : std::string("?")}});
    }
    return shown.text;
  }

  void Write(const CellAt& cell) {
    const std::optional<std::string> text = Text(cell);
    if (!text) {
      Note(CellNote(LeftOutKind::kCellUnreadable, sheet_.name, cell.row, cell.column));
      return;
    }
    table_.SetCell(cell.row, cell.column, *text);
    too_large_ = table_.bytes() > most_bytes_;
  }

  void WriteGathered() {
    std::stable_sort(cells_.begin(), cells_.end(), Before);
    for (std::size_t i = 0; i < cells_.size() && !too_large_; ++i) {
      if (i > 0 && !Before(cells_[i - 1], cells_[i])) {
        Note(CellNote(LeftOutKind::kCellTwice, sheet_.name, cells_[i].row, cells_[i].column));
        continue;
      }
      Write(cells_[i]);
    }
  }

  const Globals& globals_;
  std::string_view stream_;
  const SheetEntry& sheet_;
  TableBuilder& table_;
  std::uint64_t most_bytes_;
  Pass pass_ = Pass::kCheckOrder;
  bool in_order_ = true;
  bool any_cell_ = false;
  CellAt last_;
  std::vector<CellAt> cells_;  // gathered, when out of order
  bool too_large_ = false;
  bool format_noted_[kColumnCount] = {};
  std::map<std::uint16_t, XfFormat> formats_;  // by XF
};

}  // namespace
}  // namespace biff

SheetNames XlsSheetNames(std::string_view bytes) {
  SheetNames names;
  biff::Globals globals;
  biff::ReadGlobals(bytes, globals);
  if ((names.error = globals.error) != WorkbookError::kNone) return names;
  for (biff::SheetEntry& sheet : globals.sheets) names.names.push_back(std::move(sheet.name));
  return names;
}

WorkbookError ReadXlsSheet(std::string_view bytes, std::size_t sheet, TableBuilder& table,
                           const WorkbookLimits& limits) {
  biff::Globals globals;
  biff::ReadGlobals(bytes, globals);
  if (globals.error != WorkbookError::kNone) return globals.error;
  if (sheet >= globals.sheets.size()) return WorkbookError::kNoSheet;
  biff::SheetReader reader(globals, globals.sheets[sheet], table, limits.max_entry_bytes);
  return reader.Read();
}

}  // namespace mirn
