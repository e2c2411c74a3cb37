// An OpenDocument data style written as an Excel format code, element by
// element: <number:number number:decimal-places="2" number:grouping="true"/>
// is "#,##0.00", <number:era/><number:year number:calendar="gengou"/> is
// "ge", and each style:map before the style is a section with its condition.
#include "core/sheets/ods_data_styles.h"

#include <algorithm>
#include <cstdlib>

namespace mirn {
namespace {

// Turns the style elements that arrive as Start, Text and End calls into format codes filed by
// style name, and finds the code for a cell style. Start clears the state of one style at its
// opening element and appends to code_ whatever an element's attributes settle alone; numbers and
// literals wait for End, because their content comes between the two calls. The end of the style
// puts the pieces together and stores the result. An element that has no equivalent goes through
// Refuse, which leaves the style stored with an empty code and the element's name beside it.
// CodeOf and NameOf later climb from a cell style through its parents to the first data style.
std::string Attribute(const char** attributes, std::string_view name) {
  const char* value = XmlAttribute(attributes, name);
  return value != nullptr ? value : "";
}

bool Long(const char** attributes) { return Attribute(attributes, "style") == "long"; }

// A missing attribute and an empty one both give `otherwise`; text that does not begin with a
// number gives 0, as atoi reports no error.
int Count(const char** attributes, std::string_view name, int otherwise) {
  const std::string value = Attribute(attributes, name);
  return value.empty() ? otherwise : std::atoi(value.c_str());
}

// "value()>=0" as "[>=0]"; empty for a condition not of that form.
std::string Condition(std::string_view condition) {
  constexpr std::string_view kValue = "value()";
  if (condition.substr(0, kValue.size()) != kValue) return {};
  std::string rest(condition.substr(kValue.size()));
  if (rest.empty()) return {};
  // Format codes write "not equal" as <>, so "value()!=0" becomes "[<>0]"; the other operators are
  // kept as they stand.
  if (rest.substr(0, 2) == "!=") rest = "<>" + rest.substr(2);
  return "[" + rest + "]";
}

}  // namespace

const std::string* OdsDataStyles::CodeOf(const std::string& cell_style) const {
  std::string style = cell_style;
  // The nearest style that names a data style decides, even when that name has no code: the search
  // then ends with nullptr and does not go on to the parent. The limit of eight steps also ends a
  // chain of parents that loops back on itself.
  for (int depth = 0; depth < 8 && !style.empty(); ++depth) {
    const auto data = cell_data_style.find(style);
    if (data != cell_data_style.end()) {
      const auto code = codes.find(data->second);
      return code != codes.end() ? &code->second : nullptr;
    }
    const auto parent = cell_parent.find(style);
    if (parent == cell_parent.end()) break;
    style = parent->second;
  }
  return nullptr;
}

// Takes the same walk as CodeOf, so that the name belongs to the data style whose code was found
// empty. Without a recorded element only the name in brackets is left, and without any data style
// it is the cell style first asked for, not the last parent reached.
std::string OdsDataStyles::NameOf(const std::string& cell_style) const {
  std::string style = cell_style;
  for (int depth = 0; depth < 8 && !style.empty(); ++depth) {
    const auto data = cell_data_style.find(style);
    if (data != cell_data_style.end()) {
      const auto element = not_understood.find(data->second);
      return (element != not_understood.end() ? element->second + " " : std::string()) + "(" +
             data->second + ")";
    }
    const auto parent = cell_parent.find(style);
    if (parent == cell_parent.end()) break;
    style = parent->second;
  }
  return "(" + cell_style + ")";
}

void OdsDataStylesHandler::AddLiteral(std::string_view text) {
  // Every character escaped, so that none is read as a part of the code.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A UTF-8 continuation byte (binary 10xxxxxx) gets no backslash, since one there would split
    // the character: "kg" becomes "\k\g", while the three bytes of "円" get a single backslash in
    // front.
    if ((byte & 0xC0) != 0x80) code_.push_back('\\');
    code_.push_back(text[i]);
  }
}

