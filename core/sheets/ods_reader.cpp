// OpenDocument spreadsheets: every sheet is a <table:table> of content.xml,
// streamed row by row; repeated rows and cells are expanded only where they
// hold something.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/sheets/cell_values.h"
#include "core/sheets/number_format.h"
#include "core/sheets/ods_data_styles.h"
#include "core/sheets/sheet_places.h"
#include "core/sheets/workbook_readers.h"
#include "core/sheets/xml_stream.h"
#include "core/sheets/zip_entries.h"

namespace mirn {
namespace {

constexpr const char* kContent = "content.xml";
constexpr const char* kStyles = "styles.xml";
constexpr const char* kManifest = "META-INF/manifest.xml";

// Repeated rows or cells that hold something are written out, within the
// sheet's bounds; a few repeated cells that would make billions (an archive
// small in every entry that still explodes) are refused as an oversized
// workbook.
constexpr std::uint64_t kMostRepeatedCells = std::uint64_t{1} << 26;

// A place after a huge count of repeats stops at a number far past the
// sheet's bounds, never wrapping.
constexpr std::uint64_t kFarBeyond = std::uint64_t{1} << 62;
constexpr std::uint64_t kNoColumn = ~std::uint64_t{0};

// A sheet's rows are parsed on threads of their own in runs of about this.
constexpr std::size_t kRowRunBytes = 256 << 10;

// A count of repeats, from 1.
std::uint64_t Repeats(const char** attributes, std::string_view name) {
  const char* value = XmlAttribute(attributes, name);
  if (value == nullptr) return 1;
  const long long n = std::strtoll(value, nullptr, 10);
  return n < 1 ? 1 : static_cast<std::uint64_t>(n);
}

class ManifestHandler : public XmlHandler {
 public:
  void Start(std::string_view name, const char**) override {
    if (name == "encryption-data") encrypted = true;
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
  bool encrypted = false;
};

// The cells of rows as they show, their texts already CP932: each text
// converted once, however often its cell repeats.
struct ShownCells {
  struct Cell {
    std::uint64_t column;
    std::uint64_t repeats;  // the places from `column` on, within the columns
    std::size_t at;         // in text
    std::size_t size;
    std::size_t unmapped_at;
    std::size_t unmapped_count;
  };
  void Add(std::string_view shown, std::uint64_t column, std::uint64_t repeats) {
    const std::size_t at = text.size();
    const std::size_t unmapped_at = unmapped.size();
    AppendCellText(shown, CellText::kUtf8, text, unmapped);
    cells.push_back({column, repeats, at, text.size() - at, unmapped_at, unmapped.size() - unmapped_at});
  }
  void Clear() {
    cells.clear();
    text.clear();
    unmapped.clear();
  }
  std::vector<Cell> cells;
  ByteBuffer text;
  std::vector<char32_t> unmapped;
};

// A row's cells in a ShownCells, and how it stands.
struct ShownRow {
  std::size_t first = 0;  // cell
  std::size_t end = 0;
  std::uint64_t places = 0;  // within the columns, counting repeats
  std::uint64_t repeats = 1;
  std::uint64_t beyond_column = kNoColumn;  // the first past XFD that holds something
};

class TableHandler : public XmlHandler {
 public:
  // With `names`, the names of all the tables are listed as well, in the
  // same pass: the rest of the document is parsed for them. Without a
  // table, the rows are kept for the handler that reads the rows before
  // them (TakeRows), as a run of them read on a thread of its own.
  TableHandler(TableBuilder* table, std::size_t wanted, std::uint64_t most_bytes,
               std::vector<std::string>* names, const OdsDataStyles& styles)
      : table_(table), wanted_(wanted), most_bytes_(most_bytes), names_(names), styles_(styles) {}

