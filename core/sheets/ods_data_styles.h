// The data styles of an OpenDocument spreadsheet (number, currency,
// percentage, date with the gengou calendar, time, boolean and text styles)
// as the number format codes the one format engine shows: for a cell whose
// writer left out the text it showed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sheets/xml_stream.h"

namespace mirn {

struct OdsDataStyles {
  // The code of each data style by name; empty for a style not understood
  // (a fraction), whose element not understood is in `not_understood`.
  std::map<std::string, std::string> codes;
  std::map<std::string, std::string> not_understood;
  // The data style of each cell style by name, and its parent style.
  std::map<std::string, std::string> cell_data_style;
  std::map<std::string, std::string> cell_parent;

  // The format code of the cell style `cell_style`; nullptr for a style that
  // has no data style (the general format), "" for one not understood.
  const std::string* CodeOf(const std::string& cell_style) const;

  // What names a style not understood in a note: "number:fraction (N1)".
  std::string NameOf(const std::string& cell_style) const;
};

// Reads the data styles and cell styles of styles.xml or of content.xml's
// automatic styles; done at the document's body.
class OdsDataStylesHandler : public XmlHandler {
 public:
  explicit OdsDataStylesHandler(OdsDataStyles& styles) : styles_(styles) {}
  void Start(std::string_view name, const char** attributes) override;
  void End(std::string_view name) override;
  void Text(std::string_view text) override;
  bool Done() const override { return done_; }

 private:
  void AddLiteral(std::string_view text);
  void Refuse(const std::string& element);

  OdsDataStyles& styles_;
  bool done_ = false;
  bool in_style_ = false;
  bool understood_ = true;
  std::string not_understood_;  // the first element not understood
  bool boolean_ = false;
  bool in_text_ = false;      // number:text or number:currency-symbol
  bool percentage_ = false;
  std::string name_;
  std::string code_;          // of the style being read
  std::string text_;          // of the literal being read
  std::string maps_;          // sections of style:map, before the style's own
  std::string numerals_;      // "[DBNum1]" for kanji numerals
  // The number element being read: its integer digits, then its texts
  // embedded at digit positions counted from the decimal point.
  bool in_number_ = false;
  int integer_digits_ = 1;
  bool grouping_ = false;
  std::string fraction_;      // ".00" and its kin
  std::string scaling_;       // a comma for each thousand the value is divided by
  bool general_ = false;      // no decimal places: the general format
  std::vector<std::pair<int, std::string>> embedded_;
  bool in_embedded_ = false;
  int embedded_at_ = 0;
  // A date style in the order of the locale (year, month, day in Japan):
  // where its year, month and day stand in code_.
  bool automatic_order_ = false;
  struct DatePart {
    int rank;  // 0 year, 1 month, 2 day
    std::size_t begin, end;
  };
  std::vector<DatePart> date_parts_;
};

}  // namespace mirn
