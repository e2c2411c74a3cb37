// OpenDocument spreadsheets: every sheet is a <table:table> of content.xml,
// streamed row by row; repeated rows and cells are expanded only where they
// hold something.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "core/sheets/cell_values.h"
#include "core/sheets/number_format.h"
#include "core/sheets/ods_data_styles.h"
#include "core/sheets/workbook_readers.h"
#include "core/sheets/xml_stream.h"
#include "core/sheets/zip_entries.h"

namespace mirn {
namespace {

constexpr const char* kContent = "content.xml";
constexpr const char* kStyles = "styles.xml";
constexpr const char* kManifest = "META-INF/manifest.xml";

// Repeated rows or cells that hold something are written out, but never
// more than a sheet can hold; and a few repeated cells that would make
// billions (an archive small in every entry that still explodes) are
// refused as an oversized workbook.
constexpr std::size_t kMostRepeats = 1u << 20;
constexpr std::size_t kMostColumns = 1u << 14;
constexpr std::uint64_t kMostRepeatedCells = std::uint64_t{1} << 26;

std::size_t Repeats(const char** attributes, std::string_view name) {
  const char* value = XmlAttribute(attributes, name);
  if (value == nullptr) return 1;
  const long long n = std::atoll(value);
  return n < 1 ? 1
               : static_cast<std::size_t>(n > static_cast<long long>(kMostRepeats) ? kMostRepeats
                                                                                   : n);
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

class TableNamesHandler : public XmlHandler {
 public:
  void Start(std::string_view name, const char** attributes) override {
    if (name != "table" || depth_++ > 0) return;
    const char* table_name = XmlAttribute(attributes, "name");
    names.push_back(table_name != nullptr ? table_name : "");
  }
  void End(std::string_view name) override {
    if (name == "table") --depth_;
  }
  void Text(std::string_view) override {}
  std::vector<std::string> names;

 private:
  int depth_ = 0;
};

class TableHandler : public XmlHandler {
 public:
  TableHandler(TableBuilder& table, std::size_t wanted, const OdsDataStyles& styles)
      : table_(table), wanted_(wanted), styles_(styles) {}

  void Start(std::string_view name, const char** attributes) override {
    if (name == "table") {
      if (table_depth_++ == 0) {
        inside_ = tables_seen_++ == wanted_;
        if (inside_) sheet_name_ = XmlAttribute(attributes, "name") != nullptr
                                       ? XmlAttribute(attributes, "name")
                                       : "";
      }
      return;
    }
    if (inside_ && table_depth_ == 1 && name == "table-column") {
      const char* style = XmlAttribute(attributes, "default-cell-style-name");
      const std::size_t repeats = Repeats(attributes, "number-columns-repeated");
      for (std::size_t k = 0; k < repeats && column_styles_.size() < kMostColumns; ++k) {
        column_styles_.push_back(style != nullptr ? style : "");
      }
      return;
    }
    // A table inside a cell (a sub-table) is no part of the sheet's rows.
    if (!inside_ || table_depth_ != 1) return;
    if (name == "table-row") {
      row_repeats_ = Repeats(attributes, "number-rows-repeated");
      column_ = 0;
      cells_.clear();
    } else if (name == "table-cell" || name == "covered-table-cell") {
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
        text_.append(Repeats(attributes, "c"), ' ');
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
        for (std::size_t k = 0; k < cell_repeats_ && column_ + k < kMostColumns; ++k) {
          cells_.push_back({column_ + k, shown});
        }
      }
      column_ += cell_repeats_;
    } else if (name == "table-row") {
      if (!cells_.empty()) {
        expanded_ += std::uint64_t{row_repeats_} * cells_.size();
        if (expanded_ > kMostRepeatedCells) {
          too_large_ = true;
          done_ = true;
          return;
        }
        for (std::size_t k = 0; k < row_repeats_; ++k) {
          for (const Cell& cell : cells_) table_.SetCell(row_ + k, cell.column, cell.text);
        }
      }
      row_ += row_repeats_;
    }
  }

  void Text(std::string_view text) override {
    if (in_cell_ && in_annotation_ == 0 && paragraphs_ > 0) text_.append(text);
  }

  bool Done() const override { return done_; }
  bool found() const { return tables_seen_ > wanted_; }

  bool too_large() const { return too_large_; }

 private:
  // Puts in typed_ the value as its cell's data style shows it, and says
  // whether it did; the general format and a style not understood leave the
  // plain value, and a style not understood is noted for its column when
  // there is no text to stand in (`no_text`).
  bool Formatted(bool no_text) {
    const std::string* code = styles_.CodeOf(cell_style_);
    if (code == nullptr || *code == "General") return false;
    if (code->empty()) {
      if (no_text) NoteColumn(styles_.NameOf(cell_style_));
      return false;
    }
    auto format = formats_.find(*code);
    if (format == formats_.end()) format = formats_.emplace(*code, NumberFormat(*code)).first;
    ShownNumber shown = format->second.Show(number_, false);
    if (!shown.understood) {
      if (no_text) NoteColumn(*code);
      return false;
    }
    typed_ = std::move(shown.text);
    return true;
  }

  void NoteColumn(const std::string& code) {
    if (noted_columns_.size() <= column_) noted_columns_.resize(column_ + 1);
    if (noted_columns_[column_]) return;
    noted_columns_[column_] = true;
    table_.NoteLeftOut(FormatNotShownNote(sheet_name_, column_, code));
  }

  struct Cell {
    std::size_t column;
    std::string text;
  };
  TableBuilder& table_;
  std::size_t wanted_;
  const OdsDataStyles& styles_;
  std::map<std::string, NumberFormat> formats_;  // by code
  std::string sheet_name_;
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
  std::size_t row_ = 0;
  std::size_t row_repeats_ = 1;
  std::size_t column_ = 0;
  std::size_t cell_repeats_ = 1;
  std::vector<Cell> cells_;
  std::string typed_;
  bool has_typed_ = false;
  std::string text_;
  int paragraphs_ = 0;
  bool in_cell_ = false;
  int in_annotation_ = 0;
};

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

}  // namespace

SheetNames OdsSheetNames(std::string_view bytes, const WorkbookLimits& limits) {
  const ZipEntries archive(bytes, limits);
  SheetNames names;
  if ((names.error = CheckArchive(archive)) != WorkbookError::kNone) return names;
  TableNamesHandler handler;
  names.error = ParseXmlEntry(archive, kContent, handler);
  names.names = std::move(handler.names);
  return names;
}

WorkbookError ReadOdsSheet(std::string_view bytes, std::size_t sheet, TableBuilder& table,
                           const WorkbookLimits& limits) {
  const ZipEntries archive(bytes, limits);
  if (const WorkbookError error = CheckArchive(archive); error != WorkbookError::kNone) {
    return error;
  }
  // The data styles the values show through: the common ones, then the
  // content's own. A damaged styles part leaves the styles read before the
  // damage, and the cells' written text, and is noted.
  OdsDataStyles styles;
  for (const char* entry : {kStyles, kContent}) {
    if (!archive.Has(entry)) continue;
    OdsDataStylesHandler styles_handler(styles);
    const WorkbookError error = ParseXmlEntry(archive, entry, styles_handler);
    if (error == WorkbookError::kNone) continue;
    if (std::string_view(entry) == kContent) return error;
    table.NoteLeftOut("styles.xml: 表示形式の一部が読めないため、セルに書かれた文字を使いました");
  }
  TableHandler handler(table, sheet, styles);
  const WorkbookError error = ParseXmlEntry(archive, kContent, handler);
  if (error != WorkbookError::kNone) return error;
  if (handler.too_large()) return WorkbookError::kTooLarge;
  return handler.found() ? WorkbookError::kNone : WorkbookError::kNoSheet;
}

}  // namespace mirn