  void Start(std::string_view name, const char** attributes) override {
    if (name == "table") {
      if (table_depth_ == 0 && names_ != nullptr) {
        const char* table_name = XmlAttribute(attributes, "name");
        names_->push_back(table_name != nullptr ? table_name : "");
      }
      if (table_depth_++ == 0) inside_ = tables_seen_++ == wanted_;
      if (inside_ && table_depth_ == 1) {
        const char* table_name = XmlAttribute(attributes, "name");
        sheet_ = table_name != nullptr ? table_name : "";
      }
      return;
    }
    if (inside_ && table_depth_ == 1 && name == "table-column") {
      leant_ = true;  // the columns' styles change for the rows after
      const char* style = XmlAttribute(attributes, "default-cell-style-name");
      const std::uint64_t repeats = Repeats(attributes, "number-columns-repeated");
      for (std::uint64_t k = 0; k < repeats && column_styles_.size() < kSheetColumns; ++k) {
        column_styles_.push_back(style != nullptr ? style : "");
      }
      return;
    }
    // A table inside a cell (a sub-table) is no part of the sheet's rows.
    if (!inside_ || table_depth_ != 1) return;
    if (name == "table-row") {
      row_repeats_ = Repeats(attributes, "number-rows-repeated");
      column_ = 0;
      if (table_ != nullptr) shown_.Clear();
      row_ = ShownRow();
      row_.first = shown_.cells.size();
      row_started_ = true;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      // A cell before any row of a run stands in the column the rows
      // before it left.
      if (!row_started_) leant_ = true;
      cell_repeats_ = Repeats(attributes, "number-columns-repeated");
      const char* type = XmlAttribute(attributes, "value-type");
      const std::string_view value_type = type != nullptr ? type : "";
      const auto attribute = [&](std::string_view key) {
        const char* value = XmlAttribute(attributes, key);
        return std::string(value != nullptr ? value : "");
      };
      typed_.clear();
      has_typed_ = true;
      has_number_ = true;
      const char* style = XmlAttribute(attributes, "style-name");
      cell_style_ = style != nullptr                 ? style
                    : column_ < column_styles_.size() ? column_styles_[column_]
                                                      : std::string();
      // A logical formula's result is a truth value, whatever type it is
      // stored as.
      const std::string formula = attribute("formula");
      logical_ = formula == "of:=TRUE()" || formula == "of:=FALSE()";
      if (value_type == "float" || value_type == "percentage" || value_type == "currency") {
        number_ = std::strtod(attribute("value").c_str(), nullptr);
        typed_ = GeneralNumber(number_);
        if (logical_) typed_ = number_ != 0 ? "TRUE" : "FALSE";
      } else if (value_type == "date") {
        typed_ = IsoDateText(attribute("date-value"), DateParts{});
        has_number_ = IsoDateSerial(attribute("date-value"), &number_);
      } else if (value_type == "time") {
        typed_ = IsoDurationText(attribute("time-value"), false);
        has_number_ = IsoDurationDays(attribute("time-value"), &number_);
      } else if (value_type == "boolean") {
        const std::string value = attribute("boolean-value");
        number_ = value == "true" || value == "1" ? 1 : 0;
        typed_ = number_ != 0 ? "TRUE" : "FALSE";
      } else if (const char* string_value = XmlAttribute(attributes, "string-value")) {
        typed_ = string_value;
      } else {
        has_typed_ = false;  // a string, or an error: the text shown
      }
      if (value_type != "float" && value_type != "percentage" && value_type != "currency" &&
          value_type != "date" && value_type != "time" && value_type != "boolean") {
        has_number_ = false;
      }
      text_.clear();
      paragraphs_ = 0;
      in_cell_ = true;
    } else if (in_cell_ && name == "annotation") {
      ++in_annotation_;
    } else if (in_cell_ && in_annotation_ == 0) {
      if (name == "p") {
        if (paragraphs_++ > 0) text_.push_back('\n');
      } else if (name == "s") {
        // Spaces by the count: a few elements must not make gigabytes.
        const std::uint64_t spaces = Repeats(attributes, "c");
        if (text_.size() + spaces > most_bytes_) {
          too_large_ = done_ = true;
          return;
        }
        text_.append(static_cast<std::size_t>(spaces), ' ');
      } else if (name == "tab" || name == "line-break") {
        text_.push_back(' ');
      }
    }
  }

