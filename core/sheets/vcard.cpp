/*
 * Turns the text of contact cards into table rows, one per card, under a row of headings.
 * ReadVcards converts UTF-16 input to UTF-8, cuts the bytes into lines, unfolds each property and
 * hands it to a CardReader, which has ParseProperty split it into name, parameters and value.
 * Between the outermost BEGIN and END the reader gathers values into one slot per column; the END
 * settles what depends on several properties (address, phones, readings) and writes the row. Each
 * value travels with its form, UTF-8 or CP932, because conversion waits until TableBuilder writes
 * the cell.
 */
#include "core/sheets/vcard.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "core/text/cp932.h"
#include "core/text/utf8_runs.h"

namespace mirn {
namespace {

// Each value is both an index into values_ and the column number given to SetCell, so the order
// must follow kCardHeadings: kFamily is 0, kNote is 20, and kColumnCount equals its 21 headings.
enum Column : std::size_t {
  kFamily, kGiven, kFamilyReading, kGivenReading, kDisplay, kPostal, kRegion, kLocality,
  kStreet, kBuilding, kCountry, kHomePhone, kMobilePhone, kWorkPhone, kFax, kEmail,
  kCompany, kDepartment, kTitle, kBirthday, kNote, kColumnCount
};

// The cast to unsigned char is needed: std::toupper is undefined for negative values, which bytes
// above 0x7F can be as plain char.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// One property line, unfolded: its name, parameters and raw value.
struct Property {
  std::string name;                 // upper case, group dropped
  std::vector<std::string> types;   // upper case: TYPE values and bare 2.1 words
  std::string encoding;             // upper case
  std::string charset;              // upper case
  std::string sort_as;              // the SORT-AS parameter
  bool pref = false;
  std::string value;
};

// Splits "NAME;PARAM=V;PARAM:VALUE" (quoted parameter values may hold ":").
Property ParseProperty(std::string_view line) {
  Property property;
  std::size_t i = 0;
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  for (; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (!quoted && line[i] == ':') {
      colon = i;
      break;
    }
  }
  // A line with no colon outside quotes yields an empty name, which CardReader matches to no
  // property.
  if (colon == std::string_view::npos) return property;
  const std::string_view head = line.substr(0, colon);
  property.value = std::string(line.substr(colon + 1));
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  quoted = false;
  // Runs one step past the end so that the last part is stored too. parts thus holds at least one
  // entry, and parts[0] below is valid even when the head is empty.
  for (std::size_t k = 0; k <= head.size(); ++k) {
    if (k < head.size() && head[k] == '"') quoted = !quoted;
    if (k == head.size() || (!quoted && head[k] == ';')) {
      parts.push_back(head.substr(start, k - start));
      start = k + 1;
    }
  }
  std::string name = Upper(parts[0]);
  // A group prefix goes: ITEM1.TEL becomes TEL.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
  property.name = name;
  for (std::size_t p = 1; p < parts.size(); ++p) {
    const std::string_view part = parts[p];
    const std::size_t equals = part.find('=');
    const std::string key = Upper(part.substr(0, equals));
    std::string value =
        equals == std::string_view::npos ? std::string() : std::string(part.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (equals == std::string_view::npos) {
      // vCard 2.1 writes bare words: TEL;HOME;VOICE, ADR;QUOTED-PRINTABLE.
      if (key == "QUOTED-PRINTABLE" || key == "BASE64") {
        property.encoding = key;
      } else if (key == "PREF") {
        property.pref = true;
      } else {
        property.types.push_back(key);
      }
    } else if (key == "TYPE") {
      std::size_t from = 0;
      const std::string upper = Upper(value);
      // The end of the string counts as a last comma. For "CELL,VOICE" (10 characters) from goes
      // 0, 5, 11, and 11 ends the loop after both types are stored.
      while (from <= upper.size()) {
        const std::size_t comma = std::min(upper.find(',', from), upper.size());
        const std::string type = upper.substr(from, comma - from);
        if (type == "PREF") property.pref = true;
        property.types.push_back(type);
        from = comma + 1;
      }
    } else if (key == "ENCODING") {
      property.encoding = Upper(value);
    } else if (key == "CHARSET") {
      property.charset = Upper(value);
    } else if (key == "PREF") {
      property.pref = true;
    } else if (key == "SORT-AS") {
      property.sort_as = value;
    }
  }
  return property;
}

bool HasType(const Property& property, std::string_view type) {
  for (const std::string& t : property.types) {
    if (t == type) return true;
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes "=" plus two hex digits into one byte: "=E5" gives 14 * 16 + 5 = 229. An "=" without two
// hex digits after it stays as it stands, so malformed text is kept rather than lost. Soft line
// breaks are already joined by ReadVcards.
std::string QuotedPrintable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() + 0 && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The components of a structured value split at unescaped ";", each with
// its escapes resolved (\n and \N a line break, \, \; \\ the character).
std::vector<std::string> Components(std::string_view value) {
  // Starting with one empty component means the result is never empty: "" gives one, "a;;b" three
  // with an empty middle one. Take relies on this when it uses adr_.empty() to mean that no
  // address was seen. A backslash at the very end escapes nothing and is kept.
  std::vector<std::string> components(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      components.back().push_back(next == 'n' || next == 'N' ? '\n' : next);
    } else if (c == ';') {
      components.emplace_back();
    } else {
      components.back().push_back(c);
    }
  }
  return components;
}

std::string Component(const std::vector<std::string>& components, std::size_t i) {
  return i < components.size() ? components[i] : std::string();
}

// "1980-01-05", "19800105", "1980-01-05T..." and "--0105" as yyyy/mm/dd
// (mm/dd without a year); anything else as it stands.
std::string BirthdayText(const std::string& value) {
  // Gathers the digits before any "T" and judges by their count: "1980-01-05T00:00" gives 19800105
  // and so 1980/01/05, "--0105" gives 0105 and so 01/05. Another character, or another count as in
  // "1980-01", returns the value unchanged.
  std::string digits;
  std::size_t i = 0;
  const bool no_year = value.rfind("--", 0) == 0;
  if (no_year) i = 2;
  for (; i < value.size() && value[i] != 'T'; ++i) {
    if (std::isdigit(static_cast<unsigned char>(value[i]))) {
      digits.push_back(value[i]);
    } else if (value[i] != '-') {
      return value;
    }
  }
  if (no_year && digits.size() == 4) return digits.substr(0, 2) + "/" + digits.substr(2, 2);
  if (digits.size() == 8) {
    return digits.substr(0, 4) + "/" + digits.substr(4, 2) + "/" + digits.substr(6, 2);
  }
  return value;
}

class CardReader {
 public:
  CardReader(TableBuilder& table, bool utf8_file) : table_(table), utf8_file_(utf8_file) {}

  // Takes one unfolded property line. depth_ counts open cards, so a card nested in another
  // neither starts a row nor ends the outer one, and its properties are passed over, as are lines
  // outside a card. An END without a BEGIN is ignored, and a card whose END never comes writes no
  // row.
  void Line(std::string_view line) {
    Property property = ParseProperty(line);
    if (property.name == "BEGIN" && Upper(property.value) == "VCARD") {
      if (depth_++ == 0) Start();
      return;
    }
    if (property.name == "END" && Upper(property.value) == "VCARD") {
      if (depth_ > 0 && --depth_ == 0) Finish();
      return;
    }
    if (depth_ == 1) Take(std::move(property));
  }

  std::size_t cards() const { return cards_; }

 private:
  struct Text {
    std::string bytes;
    CellText form = CellText::kUtf8;
  };

  // Clears what the last card left. sort_as_ is not cleared here; Finish empties it after use.
  void Start() {
    for (Text& value : values_) value = Text{};
    phones_.clear();
    adr_.clear();
    home_adr_ = false;
    email_pref_ = false;
  }

  // The text of a value in its own bytes: quoted-printable decoded, and
  // the charset it names or the file's.
  Text Decoded(const Property& property, const std::string& value) const {
    Text text;
    text.bytes = property.encoding == "QUOTED-PRINTABLE" ? QuotedPrintable(value) : value;
    // A named charset takes precedence over the judgement of the whole file, so one card can mix
    // CP932 and UTF-8 values. The names compare in upper case because ParseProperty stored them
    // so.
    const std::string& charset = property.charset;
    if (charset == "SHIFT_JIS" || charset == "SHIFT-JIS" || charset == "SJIS" ||
        charset == "CP932" || charset == "WINDOWS-31J" || charset == "MS_KANJI") {
      text.form = CellText::kCp932;
    } else if (charset.empty() && !utf8_file_) {
      text.form = CellText::kCp932;
    }
    return text;
  }

  // The first non-empty value of a column stays, and later ones are dropped unless replace is set.
  // An empty text never overwrites anything, even with replace. The order of the calls in Take and
  // Finish therefore decides which source wins.
  void Set(Column column, Text text, bool replace = false) {
    if (text.bytes.empty()) return;
    if (!values_[column].bytes.empty() && !replace) return;
    values_[column] = std::move(text);
  }

  void Take(Property property) {
    const std::string& name = property.name;
    // The whole value, decoded, then split into its components.
    const auto components = [&] {
      std::vector<Text> parts;
      const Text whole = Decoded(property, property.value);
      for (std::string& part : Components(whole.bytes))
        parts.push_back({std::move(part), whole.form});
      return parts;
    };
    // Splitting and rejoining resolves the escapes while keeping plain semicolons: both "a;b" and
    // "a\;b" come out as "a;b". An escaped line break becomes LF here, which SetCell later writes
    // as a space.
    const auto single = [&] {
      const std::vector<Text> parts = components();
      // A single value keeps its semicolons.
      Text joined{parts.empty() ? std::string() : parts[0].bytes,
                  parts.empty() ? CellText::kUtf8 : parts[0].form};
      for (std::size_t i = 1; i < parts.size(); ++i) joined.bytes += ";" + parts[i].bytes;
      return joined;
    };
    const auto part = [](const std::vector<Text>& parts, std::size_t i) {
      return i < parts.size() ? parts[i] : Text{};
    };
    if (name == "N") {
      const std::vector<Text> parts = components();
      Set(kFamily, part(parts, 0));
      Set(kGiven, part(parts, 1));
      // The parameter lists the family key, then the given key, split at the comma. They are held
      // back until Finish, so that a reading property placed after N still comes first.
      if (!property.sort_as.empty()) {
        const std::vector<std::string> sort = [&] {
          std::vector<std::string> names(1);
          for (const char c : property.sort_as) {
            if (c == ',') names.emplace_back(); else names.back().push_back(c);
          }
          return names;
        }();
        sort_as_[0] = Component(sort, 0);
        sort_as_[1] = Component(sort, 1);
      }
    } else if (name == "FN") {
      Set(kDisplay, single());
    } else if (name == "X-PHONETIC-LAST-NAME") {
      // Replaces a reading already taken from SOUND or SORT-STRING. Those two fill the column
      // without replace, so the phonetic name wins whichever comes first.
      Set(kFamilyReading, single(), true);
    } else if (name == "X-PHONETIC-FIRST-NAME") {
      Set(kGivenReading, single(), true);
    } else if (name == "SOUND" && HasType(property, "X-IRMC-N")) {
      const std::vector<Text> parts = components();
      Set(kFamilyReading, part(parts, 0));
      Set(kGivenReading, part(parts, 1));
    } else if (name == "SORT-STRING") {
      Set(kFamilyReading, single());
    } else if (name == "ADR") {
      const bool home = HasType(property, "HOME");
      // Keeps the first address, except that the first HOME one displaces an address not marked
      // HOME. The parts are kept whole until Finish, because setting columns now could mix fields
      // of two addresses.
      if (adr_.empty() || (home && !home_adr_)) {
        adr_ = components();
        home_adr_ = home;
      }
    } else if (name == "TEL") {
      Text number = single();
      // A number written as a URI, "tel:+81-3", is stored as "+81-3".
      if (number.bytes.rfind("tel:", 0) == 0) number.bytes.erase(0, 4);
      phones_.push_back({std::move(property.types), std::move(number)});
    } else if (name == "EMAIL") {
      // The first preferred address replaces one already set; later ones, preferred or not, find
      // the column filled and change nothing.
      if (property.pref && !email_pref_) {
        Set(kEmail, single(), true);
        email_pref_ = true;
      } else {
        Set(kEmail, single());
      }
    } else if (name == "ORG") {
      const std::vector<Text> parts = components();
      Set(kCompany, part(parts, 0));
      // The units after the company become one text, skipping empty ones: "A;B;;C" gives company
      // "A" and department "B C". They share one form, since they come from a single decoded
      // value.
      Text units;
      for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].bytes.empty()) continue;
        if (!units.bytes.empty()) units.bytes += ' ';
        units.bytes += parts[i].bytes;
        units.form = parts[i].form;
      }
      Set(kDepartment, std::move(units));
    } else if (name == "TITLE") {
      Set(kTitle, single());
    } else if (name == "BDAY") {
      Text day = single();
      day.bytes = BirthdayText(day.bytes);
      Set(kBirthday, std::move(day));
    } else if (name == "NOTE") {
      Set(kNote, single());
    }
  }

