// Office Open XML workbooks: the workbook names its sheets, its relationships
// name their parts, the styles tell which cells are dates, the shared strings
// hold the texts, and the sheet is streamed row by row.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sheets/cell_values.h"
#include "core/sheets/number_format.h"
#include "core/sheets/shared_strings.h"
#include "core/sheets/sheet_places.h"
#include "core/text/cp932.h"
#include "core/sheets/workbook_readers.h"
#include "core/sheets/xml_stream.h"
#include "core/sheets/zip_entries.h"

namespace mirn {

namespace {

// Rows are parsed in runs of about this much XML, a run a thread.
constexpr std::size_t kSheetRunBytes = 256 << 10;

struct SheetEntry {
  std::string name;
  std::string relation;  // r:id
};

// Compared byte by byte: find_first_not_of looks each byte up in its set,
// a search of its own for every digit of every cell.
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "_x000D_" and its like stand for characters XML cannot carry.
std::string DecodedXstring(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The escape is seven characters long, with its closing "_" at i + 6; the size check keeps
    // that index inside the text.
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      char* end = nullptr;
      const std::string hex(text.substr(i + 2, 4));
      const long code = std::strtol(hex.c_str(), &end, 16);
      // strtol must have used all four characters, otherwise the text is kept as written:
      // "_xZZZZ_" stays "_xZZZZ_".
      if (end == hex.c_str() + 4) {
        AppendUtf8(static_cast<char32_t>(code), out);
        // Together with the loop's own step this passes the whole escape, and its result is not
        // scanned again: "_x005F_x000D_" gives the literal text "_x000D_".
        i += 6;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The parts a relationships file names, by id, and the target of a type.
struct Relationships {
  std::map<std::string, std::string> targets;
  std::map<std::string, std::string> by_type;  // the last word of the type
};

class RelationshipsHandler : public XmlHandler {
 public:
  explicit RelationshipsHandler(Relationships& found) : found_(found) {}
  void Start(std::string_view name, const char** attributes) override {
    if (name != "Relationship") return;
    const char* id = XmlAttribute(attributes, "Id");
    const char* target = XmlAttribute(attributes, "Target");
    const char* type = XmlAttribute(attributes, "Type");
    // The type may be missing, but an entry without an id or a target cannot be looked up and is
    // skipped.
    if (id == nullptr || target == nullptr) return;
    found_.targets[id] = target;
    if (type != nullptr) {
      const std::string_view t(type);
      // Without a "/" rfind gives npos, and npos + 1 is 0, so the whole type is the key. When
      // several entries share a type, the last one stays.
      found_.by_type[std::string(t.substr(t.rfind('/') + 1))] = target;
    }
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}

 private:
  Relationships& found_;
};

// A target relative to the folder of the part that names it.
std::string PartPath(const std::string& folder, const std::string& target) {
  // A leading "/" means the root of the archive: the folder is ignored, and the slash is dropped
  // because entry names carry none.
  if (!target.empty() && target[0] == '/') return target.substr(1);
  std::string path = folder + target;
  // "../" steps back out of the folder.
  for (std::size_t up; (up = path.find("/../")) != std::string::npos;) {
    // For "xl/worksheets/../styles.xml", up is 13 and start is 2, so 14 characters from index 3 go
    // and "xl/styles.xml" is left. Without an earlier slash the cut begins at 0: "xl/../a.xml"
    // gives "a.xml". Each pass shortens the path, so the loop ends.
    const std::size_t start = path.rfind('/', up == 0 ? 0 : up - 1);
    path.erase(start == std::string::npos ? 0 : start + 1,
               up + 4 - (start == std::string::npos ? 0 : start + 1));
  }
  return path;
}

// Gathers the sheets in document order. Their place in the vector is the sheet number that
// XlsxSheetNames implies and ReadXlsxSheet takes, so an entry with missing attributes is kept with
// empty strings.
class WorkbookHandler : public XmlHandler {
 public:
  void Start(std::string_view name, const char** attributes) override {
    if (name == "sheet") {
      const char* sheet_name = XmlAttribute(attributes, "name");
      // Written as "r:id" in the file; the prefix is gone by the time the attributes arrive here.
      const char* id = XmlAttribute(attributes, "id");
      sheets.push_back({sheet_name != nullptr ? sheet_name : "", id != nullptr ? id : ""});
    } else if (name == "workbookPr") {
      const char* date1904_value = XmlAttribute(attributes, "date1904");
      date1904 = date1904_value != nullptr &&
                 (std::string_view(date1904_value) == "1" ||
                  std::string_view(date1904_value) == "true");
    }
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}

  std::vector<SheetEntry> sheets;
  bool date1904 = false;
};

// The number format of every cell style (cellXfs), its code as the
// workbook's numFmt elements or the built-in ids give it.
struct CellStyle {
  std::string code;
  NumberFormat format;
  DateParts parts;  // of a cell that holds an ISO date (t="d")
};

class StylesHandler : public XmlHandler {
 public:
  void Start(std::string_view name, const char** attributes) override {
    if (name == "numFmt") {
      const char* id = XmlAttribute(attributes, "numFmtId");
      const char* code = XmlAttribute(attributes, "formatCode");
      if (id != nullptr && code != nullptr) custom_[std::atoi(id)] = code;
    } else if (name == "cellXfs") {
      in_cell_xfs_ = true;
    } else if (name == "xf" && in_cell_xfs_) {
      const char* id = XmlAttribute(attributes, "numFmtId");
      const int format = id != nullptr ? std::atoi(id) : 0;
      const auto custom = custom_.find(format);
      std::string code = custom != custom_.end() ? custom->second
                                                 : std::string(BuiltinFormatCode(format));
      // An id neither the workbook nor the built-in list names is shown in
      // the general format, as the spreadsheet shows it.
      NumberFormat number_format(code);
      const DateParts parts = DatePartsOfFormat(code);
      styles.push_back({std::move(code), std::move(number_format), parts});
    }
  }
  void End(std::string_view name) override {
    if (name == "cellXfs") in_cell_xfs_ = false;
  }
  void Text(std::string_view) override {}

  std::vector<CellStyle> styles;

 private:
  std::map<int, std::string> custom_;
  bool in_cell_xfs_ = false;
};

// The texts of <si> entries: runs joined, phonetic readings (<rPh>) left out.
class SharedStringsHandler : public XmlHandler {
 public:
  void Start(std::string_view name, const char** /*attributes*/) override {
    if (name == "si") {
      text_.clear();
    } else if (name == "rPh") {
      ++in_phonetic_;
    } else if (name == "t" && in_phonetic_ == 0) {
      in_text_ = true;
    }
  }
  void End(std::string_view name) override {
    if (name == "si") {
      strings.Add(DecodedXstring(text_));
    } else if (name == "rPh") {
      --in_phonetic_;
    } else if (name == "t") {
      in_text_ = false;
    }
  }
  void Text(std::string_view text) override {
    if (in_text_) text_.append(text);
  }
  // Whether no text or phonetic reading stands open.
  bool BetweenTexts() const { return !in_text_ && in_phonetic_ == 0; }

  SharedStrings strings;

 private:
  std::string text_;
  int in_phonetic_ = 0;
  bool in_text_ = false;
};

// Where the cells of a sheet go as they are read: the table, or what a run
// of rows read on a thread of its own keeps for it.
class CellSink {
 public:
  virtual ~CellSink() = default;
  // A cell with a place on the sheet, and the text it shows.
  virtual void Cell(std::uint64_t row, std::uint64_t column, std::string_view shown) = 0;
  virtual void Note(LeftOutNote note) = 0;
  // A format not understood, met in column `column`: noted once a column.
  virtual void FormatNotShown(std::uint64_t column, std::string_view code) = 0;
  // The records would grow past their bound: the sheet is refused.
  virtual bool too_large() const { return false; }
};

// The cells set in the table. Small cells that name long strings again and
// again, or a few cells far apart, may make records beyond any measure:
// they are refused as an oversized workbook.
class TableCells : public CellSink {
 public:
  TableCells(TableBuilder& table, std::uint64_t most_bytes, std::string_view sheet_name)
      : table_(table), most_bytes_(most_bytes), sheet_name_(sheet_name) {
    // Noted once the table is finished, when the workbook is gone.
    table_.OnReplaced([sheet = std::string(sheet_name)](std::size_t row, std::size_t column) {
      return CellNote(LeftOutKind::kCellReplaced, sheet, row, column);
    });
  }
  void Cell(std::uint64_t row, std::uint64_t column, std::string_view shown) override {
    WithinBound(row, [&] {
      table_.SetCell(static_cast<std::size_t>(row), static_cast<std::size_t>(column), shown);
    });
  }
  // A cell as AppendCellText wrote it.
  void ConvertedCell(std::uint64_t row, std::uint64_t column, std::string_view cp932,
                     const char32_t* unmapped, std::size_t unmapped_count) {
    WithinBound(row, [&] {
      table_.SetConvertedCell(static_cast<std::size_t>(row), static_cast<std::size_t>(column),
                              cp932, unmapped, unmapped_count);
    });
  }
  void Note(LeftOutNote note) override { table_.NoteLeftOut(std::move(note)); }
  void FormatNotShown(std::uint64_t column, std::string_view code) override {
    if (noted_columns_.size() <= column) noted_columns_.resize(column + 1);
    if (noted_columns_[column]) return;
    noted_columns_[column] = true;
    table_.NoteLeftOut(FormatNotShownNote(sheet_name_, static_cast<std::size_t>(column), code));
  }
  bool too_large() const override { return too_large_; }

 private:
  // Sets a cell in row `row` by `set` unless the records would pass their
  // bound at once; notes whether they have passed it since.
  template <class Set>
  void WithinBound(std::uint64_t row, const Set& set) {
    if (table_.WouldPass(static_cast<std::size_t>(row), most_bytes_)) {
      too_large_ = true;
      return;
    }
    set();
    too_large_ = table_.FinishedBytes() > most_bytes_;
  }

  TableBuilder& table_;
  std::uint64_t most_bytes_;
  std::string_view sheet_name_;
  std::vector<bool> noted_columns_;  // whose format not understood was noted
  bool too_large_ = false;
};

// What a run of rows gave its cells, in order, the texts already CP932.
class RecordedCells : public CellSink {
 public:
  void Cell(std::uint64_t row, std::uint64_t column, std::string_view shown) override {
    const std::size_t at = text_.size();
    const std::size_t unmapped_at = unmapped_.size();
    AppendCellText(shown, CellText::kUtf8, text_, unmapped_);
    entries_.push_back({Kind::kCell, row, column, at, text_.size() - at, unmapped_at,
                        unmapped_.size() - unmapped_at});
  }
  void Note(LeftOutNote note) override {
    entries_.push_back({Kind::kNote, 0, 0, notes_.size(), 0, 0, 0});
    notes_.push_back(std::move(note));
  }
  void FormatNotShown(std::uint64_t column, std::string_view code) override {
    const std::size_t at = text_.size();
    text_.insert(text_.end(), code.begin(), code.end());
    entries_.push_back({Kind::kFormat, 0, column, at, code.size(), 0, 0});
  }
  void Clear() {
    entries_.clear();
    notes_.clear();
    text_.clear();
    unmapped_.clear();
  }
  // Hands the cells on to `to`; false once it refuses the sheet.
  bool HandOn(TableCells& to) {
    const std::string_view text(text_.data(), text_.size());
    for (const Entry& entry : entries_) {
      switch (entry.kind) {
        case Kind::kCell:
          to.ConvertedCell(entry.row, entry.column, text.substr(entry.at, entry.size),
                           unmapped_.data() + entry.unmapped_at, entry.unmapped_count);
          if (to.too_large()) return false;
          break;
        case Kind::kNote: to.Note(std::move(notes_[entry.at])); break;
        case Kind::kFormat: to.FormatNotShown(entry.column, text.substr(entry.at, entry.size)); break;
      }
    }
    return true;
  }

 private:
  enum class Kind : unsigned char { kCell, kNote, kFormat };
  struct Entry {
    Kind kind;
    std::uint64_t row;
    std::uint64_t column;
    std::size_t at;  // in text_, or notes_
    std::size_t size;
    std::size_t unmapped_at;
    std::size_t unmapped_count;
  };
  std::vector<Entry> entries_;
  std::vector<LeftOutNote> notes_;
  ByteBuffer text_;
  std::vector<char32_t> unmapped_;
};

// A run of shared strings read on a thread of its own, its strings kept to
// be added once those before are. Sure when it starts and ends between
// texts: an entry's text is cleared where it starts, within the run.
class StringsRun : public RunReader {
 public:
  explicit StringsRun(SharedStringsHandler& all) : all_(all) {}
  void Start(std::string_view name, const char** attributes) override {
    handler_.Start(name, attributes);
  }
  void End(std::string_view name) override { handler_.End(name); }
  void Text(std::string_view text) override { handler_.Text(text); }
  void PrologParsed() override {
    handler_.strings = SharedStrings();
    starts_between_texts_ = handler_.BetweenTexts();
  }
  bool Sure() const override { return starts_between_texts_ && handler_.BetweenTexts(); }
  bool HandOn() override {
    all_.strings.Add(handler_.strings);
    return true;
  }

 private:
  SharedStringsHandler& all_;
  SharedStringsHandler handler_;
  bool starts_between_texts_ = false;
};

// The cells of a sheet, each placed by its reference (or, without one, after
// the cell before it, in the row of its <row>), as Excel and LibreOffice
// place them; what cannot be placed is noted, naming where.
class SheetHandler : public XmlHandler {
 public:
  SheetHandler(CellSink& cells, const SharedStrings& strings,
               const std::vector<CellStyle>& styles, bool date1904, std::string_view sheet_name)
      : cells_(cells),
        strings_(strings),
        styles_(styles),
        date1904_(date1904),
        sheet_name_(sheet_name) {}

  bool Done() const override { return cells_.too_large(); }

  // Whether no element read stands open (a cell, its value or text, a
  // phonetic reading): what follows is read as if from the sheet's start.
  bool BetweenCells() const {
    return !in_cell_ && !in_value_ && !in_inline_ && in_phonetic_ == 0;
  }
  // From here on, whether the first row or cell met leans on the rows
  // before it (leant): a cell before any row, a row without a number read.
  void BeginRun() {
    met_row_or_cell_ = false;
    leant_ = false;
  }
  bool leant() const { return leant_; }
  // Where `from` stands in the rows, taken as the place to go on from.
  void GoOnFrom(const SheetHandler& from) {
    row_ = from.row_;
    next_row_ = from.next_row_;
    row_place_ = from.row_place_;
    row_number_ = from.row_number_;
    row_noted_ = from.row_noted_;
    next_column_ = from.next_column_;
  }

  void Start(std::string_view name, const char** attributes) override {
    if (name == "row") {
      const char* r = XmlAttribute(attributes, "r");
      row_place_ = CellPlace::kWithin;
      if (r == nullptr) {
        row_ = next_row_;
      } else if ((row_place_ = RowNumber(r, &row_)) == CellPlace::kUnreadable) {
        row_ = next_row_;  // what follows counts on from the row before
      }
      if (!met_row_or_cell_) leant_ = r == nullptr || row_place_ == CellPlace::kUnreadable;
      met_row_or_cell_ = true;
      if (row_place_ != CellPlace::kUnreadable) next_row_ = row_ + 1;
      // Kept for a note only: most rows need none.
      if (row_place_ != CellPlace::kWithin) row_number_ = r;
      row_noted_ = false;
      next_column_ = 0;
    } else if (name == "c") {
      if (!met_row_or_cell_) leant_ = true;
      met_row_or_cell_ = true;
      const char* r = XmlAttribute(attributes, "r");      has_reference_ = r != nullptr;
      if (r != nullptr) {
        place_ = CellReference(r, &cell_row_, &column_);
      } else {
        cell_row_ = row_;
        column_ = next_column_;
        place_ = row_place_ == CellPlace::kUnreadable ? CellPlace::kUnreadable
                 : cell_row_ < kSheetRows && column_ < kSheetColumns ? CellPlace::kWithin
                                                                     : CellPlace::kBeyond;
      }
      if (r == nullptr || place_ != CellPlace::kUnreadable) next_column_ = column_ + 1;
      if (r != nullptr && place_ != CellPlace::kWithin) reference_ = r;
      type_ = TypeOf(XmlAttribute(attributes, "t"));
      const char* s = XmlAttribute(attributes, "s");
      const std::size_t style = s != nullptr ? static_cast<std::size_t>(std::atol(s)) : 0;
      style_ = style < styles_.size() ? &styles_[style] : nullptr;
      if (style_ != nullptr && style_->format.general()) style_ = nullptr;
      value_.clear();
      inline_.clear();
      has_value_ = false;
      in_cell_ = true;
    } else if (in_cell_ && name == "v") {
      in_value_ = true;
      has_value_ = true;
    } else if (in_cell_ && name == "rPh") {
      ++in_phonetic_;
    } else if (in_cell_ && name == "t" && in_phonetic_ == 0) {
      in_inline_ = true;
    }
  }

  void End(std::string_view name) override {
    if (name == "v") {
      in_value_ = false;
    } else if (name == "t") {
      in_inline_ = false;
    } else if (name == "rPh") {
      --in_phonetic_;
    } else if (name == "c" && in_cell_) {
      in_cell_ = false;
      missing_string_.reset();
      const std::string_view shown = Shown();
      if (shown.empty() && !missing_string_) return;
      if (place_ != CellPlace::kWithin) {
        NotePlace();
      } else if (missing_string_) {
        cells_.Note(CellNote(missing_string_->kind, sheet_name_, cell_row_, column_,
                             missing_string_->values));
      } else {
        cells_.Cell(cell_row_, column_, shown);
      }
    }
  }

  void Text(std::string_view text) override {
    // The parser may split one value over several calls, so the pieces are joined.
    if (in_value_) value_.append(text);
    if (in_inline_) inline_.append(text);
  }

 private:
  // Why a cell that holds something has no place on the sheet.
  void NotePlace() {
    if (has_reference_) {
      cells_.Note({place_ == CellPlace::kUnreadable ? LeftOutKind::kReferenceUnreadable
                          : cell_row_ >= kSheetRows        ? LeftOutKind::kReferenceBelowRows
                                                           : LeftOutKind::kReferenceRightOfColumns,
                          {std::string(sheet_name_), CutForNote(reference_)}});
    } else if (row_place_ == CellPlace::kUnreadable) {
      // Once for the row: none of its cells without a reference has a place.
      if (!row_noted_) {
        cells_.Note({LeftOutKind::kRowNumberUnreadable, {std::string(sheet_name_), CutForNote(row_number_)}});
      }
      row_noted_ = true;
    } else {
      // A row number past any count is named as written.
      LeftOutNote note = CellNote(cell_row_ >= kSheetRows ? LeftOutKind::kCellBelowRows
                                                          : LeftOutKind::kCellRightOfColumns,
                                  sheet_name_, cell_row_, column_);
      if (row_place_ == CellPlace::kBeyond && row_number_.size() > 18) {
        note.values[1] = row_number_.substr(0, 40);
      }
      cells_.Note(std::move(note));
    }
  }

  // The shared string a cell names by its index, or nothing and the reason
  // in missing_string_.
  std::string_view SharedString() {
    constexpr std::string_view kXmlSpace = " \t\r\n";
    std::string_view index(value_);
    index.remove_prefix(std::min(index.find_first_not_of(kXmlSpace), index.size()));
    index.remove_suffix(index.size() - (index.find_last_not_of(kXmlSpace) + 1));
    if (index.empty()) {
      if (has_value_) missing_string_ = LeftOutNote{LeftOutKind::kSharedStringWithoutIndex, {}};
      return {};
    }
    if (!AllDigits(index)) {
      missing_string_ = LeftOutNote{LeftOutKind::kSharedStringBadIndex, {CutForNote(index)}};
      return {};
    }
    std::size_t number = 0;
    for (const char c : index) {
      number = number * 10 + static_cast<std::size_t>(c - '0');
      if (number >= strings_.size()) break;  // more digits only take it further
    }
    if (number < strings_.size()) return strings_[number];
    missing_string_ = LeftOutNote{LeftOutKind::kSharedStringMissing, {std::string(index.substr(0, 40))}};
    return {};
  }

  enum class Type { kNumber, kShared, kInline, kFormulaText, kError, kBoolean, kDate };

  // A missing or unknown type is read as a number, which is the format's default.
  static Type TypeOf(const char* t) {
    if (t == nullptr) return Type::kNumber;
    const std::string_view type(t);
    if (type == "s") return Type::kShared;
    if (type == "inlineStr") return Type::kInline;
    if (type == "str") return Type::kFormulaText;
    if (type == "e") return Type::kError;
    if (type == "b") return Type::kBoolean;
    if (type == "d") return Type::kDate;
    return Type::kNumber;
  }

  // The text shown, which may stand in shown_.
  std::string_view Shown() {
    switch (type_) {
      case Type::kShared: return ShownText(SharedString());
      case Type::kInline: return ShownText(shown_ = DecodedXstring(inline_));
      case Type::kFormulaText: return ShownText(shown_ = DecodedXstring(value_));
      case Type::kError: return value_;
      case Type::kBoolean:
        if (value_.empty()) return {};
        if (style_ != nullptr) return Formatted(value_ == "1" || value_ == "true" ? 1 : 0);
        return value_ == "1" || value_ == "true" ? "TRUE" : "FALSE";
      case Type::kDate:
        return shown_ = IsoDateText(value_, style_ != nullptr ? style_->parts : DateParts{});
      case Type::kNumber: break;
    }
    if (value_.empty()) return {};
    char* end = nullptr;
    const double number = std::strtod(value_.c_str(), &end);
    if (end == value_.c_str()) return value_;
    if (style_ != nullptr) return Formatted(number);
    // An integer as it stands needs no formatting.
    const std::size_t digits = value_[0] == '-' ? 1 : 0;
    if (*end == '\0' && value_.size() < 16 && value_.size() > digits && value_[digits] != '0' &&
        AllDigits(std::string_view(value_).substr(digits))) {
      return value_;
    }
    return shown_ = GeneralNumber(number);
  }

  // A number as its cell's format shows it; a format not understood gives
  // the plain value, and a note for the column.
  std::string_view Formatted(double number) {
    ShownNumber shown = style_->format.Show(number, date1904_);
    if (!shown.understood) cells_.FormatNotShown(column_, style_->code);
    return shown_ = std::move(shown.text);
  }

  // A text as its cell's format shows it ("\"TEL \"@"); `text` stays
  // where it is when the format leaves it as it is.
  std::string_view ShownText(std::string_view text) {
    if (style_ == nullptr || !style_->format.changes_text()) return text;
    std::string shown = style_->format.ShowText(text);
    return shown_ = std::move(shown);
  }

  CellSink& cells_;
  const SharedStrings& strings_;
  const std::vector<CellStyle>& styles_;
  bool date1904_;
  std::string_view sheet_name_;
  bool met_row_or_cell_ = false;
  bool leant_ = false;
  std::uint64_t row_ = 0;  // of the <row>, from 0
  std::uint64_t next_row_ = 0;
  CellPlace row_place_ = CellPlace::kWithin;
  std::string row_number_;  // as written, when it is no row of the sheet
  bool row_noted_ = false;
  std::uint64_t cell_row_ = 0;
  std::uint64_t column_ = 0;
  std::uint64_t next_column_ = 0;
  CellPlace place_ = CellPlace::kWithin;
  bool has_reference_ = false;
  std::string reference_;  // as written, of a cell not placed
  bool has_value_ = false;
  std::optional<LeftOutNote> missing_string_;  // its kind and what follows the place
  Type type_ = Type::kNumber;
  const CellStyle* style_ = nullptr;  // none for the general format
  std::string shown_;
  std::string value_;
  std::string inline_;
  bool in_cell_ = false;
  bool in_value_ = false;
  bool in_inline_ = false;
  int in_phonetic_ = 0;
};

// A run of a sheet's rows read on a thread of its own, its cells kept to be
// set once the rows before are. Sure when it starts and ends between cells
// and its first row is numbered: it then sets what the rows would set read
// in line after any rows before them.
class SheetRun : public RunReader {
 public:
  SheetRun(SheetHandler& sheet, TableCells& table, const SharedStrings& strings,
           const std::vector<CellStyle>& styles, bool date1904, std::string_view sheet_name)
      : sheet_(sheet), table_(table), handler_(cells_, strings, styles, date1904, sheet_name) {}
  void Start(std::string_view name, const char** attributes) override {
    handler_.Start(name, attributes);
  }
  void End(std::string_view name) override { handler_.End(name); }
  void Text(std::string_view text) override { handler_.Text(text); }
  void PrologParsed() override {
    cells_.Clear();
    starts_between_cells_ = handler_.BetweenCells();
    handler_.BeginRun();
  }
  bool Sure() const override {
    return starts_between_cells_ && handler_.BetweenCells() && !handler_.leant();
  }
  bool HandOn() override {
    sheet_.GoOnFrom(handler_);
    return cells_.HandOn(table_);
  }

 private:
  SheetHandler& sheet_;
  TableCells& table_;
  RecordedCells cells_;
  SheetHandler handler_;
  bool starts_between_cells_ = false;
};

// The workbook part and what it names.
struct WorkbookParts {
  WorkbookError error = WorkbookError::kNone;
  std::string folder;  // of the workbook part, with its "/"
  WorkbookHandler workbook;
  Relationships relations;
};

// Finds the workbook part, then reads it and its relationships. The other members may be used only
// when error is kNone.
WorkbookParts ReadWorkbookParts(const ZipEntries& archive) {
  WorkbookParts parts;
  if (archive.error() != WorkbookError::kNone) {
    parts.error = archive.error();
    return parts;
  }
  // An encrypted workbook is a compound document, never a zip archive; an
  // archive that holds the encryption streams was packed from one.
  if (archive.Has("EncryptedPackage") || archive.Has("EncryptionInfo")) {
    parts.error = WorkbookError::kEncrypted;
    return parts;
  }
  // The usual place, which stands when the root relationships are missing, cannot be parsed or
  // name no office document.
  std::string workbook_path = "xl/workbook.xml";
  if (archive.Has("_rels/.rels")) {
    Relationships root;
    RelationshipsHandler handler(root);
    if (ParseXmlEntry(archive, "_rels/.rels", handler) == WorkbookError::kNone) {
      const auto office = root.by_type.find("officeDocument");
      if (office != root.by_type.end()) workbook_path = PartPath("", office->second);
    }
  }
  if (!archive.Has(workbook_path)) {
    parts.error = WorkbookError::kDamaged;
    return parts;
  }
  const std::size_t slash = workbook_path.rfind('/');
  // "xl/workbook.xml" gives the folder "xl/", against which the targets of its relationships are
  // resolved.
  parts.folder = slash == std::string::npos ? "" : workbook_path.substr(0, slash + 1);
  if ((parts.error = ParseXmlEntry(archive, workbook_path, parts.workbook)) !=
      WorkbookError::kNone) {
    return parts;
  }
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". For a workbook at the root slash is
  // npos, slash + 1 wraps to 0 and the whole name is taken.
  const std::string rels = parts.folder + "_rels/" + workbook_path.substr(slash + 1) + ".rels";
  // A missing relationships part is no error here: ReadXlsxSheet then falls back on numbered sheet
  // names.
  if (archive.Has(rels)) {
    RelationshipsHandler handler(parts.relations);
    parts.error = ParseXmlEntry(archive, rels, handler);
  }
  return parts;
}

// What one sheet is read from: its XML and, where the workbook has them,
// its shared strings and styles.
struct SheetSources {
  XmlSource sheet;
  std::uint64_t sheet_bytes = 0;  // as declared
  XmlSource shared_strings;
  XmlSource styles;
};

// `run_bytes` 0 reads the sheet in line, on one thread.
WorkbookError ReadSheet(const SheetSources& sources, std::string_view sheet_name, bool date1904,
                        TableBuilder& table, std::uint64_t most_bytes,
                        std::size_t run_bytes = kSheetRunBytes) {
  StylesHandler styles;
  if (sources.styles) {
    if (const WorkbookError error = ParseXml(sources.styles, styles);
        error != WorkbookError::kNone) {
      return error;
    }
  }
  SharedStringsHandler strings;
  if (sources.shared_strings) {
    const WorkbookError error =
        run_bytes == 0 ? ParseXml(sources.shared_strings, strings)
                       : ParseXmlInRuns(
                             sources.shared_strings, strings, "si",
                             [&strings] { return std::make_unique<StringsRun>(strings); },
                             run_bytes);
    if (error != WorkbookError::kNone) {
      return error;
    }
  }
  // The records take about as much as the sheet's XML and its strings (a
  // guess: a short cell may name a long string, and markup outweighs text).
  const std::uint64_t guess = sources.sheet_bytes + strings.strings.bytes();
  table.Reserve(static_cast<std::size_t>(std::min(guess, most_bytes)));
  TableCells cells(table, most_bytes, sheet_name);
  SheetHandler handler(cells, strings.strings, styles.styles, date1904, sheet_name);
  // The rows are parsed and shown on threads of their own, and set in order.
  const WorkbookError error =
      run_bytes == 0
          ? ParseXml(sources.sheet, handler)
          : ParseXmlInRuns(
                sources.sheet, handler, "row",
                [&] {
                  return std::make_unique<SheetRun>(handler, cells, strings.strings,
                                                    styles.styles, date1904, sheet_name);
                },
                run_bytes);
  if (error != WorkbookError::kNone) return error;
  return cells.too_large() ? WorkbookError::kTooLarge : WorkbookError::kNone;
}

}  // namespace

SheetNames XlsxSheetNames(const WorkbookBytes& bytes, const WorkbookLimits& limits) {
  const ZipEntries archive(bytes, limits);
  WorkbookParts parts = ReadWorkbookParts(archive);
  SheetNames names;
  names.error = parts.error;
  if (parts.error != WorkbookError::kNone) return names;
  for (const SheetEntry& sheet : parts.workbook.sheets) names.names.push_back(sheet.name);
  return names;
}

WorkbookError ReadXlsxSheet(const WorkbookBytes& bytes, std::size_t sheet, TableBuilder& table,
                            const WorkbookLimits& limits) {
  const ZipEntries archive(bytes, limits);
  WorkbookParts parts = ReadWorkbookParts(archive);
  if (parts.error != WorkbookError::kNone) return parts.error;
  if (sheet >= parts.workbook.sheets.size()) return WorkbookError::kNoSheet;
  const auto target = parts.relations.targets.find(parts.workbook.sheets[sheet].relation);
  const std::string sheet_path =
      target != parts.relations.targets.end()
          ? PartPath(parts.folder, target->second)
          : parts.folder + "worksheets/sheet" + std::to_string(sheet + 1) + ".xml";
  if (!archive.Has(sheet_path)) return WorkbookError::kDamaged;

  SheetSources sources;
  // Each part inflates on a thread of its own while it is parsed (one part
  // after the other: the archive is read by one thread at a time).
  sources.sheet = ReadAhead(XmlEntry(archive, sheet_path));
  sources.sheet_bytes = archive.DeclaredSize(sheet_path);
  // The workbook's part of a type, where it has one.
  const auto part = [&](const char* type) -> XmlSource {
    const auto target = parts.relations.by_type.find(type);
    if (target == parts.relations.by_type.end()) return {};
    const std::string path = PartPath(parts.folder, target->second);
    return archive.Has(path) ? ReadAhead(XmlEntry(archive, path)) : XmlSource();
  };
  sources.styles = part("styles");
  sources.shared_strings = part("sharedStrings");
  return ReadSheet(sources, parts.workbook.sheets[sheet].name, parts.workbook.date1904, table,
                   MostRecordBytes(limits, static_cast<std::size_t>(bytes.size)));
}

WorkbookError ReadXlsxSheetXml(std::string_view sheet_xml, std::string_view shared_strings_xml,
                               std::string_view styles_xml, std::size_t piece_bytes,
                               TableBuilder& table, const WorkbookLimits& limits,
                               std::size_t run_bytes) {
  SheetSources sources;
  sources.sheet = XmlText(sheet_xml, piece_bytes);
  sources.sheet_bytes = sheet_xml.size();
  if (!shared_strings_xml.empty()) sources.shared_strings = XmlText(shared_strings_xml, piece_bytes);
  if (!styles_xml.empty()) sources.styles = XmlText(styles_xml, piece_bytes);
  return ReadSheet(sources, "Sheet1", false, table,
                   MostRecordBytes(limits, sheet_xml.size() + shared_strings_xml.size() +
                                               styles_xml.size()),
                   run_bytes);
}

}  // namespace mirn