  void End(std::string_view name) override {
    if (name == "table") {
      if (--table_depth_ == 0 && inside_) {
        inside_ = false;
        done_ = true;
      }
      return;
    }
    if (!inside_ || table_depth_ != 1) return;
    if (name == "annotation") {
      --in_annotation_;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      in_cell_ = false;
      // A value shows as its data style shows it, which is what the
      // spreadsheet shows on opening the file. The paragraphs are the text it
      // showed when it wrote the file: they stand in for the general format
      // (whose last digits are the writer's own), a style not understood and
      // an error value; the plain value stands in where both are missing.
      bool styled = false;
      if (has_number_) styled = Formatted(paragraphs_ == 0);
      const std::string& shown =
          styled || (paragraphs_ == 0 && has_typed_) ? typed_ : text_;
      if (!shown.empty()) {
        const std::uint64_t within =
            column_ >= kSheetColumns ? 0 : std::min(cell_repeats_, kSheetColumns - column_);
        if (within > 0) {
          shown_.Add(shown, column_, within);
          row_.places += within;
        }
        if (column_ + cell_repeats_ > kSheetColumns && row_.beyond_column == kNoColumn) {
          row_.beyond_column = std::max(column_, kSheetColumns);
        }
      }
      column_ = std::min(column_ + cell_repeats_, kFarBeyond);
    } else if (name == "table-row") {
      row_.end = shown_.cells.size();
      row_.repeats = row_repeats_;
      if (table_ != nullptr) {
        EndRow(row_, shown_);
      } else {
        kept_.push_back({Kept::kRow, row_, 0, 0, 0});
      }
    }
  }

  void Text(std::string_view text) override {
    if (in_cell_ && in_annotation_ == 0 && paragraphs_ > 0 && table_depth_ == 1) {
      text_.append(text);
    }
  }

  bool Done() const override { return too_large_ || (done_ && names_ == nullptr); }
  bool found() const { return tables_seen_ > wanted_; }

  bool too_large() const { return too_large_; }

  // Rows read on a thread of their own begin here: what they keep is theirs.
  void BeginRun() {
    kept_.clear();
    shown_.Clear();
    codes_.clear();
    row_started_ = false;
    leant_ = false;
    run_annotation_ = in_annotation_;
  }
  // Whether the rows of the run since BeginRun set what they would set read
  // in line after the rows before them: it stands among the sheet's rows
  // as it began, and nothing it met leans on what came before it or changes
  // what comes after.
  bool AmongRows() const {
    return inside_ && table_depth_ == 1 && !in_cell_ && !done_ && !too_large_;
  }
  bool KeptAsInLine() const { return AmongRows() && !leant_ && in_annotation_ == run_annotation_; }

  // The rows `run` kept, set as they would be read in line here; false once
  // the sheet is refused.
  bool TakeRows(const TableHandler& run) {
    for (const Kept& kept : run.kept_) {
      if (kept.kind == Kept::kRow) {
        EndRow(kept.row, run.shown_);
        if (too_large_) return false;
      } else {
        NoteColumn(kept.column, std::string(run.codes_, kept.code_at, kept.code_size));
      }
    }
    column_ = run.column_;
    return true;
  }