  // Runs at the outermost END, when every property of the card has been seen. The steps rely on
  // Set keeping what is there: sort keys fill just the readings still empty.
  void Finish() {
    if (!sort_as_[0].empty()) Set(kFamilyReading, {sort_as_[0], CellText::kUtf8});
    if (!sort_as_[1].empty()) Set(kGivenReading, {sort_as_[1], CellText::kUtf8});
    sort_as_[0].clear();
    sort_as_[1].clear();
    if (!adr_.empty()) {
      // Index 0, the post office box, has no column. The others follow the order of ADR in the
      // vCard standard; a short value gives empty texts, which Set ignores.
      const auto adr = [&](std::size_t i) { return i < adr_.size() ? adr_[i] : Text{}; };
      Set(kBuilding, adr(1));
      Set(kStreet, adr(2));
      Set(kLocality, adr(3));
      Set(kRegion, adr(4));
      Set(kPostal, adr(5));
      Set(kCountry, adr(6));
    }
    // A fax or a mobile is that alone; a number without a place is the home one
    // when no number says it is.
    for (const Phone& phone : phones_) {
      const auto has = [&](std::string_view type) {
        for (const std::string& t : phone.types) {
          if (t == type) return true;
        }
        return false;
      };
      // The order of the tests decides for a number with several types: WORK with FAX is a fax,
      // WORK with CELL a mobile. With two numbers of one kind the first stays.
      if (has("FAX")) {
        Set(kFax, phone.number);
      } else if (has("CELL")) {
        Set(kMobilePhone, phone.number);
      } else if (has("WORK")) {
        Set(kWorkPhone, phone.number);
      } else if (has("HOME")) {
        Set(kHomePhone, phone.number);
      }
    }
    // Needs its own pass after the typed numbers. With an untyped 111 followed by a HOME 222, the
    // first pass sets 222 and Set then drops 111; in one pass 111 would take the column.
    for (const Phone& phone : phones_) {
      bool placed = false;
      for (const std::string& t : phone.types) {
        placed = placed || t == "FAX" || t == "CELL" || t == "WORK" || t == "HOME";
      }
      if (!placed) Set(kHomePhone, phone.number);
    }
    // Counted before writing because row 0 holds the headings, so the first card goes to row 1.
    // Columns then go up from 0, the order SetCell requires; it skips the empty ones and keeps
    // their places.
    ++cards_;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      table_.SetCell(cards_, c, values_[c].bytes, values_[c].form);
    }
  }