void OdsDataStylesHandler::Start(std::string_view name, const char** attributes) {
  if (name == "body") {
    done_ = true;
    return;
  }
  if (name == "style" && !in_style_) {
    const std::string family = Attribute(attributes, "family");
    const std::string style = Attribute(attributes, "name");
    if (family == "table-cell" && !style.empty()) {
      const std::string data = Attribute(attributes, "data-style-name");
      const std::string parent = Attribute(attributes, "parent-style-name");
      // Only attributes that hold something are stored: an empty entry here would stop CodeOf at
      // this style instead of letting it climb to the parent.
      if (!data.empty()) styles_.cell_data_style[style] = data;
      if (!parent.empty()) styles_.cell_parent[style] = parent;
    }
    return;
  }
  if (name == "number-style" || name == "currency-style" || name == "percentage-style" ||
      name == "date-style" || name == "time-style" || name == "boolean-style" ||
      name == "text-style") {
    // One handler reads many styles, so whatever the last one left is cleared here. understood_
    // must be set before the numerals are looked at below, as they may already refuse the style.
    in_style_ = true;
    understood_ = true;
    not_understood_.clear();
    boolean_ = name == "boolean-style";
    percentage_ = name == "percentage-style";
    name_ = Attribute(attributes, "name");
    code_.clear();
    maps_.clear();
    date_parts_.clear();
    automatic_order_ = name == "date-style" && Attribute(attributes, "automatic-order") == "true";
    // Kanji numerals, formal kanji or full-width digits.
    numerals_.clear();
    const std::string numerals = Attribute(attributes, "transliteration-format");
    if (numerals == "一") {
      numerals_ = "[DBNum1]";
    } else if (numerals == "壱") {
      numerals_ = "[DBNum2]";
    } else if (numerals == "１") {
      numerals_ = "[DBNum3]";
    } else if (!numerals.empty() && numerals != "1") {
      Refuse("number:transliteration-format");
    }
    // A time that runs past a day ([h]) unless told it is cut.
    if (name == "time-style" && Attribute(attributes, "truncate-on-overflow") == "false") {
      code_ = "[";  // the hours element closes the bracket
    }
    return;
  }
  if (!in_style_) return;
  if (name == "map") {
    const std::string condition = Condition(Attribute(attributes, "condition"));
    const std::string applied = Attribute(attributes, "apply-style-name");
    // The applied style must have been stored already, with a code that is not empty; otherwise
    // the whole style is refused. A condition "value()>=0" on a style whose code is "0" adds the
    // section "[>=0]0;".
    const auto mapped = styles_.codes.find(applied);
    if (condition.empty() || mapped == styles_.codes.end() || mapped->second.empty()) {
      Refuse("style:map");
    } else {
      maps_ += condition + mapped->second + ";";
    }
  } else if (name == "number") {
    const int decimals = Count(attributes, "decimal-places", 0);
    const int least_decimals = Count(attributes, "min-decimal-places", decimals);
    integer_digits_ = Count(attributes, "min-integer-digits", 1);
    grouping_ = Attribute(attributes, "grouping") == "true";
    // A number without decimal places told is the general format.
    general_ = Attribute(attributes, "decimal-places").empty() && !grouping_ &&
               integer_digits_ <= 1;
    // A display factor of thousands is the code's trailing commas.
    scaling_.clear();
    const std::string factor = Attribute(attributes, "display-factor");
    if (!factor.empty() && factor != "1") {
      std::string rest = factor;
      // Each round trades three zeros for a comma and the last thousand adds one more: "1000000"
      // shrinks to "1000" with one comma and ends with ",,". A factor that does not come down to
      // exactly 1000, such as "100" or "10000", is refused.
      while (rest.size() > 4 && rest.compare(rest.size() - 3, 3, "000") == 0 && rest != "1000") {
        rest.erase(rest.size() - 3);
        scaling_ += ',';
      }
      if (rest == "1000") {
        scaling_ += ',';
      } else {
        Refuse("number:display-factor");
      }
    }
    fraction_.clear();
    if (decimals > 0) {
      // Places that must show are zeros and the optional ones after them are #: three decimals
      // with a minimum of one give ".0##". Without a minimum all of them are zeros.
      fraction_ = "." + std::string(static_cast<std::size_t>(least_decimals), '0') +
                  std::string(static_cast<std::size_t>(decimals - least_decimals), '#');
    }
    embedded_.clear();
    // Nothing goes into code_ yet, because embedded texts are children of this element and decide
    // how the digits are laid out; End writes the number.
    in_number_ = true;
  } else if (name == "embedded-text" && in_number_) {
    in_embedded_ = true;
    embedded_at_ = Count(attributes, "position", 0);
    text_.clear();
  } else if (name == "scientific-number") {
    // An exponent in steps of three ("##0.0E+0") has three integer places.
    const int digits = Count(attributes, "min-integer-digits", 1);
    const int interval = Count(attributes, "exponent-interval", 1);
    if (interval > digits) code_ += std::string(static_cast<std::size_t>(interval - digits), '#');
    code_ += std::string(static_cast<std::size_t>(digits), '0');
    const int decimals = Count(attributes, "decimal-places", 0);
    if (decimals > 0) code_ += "." + std::string(static_cast<std::size_t>(decimals), '0');
    code_ += "E+" + std::string(static_cast<std::size_t>(
                                    Count(attributes, "min-exponent-digits", 1)), '0');
  } else if (name == "fraction") {
    // A mixed number ("# ?/?") when integer digits are told, else "?/?".
    const std::string integer = Attribute(attributes, "min-integer-digits");
    if (!integer.empty()) {
      const int digits = std::atoi(integer.c_str());
      code_ += (digits > 0 ? std::string(static_cast<std::size_t>(digits), '0') : "#") + " ";
    }
    const int numerator = std::max(Count(attributes, "min-numerator-digits", 1),
                                   Count(attributes, "max-numerator-digits", 1));
    code_ += std::string(static_cast<std::size_t>(std::clamp(numerator, 1, 9)), '?') + "/";
    const std::string fixed = Attribute(attributes, "denominator-value");
    if (!fixed.empty()) {
      // The denominator is copied into the code as it stands, so only plain digits without a
      // leading zero pass: "16" gives "?/16".
      if (fixed.find_first_not_of("0123456789") != std::string::npos || fixed[0] == '0') {
        Refuse("number:fraction");
      } else {
        code_ += fixed;
      }
    } else {
      const std::string most = Attribute(attributes, "max-denominator-value");
      const int places = most.empty() ? Count(attributes, "min-denominator-digits", 1)
                                      : static_cast<int>(most.size());
      code_ += std::string(static_cast<std::size_t>(std::clamp(places, 1, 9)), '?');
    }
  } else if (name == "week-of-year" || name == "quarter") {
    Refuse("number:" + std::string(name));
  } else if (name == "text" || name == "currency-symbol") {
    in_text_ = true;
    text_.clear();
  } else if (name == "text-content") {
    code_ += '@';
  } else if (name == "year") {
    const bool era = Attribute(attributes, "calendar") == "gengou";
    const std::size_t begin = code_.size();
    code_ += era ? (Long(attributes) ? "ee" : "e") : (Long(attributes) ? "yyyy" : "yy");
    // The offsets stay valid until the style ends because code_ only grows at its end meanwhile.
    // They are used only for a date style in automatic order.
    date_parts_.push_back({0, begin, code_.size()});
  } else if (name == "month") {
    const bool textual = Attribute(attributes, "textual") == "true";
    const std::size_t begin = code_.size();
    code_ += textual ? (Long(attributes) ? "mmmm" : "mmm") : (Long(attributes) ? "mm" : "m");
    date_parts_.push_back({1, begin, code_.size()});
  } else if (name == "day") {
    const std::size_t begin = code_.size();
    code_ += Long(attributes) ? "dd" : "d";
    date_parts_.push_back({2, begin, code_.size()});
  } else if (name == "day-of-week") {
    code_ += Long(attributes) ? "aaaa" : "aaa";
  } else if (name == "era") {
    code_ += Long(attributes) ? "ggg" : "g";
  } else if (name == "hours") {
    code_ += Long(attributes) ? "hh" : "h";
    if (code_.size() >= 2 && code_[0] == '[' && code_.find(']') == std::string::npos) {
      code_ += ']';
    }
  } else if (name == "minutes") {
    code_ += Long(attributes) ? "mm" : "m";
  } else if (name == "seconds") {
    code_ += Long(attributes) ? "ss" : "s";
    const int decimals = Count(attributes, "decimal-places", 0);
    if (decimals > 0) code_ += "." + std::string(static_cast<std::size_t>(decimals), '0');
  } else if (name == "am-pm") {
    code_ += "AM/PM";
  } else if (name == "boolean") {
    boolean_ = true;
  }
}