 private:
  // Puts in typed_ the value as its cell's data style shows it, and says
  // whether it did; the general format and a style not understood leave the
  // plain value, and a style not understood is noted for its column when
  // there is no text to stand in (`no_text`).
  bool Formatted(bool no_text) {
    const std::string* code = styles_.CodeOf(cell_style_);
    if (code == nullptr || *code == "General") return false;
    if (code->empty()) {
      if (no_text) FormatNotShown(styles_.NameOf(cell_style_));
      return false;
    }
    auto format = formats_.find(*code);
    if (format == formats_.end()) format = formats_.emplace(*code, NumberFormat(*code)).first;
    ShownNumber shown = format->second.Show(number_, false);
    if (!shown.understood) {
      if (no_text) FormatNotShown(*code);
      return false;
    }
    typed_ = std::move(shown.text);
    return true;
  }

  void FormatNotShown(const std::string& code) {
    if (table_ != nullptr) {
      NoteColumn(column_, code);
      return;
    }
    kept_.push_back({Kept::kFormat, {}, column_, codes_.size(), code.size()});
    codes_ += code;
  }

  void NoteColumn(std::uint64_t column, const std::string& code) {
    if (column >= kSheetColumns) return;  // the cell is noted as beyond the sheet
    if (noted_columns_.size() <= column) noted_columns_.resize(column + 1);
    if (noted_columns_[column]) return;
    noted_columns_[column] = true;
    table_->NoteLeftOut(FormatNotShownNote(sheet_, static_cast<std::size_t>(column), code));
  }

  // Writes the row's cells as often as it repeats, within the sheet's
  // rows, and notes what lies beyond its rows or columns.
  void EndRow(const ShownRow& row, const ShownCells& shown) {
    WriteRow(row, shown);
    row_at_ = std::min(row_at_ + row.repeats, kFarBeyond);
  }
  void WriteRow(const ShownRow& row, const ShownCells& shown) {
    const bool empty = row.first == row.end;
    const bool holds = !empty || row.beyond_column != kNoColumn;
    if (!holds) return;
    const std::uint64_t within =
        row_at_ >= kSheetRows ? 0 : std::min(row.repeats, kSheetRows - row_at_);
    if (row.beyond_column != kNoColumn && within > 0) {
      table_->NoteLeftOut(CellNote(LeftOutKind::kCellRightOfColumns, sheet_, row_at_, row.beyond_column));
    }
    if (within < row.repeats) {
      const std::uint64_t column = empty ? row.beyond_column : shown.cells[row.first].column;
      table_->NoteLeftOut(CellNote(LeftOutKind::kCellBelowRows, sheet_, std::max(row_at_, kSheetRows), column));
    }
    // A row that holds something only beyond the sheet's columns writes
    // nothing: its repeats make no records.
    if (empty) return;
    expanded_ += within * row.places;
    if (expanded_ > kMostRepeatedCells) {
      too_large_ = done_ = true;
      return;
    }
    const std::string_view text(shown.text.data(), shown.text.size());
    for (std::uint64_t k = 0; k < within; ++k) {
      const auto at = static_cast<std::size_t>(row_at_ + k);
      if (table_->WouldPass(at, most_bytes_)) {
        too_large_ = done_ = true;
        return;
      }
      for (std::size_t c = row.first; c < row.end; ++c) {
        const ShownCells::Cell& cell = shown.cells[c];
        for (std::uint64_t j = 0; j < cell.repeats; ++j) {
          table_->SetConvertedCell(at, static_cast<std::size_t>(cell.column + j),
                                   text.substr(cell.at, cell.size),
                                   shown.unmapped.data() + cell.unmapped_at, cell.unmapped_count);
        }
      }
      if (table_->FinishedBytes() > most_bytes_) {
        too_large_ = done_ = true;
        return;
      }
    }
  }

  // What a run keeps for the handler that reads the rows before it: a row,
  // or a format not shown in a column (its code in codes_).
  struct Kept {
    enum Kind : unsigned char { kRow, kFormat } kind;
    ShownRow row;
    std::uint64_t column;
    std::size_t code_at;
    std::size_t code_size;
  };