  struct Phone {
    std::vector<std::string> types;
    Text number;
  };

  // Held by reference: the table must outlive the reader.
  TableBuilder& table_;
  bool utf8_file_;
  int depth_ = 0;
  std::size_t cards_ = 0;
  std::array<Text, kColumnCount> values_;
  std::array<std::string, 2> sort_as_;
  std::vector<Phone> phones_;
  std::vector<Text> adr_;
  bool home_adr_ = false;
  bool email_pref_ = false;
};

// Properties whose values are binary data: their lines are passed over
// without being gathered.
bool IsBinary(std::string_view line) {
  // Tests the first physical line of a property, with any group dropped, so "item1.PHOTO" counts
  // too.
  std::size_t end = 0;
  while (end < line.size() && line[end] != ':' && line[end] != ';') ++end;
  std::string name = Upper(line.substr(0, end));
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
  // SOUND with X-IRMC-N carries the reading of the name as text, which Take needs. The type is
  // looked for in the first 40 bytes of the line.
  if (name == "SOUND") return Upper(line.substr(0, 40)).find("X-IRMC-N") == std::string::npos;
  return name == "PHOTO" || name == "LOGO" || name == "KEY";
}

// The UTF-8 text of a UTF-16 file after its byte-order mark.
std::string Utf8FromUtf16(std::string_view bytes, bool little_endian) {
  std::string text;
  const auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(little_endian ? a | (b << 8) : (a << 8) | b);
  };
  // Starts at 2 to pass the byte-order mark. An odd byte at the end is no whole unit and is
  // dropped.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    // A high surrogate followed by a low one makes one character: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. The extra step of i passes the second unit. A surrogate without
    // its partner becomes U+FFFD below.
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(c, text);
  }
  return text;
}

}  // namespace