// The first element refused is the one reported. Reading goes on after it, but the code built is
// dropped when the style ends.
void OdsDataStylesHandler::Refuse(const std::string& element) {
  if (understood_) not_understood_ = element;
  understood_ = false;
}

void OdsDataStylesHandler::End(std::string_view name) {
  if (!in_style_) return;
  if (name == "embedded-text" && in_embedded_) {
    in_embedded_ = false;
    if (embedded_at_ < 0) Refuse("number:embedded-text");
    embedded_.emplace_back(embedded_at_, text_);
  } else if (name == "number" && in_number_) {
    in_number_ = false;
    if (general_ && embedded_.empty()) {
      code_ += "General";
      return;
    }
    // The integer places, right to left, with the texts embedded between
    // them; the leftmost place takes what digits are left.
    int places = integer_digits_ > 0 ? integer_digits_ : 0;
    for (const auto& [at, text] : embedded_) places = std::max(places, at);
    // The comma needs a place to its left, so grouping asks for at least four: one integer digit
    // gives "#,##0".
    if (grouping_) places = std::max(places, 4);
    std::string integer;
    // Built from the right, each step putting its place in front. A text goes in before the digit
    // of its own position, so four digits with "-" at 2 give "00\-00". At least one place is
    // written, so zero integer digits give "#".
    for (int at = 0; at < std::max(places, 1); ++at) {
      for (const auto& [where, text] : embedded_) {
        if (where == at && at > 0) {
          std::string literal;
          for (std::size_t i = 0; i < text.size(); ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) literal.push_back('\\');
            literal.push_back(text[i]);
          }
          integer.insert(0, literal);
        }
      }
      if (grouping_ && at == 3) integer.insert(integer.begin(), ',');
      integer.insert(integer.begin(), at < integer_digits_ ? '0' : '#');
    }
    code_ += integer + fraction_ + scaling_;
    for (const auto& [where, text] : embedded_) {
      if (where == 0) AddLiteral(text);
    }
  } else if ((name == "text" || name == "currency-symbol") && in_text_) {
    in_text_ = false;
    // The percent sign of a percentage style multiplies; any other text is text.
    if (percentage_ && text_ == "%") {
      code_ += '%';
    } else {
      AddLiteral(text_);
    }
  } else if (name == "number-style" || name == "currency-style" || name == "percentage-style" ||
             name == "date-style" || name == "time-style" || name == "boolean-style" ||
             name == "text-style") {
    in_style_ = false;
    if (automatic_order_ && date_parts_.size() > 1) {
      // The parts keep their places; year, month and day fill them in turn.
      std::vector<DatePart> ranked = date_parts_;
      // For "m\/d\/yyyy" the sorted parts are yyyy, m, d. The loop copies the separators from
      // where they stand and puts the k-th sorted part into the k-th place, which gives
      // "yyyy\/m\/d".
      std::sort(ranked.begin(), ranked.end(),
                [](const DatePart& a, const DatePart& b) { return a.rank < b.rank; });
      std::string ordered;
      std::size_t at = 0;
      for (std::size_t k = 0; k < date_parts_.size(); ++k) {
        ordered += code_.substr(at, date_parts_[k].begin - at);
        ordered += code_.substr(ranked[k].begin, ranked[k].end - ranked[k].begin);
        at = date_parts_[k].end;
      }
      code_ = ordered + code_.substr(at);
    }
    // Must come before numerals_ is put in front: its own "[DBNum1]" holds a closing bracket, and
    // the open one would no longer be noticed.
    if (!code_.empty() && code_[0] == '[' && code_.find(']') == std::string::npos) {
      code_.erase(0, 1);  // no hours to run past a day
    }
    // The sections are for positive, negative and zero values, so anything but zero shows TRUE.
    // This replaces all that the style's other elements wrote.
    if (boolean_) code_ = "\"TRUE\";\"TRUE\";\"FALSE\"";
    code_.insert(0, numerals_);
    // A refused style is stored too, with an empty code: CodeOf can then tell it from a style
    // without a code, and a later style:map that applies it is refused in turn.
    styles_.codes[name_] = understood_ ? maps_ + code_ : std::string();
    if (!understood_) styles_.not_understood[name_] = not_understood_;
  }
}

void OdsDataStylesHandler::Text(std::string_view text) {
  // Appends, so text that comes in several pieces is joined. Text outside these elements, such as
  // the white space between tags, is dropped.
  if (in_text_ || in_embedded_) text_.append(text);
}

}  // namespace mirn