  TableBuilder* table_;
  std::size_t wanted_;
  std::uint64_t most_bytes_;
  std::vector<std::string>* names_;
  const OdsDataStyles& styles_;
  std::map<std::string, NumberFormat> formats_;  // by code
  std::string sheet_;
  std::vector<std::string> column_styles_;  // the default cell style of each column
  std::vector<bool> noted_columns_;         // whose style not understood was noted
  std::string cell_style_;
  double number_ = 0;
  bool has_number_ = false;
  bool logical_ = false;  // the cell holds =TRUE() or =FALSE()
  std::size_t tables_seen_ = 0;
  int table_depth_ = 0;
  bool inside_ = false;
  bool done_ = false;
  bool too_large_ = false;
  std::uint64_t expanded_ = 0;  // cells written for rows repeated
  std::uint64_t row_at_ = 0;
  std::uint64_t row_repeats_ = 1;
  std::uint64_t column_ = 0;
  std::uint64_t cell_repeats_ = 1;
  ShownCells shown_;  // the open row's cells; a run's, all its rows'
  ShownRow row_;      // the open row
  std::vector<Kept> kept_;
  std::string codes_;
  bool row_started_ = true;  // in a run, a row has started since it began
  bool leant_ = false;       // the run met what leans on the rows before it
  int run_annotation_ = 0;
  std::string typed_;
  bool has_typed_ = false;
  std::string text_;
  int paragraphs_ = 0;
  bool in_cell_ = false;
  int in_annotation_ = 0;
};

// A run of a sheet's rows read on a thread of its own, its rows kept to be
// set once the rows before are.
class RowsRun : public RunReader {
 public:
  RowsRun(TableHandler& sheet, std::size_t wanted, std::uint64_t most_bytes,
          const OdsDataStyles& styles)
      : sheet_(sheet), handler_(nullptr, wanted, most_bytes, nullptr, styles) {}
  void Start(std::string_view name, const char** attributes) override {
    handler_.Start(name, attributes);
  }
  void End(std::string_view name) override { handler_.End(name); }
  void Text(std::string_view text) override { handler_.Text(text); }
  bool Done() const override { return handler_.Done(); }
  void PrologParsed() override {
    starts_among_rows_ = handler_.AmongRows();
    handler_.BeginRun();
  }
  bool Sure() const override { return starts_among_rows_ && handler_.KeptAsInLine(); }
  bool HandOn() override { return sheet_.TakeRows(handler_); }