std::size_t ReadVcards(std::string_view bytes, TableBuilder& table) {
  // Owns the converted text that bytes views from here on, so it must live as long as the reading
  // does.
  std::string utf8;
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    utf8 = Utf8FromUtf16(bytes, bytes[0] == '\xFF');
    bytes = utf8;
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  for (std::size_t c = 0; c < kCardHeadings.size(); ++c) {
    table.SetCell(0, c, kCardHeadings[c], CellText::kUtf8);
  }
  // The encoding is judged once over the whole file, after the mark is removed, and applies to
  // values without a CHARSET.
  CardReader reader(table, IsValidUtf8(bytes));
  std::string logical;       // the property line being unfolded
  bool skipping = false;     // a binary property's lines
  bool soft_break = false;   // the line before ended with a quoted-printable "="
  // Hands over the gathered property. It runs when the next one begins, since only then is it
  // known that no continuation follows.
  const auto flush = [&] {
    if (!skipping && !logical.empty()) reader.Line(logical);
    logical.clear();
  };
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = i;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const std::string_view line = bytes.substr(i, end - i);
    i = end;
    if (i < bytes.size() && bytes[i] == '\r') ++i;
    if (i < bytes.size() && bytes[i] == '\n') ++i;

    // Comes before the folding test because a space that starts a line after a soft break belongs
    // to the value and must stay, while the one that marks a fold is removed.
    if (soft_break) {
      // Quoted-printable goes on after "=" at the end of a line.
      if (!skipping) logical += line;
    } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      if (!skipping) logical += line.substr(1);
    } else if (line.empty()) {
      continue;  // a base64 value of 2.1 ends with an empty line
    } else {
      flush();
      skipping = IsBinary(line);
      if (!skipping) logical = line;
    }
    const bool quoted_printable =
        !skipping && Upper(logical.substr(0, logical.find(':'))).find("QUOTED-PRINTABLE") !=
                         std::string::npos;
    // Limited to quoted-printable, since a base64 value or a URL may also end in "=" without going
    // on. The "=" is removed before joining: "=82=" and "=A0" must become "=82=A0", not "=82==A0".
    soft_break = quoted_printable && !logical.empty() && logical.back() == '=';
    if (soft_break) logical.pop_back();
  }
  // No further line comes to push out the last property, often the END that writes the last card.
  flush();
  return reader.cards();
}

}  // namespace mirn