 private:
  TableHandler& sheet_;
  TableHandler handler_;
  bool starts_among_rows_ = false;
};

// Encryption is looked for before the content, which could not be parsed if encrypted. An archive
// without a manifest is accepted as long as it has content.xml.
WorkbookError CheckArchive(const ZipEntries& archive) {
  if (archive.error() != WorkbookError::kNone) return archive.error();
  if (archive.Has(kManifest)) {
    ManifestHandler manifest;
    if (const WorkbookError error = ParseXmlEntry(archive, kManifest, manifest);
        error != WorkbookError::kNone) {
      return error;
    }
    if (manifest.encrypted) return WorkbookError::kEncrypted;
  }
  return archive.Has(kContent) ? WorkbookError::kNone : WorkbookError::kDamaged;
}

// Sheet `sheet` into `table` (none for a sheet past the last), and the
// names of all of them into `names` when it is given. The rows of the first
// sheet are parsed and shown on threads of their own in runs of about
// `run_bytes`, and set in order; 0 reads them in line on one thread.
WorkbookError ReadTable(const XmlSource& content, std::size_t sheet, TableBuilder& table,
                        std::uint64_t most_bytes, std::vector<std::string>* names,
                        const OdsDataStyles& styles, std::size_t run_bytes) {
  TableHandler handler(&table, sheet, most_bytes, names, styles);
  const WorkbookError error =
      run_bytes == 0
          ? ParseXml(content, handler)
          : ParseXmlInRuns(
                content, handler, "table-row",
                [&] { return std::make_unique<RowsRun>(handler, sheet, most_bytes, styles); },
                run_bytes);
  if (error != WorkbookError::kNone) return error;
  if (handler.too_large()) return WorkbookError::kTooLarge;
  return handler.found() ? WorkbookError::kNone : WorkbookError::kNoSheet;
}

// The data styles the values show through: the common ones, then the
// content's own. A damaged styles part leaves the styles read before the
// damage, and the cells' written text, and is noted; damaged content is the
// content's error.
WorkbookError ReadDataStyles(const XmlSource& common, const XmlSource& content,
                             OdsDataStyles& styles, TableBuilder& table) {
  if (common) {
    OdsDataStylesHandler handler(styles);
    if (ParseXml(common, handler) != WorkbookError::kNone) {
      table.NoteLeftOut({LeftOutKind::kStylesUnreadable, {}});
    }
  }
  OdsDataStylesHandler handler(styles);
  return ParseXml(content, handler);
}

}  // namespace

SheetNames OdsSheetNames(const WorkbookBytes& bytes, const WorkbookLimits& limits) {
  TableBuilder none(true);  // no table is read into it
  return ReadOdsSheetAndNames(bytes, static_cast<std::size_t>(-1), none, limits);
}

SheetNames ReadOdsSheetAndNames(const WorkbookBytes& bytes, std::size_t sheet, TableBuilder& table,
                                const WorkbookLimits& limits) {
  const ZipEntries archive(bytes, limits);
  SheetNames names;
  if ((names.error = CheckArchive(archive)) != WorkbookError::kNone) return names;
  // A listing alone needs no styles.
  OdsDataStyles styles;
  if (sheet != static_cast<std::size_t>(-1)) {
    const XmlSource common = archive.Has(kStyles) ? XmlEntry(archive, kStyles) : XmlSource();
    names.error = ReadDataStyles(common, XmlEntry(archive, kContent), styles, table);
    if (names.error != WorkbookError::kNone) return names;
  }
  names.error = ReadTable(ReadAhead(XmlEntry(archive, kContent)), sheet, table,
                          MostRecordBytes(limits, static_cast<std::size_t>(bytes.size)), &names.names, styles,
                          kRowRunBytes);
  // Only listed, none read.
  if (sheet == static_cast<std::size_t>(-1) && names.error == WorkbookError::kNoSheet) {
    names.error = WorkbookError::kNone;
  }
  return names;
}

WorkbookError ReadOdsSheet(const WorkbookBytes& bytes, std::size_t sheet, TableBuilder& table,
                           const WorkbookLimits& limits) {
  const ZipEntries archive(bytes, limits);
  if (const WorkbookError error = CheckArchive(archive); error != WorkbookError::kNone) {
    return error;
  }
  OdsDataStyles styles;
  const XmlSource common = archive.Has(kStyles) ? XmlEntry(archive, kStyles) : XmlSource();
  if (const WorkbookError error =
          ReadDataStyles(common, XmlEntry(archive, kContent), styles, table);
      error != WorkbookError::kNone) {
    return error;
  }
  return ReadTable(ReadAhead(XmlEntry(archive, kContent)), sheet, table,
                   MostRecordBytes(limits, static_cast<std::size_t>(bytes.size)), nullptr, styles,
                   kRowRunBytes);
}

WorkbookError ReadOdsContentXml(std::string_view content_xml, std::size_t sheet,
                                std::size_t piece_bytes, TableBuilder& table,
                                const WorkbookLimits& limits, std::size_t run_bytes) {
  OdsDataStyles styles;
  if (const WorkbookError error =
          ReadDataStyles(XmlSource(), XmlText(content_xml, piece_bytes), styles, table);
      error != WorkbookError::kNone) {
    return error;
  }
  return ReadTable(XmlText(content_xml, piece_bytes), sheet, table,
                   MostRecordBytes(limits, content_xml.size()), nullptr, styles, run_bytes);
}

}  // namespace mirn
