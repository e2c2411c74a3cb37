#include "core/write/vcard_layout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "core/assign/item_names.h"
#include "core/items/item_steps.h"
#include "core/write/csv_utf8_layout.h"
#include "core/text/cp932.h"

namespace mirn {
namespace {

// The standard names, in the editor's order, with their roles.
constexpr std::array<CardRole, kItemNameRows> kStandardRoles = {
    CardRole::kReading,    CardRole::kName,       CardRole::kHonorific,  // ﾌﾘｶﾞﾅ 氏名 敬称
    CardRole::kNoteLine,   CardRole::kNoteLine,                          // 連名1 連敬称1
    CardRole::kNoteLine,   CardRole::kNoteLine,                          // 連名2 連敬称2
    CardRole::kNoteLine,   CardRole::kNoteLine,                          // 連名3 連敬称3
    CardRole::kPostalCode, CardRole::kAddress1,   CardRole::kAddress2,   // 〒 住所１ 住所２
    CardRole::kPhone,      CardRole::kFax,                               // Tel. Fax.
    CardRole::kCompany,    CardRole::kDepartment, CardRole::kTitle,      // 会社名 部署名 役職名
    CardRole::kCategory,   CardRole::kNote,       CardRole::kNote,       // 分類 備考１ 備考２
    CardRole::kUpdated,                                                  // 更新日
};

constexpr std::size_t kRoleCount = static_cast<std::size_t>(CardRole::kNoteLine) + 1;
constexpr std::string_view kNoteSeparator = ": ";
constexpr std::size_t kFoldOctets = 75;

// The length of the CP932 character at `i`: a lead byte takes the next byte
// when that can be a second byte (0x40-0xFC), as the decoder takes it; a
// lead byte before a line break or ";" is a byte alone.
std::size_t CharLength(std::string_view text, std::size_t i) {
  if (!IsCp932LeadByte(static_cast<unsigned char>(text[i])) || i + 1 >= text.size()) return 1;
  const auto next = static_cast<unsigned char>(text[i + 1]);
  return next >= 0x40 && next <= 0xFC ? 2 : 1;
}

// A text value escaped as vCard writes it: "\\" "," ";" and a line break as
// "\\\\" "\\," "\\;" "\\n" (2.1 gives the comma no meaning, but readers of both
// versions take an unescaped one for the end of a value; it writes a line
// break as CR LF, which quoted-printable encodes). In UTF-8 the CP932 text
// is made UTF-8 first, where no byte of a character is ASCII; in CP932 a
// double-byte character is never taken apart: its second byte may be "\\".
std::string Escaped(std::string_view cp932, CardText form) {
  const bool utf8 = form == CardText::kUtf8;
  std::string converted;
  if (utf8) converted = Utf8FromCp932(cp932);
  const std::string_view text = utf8 ? std::string_view(converted) : cp932;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8 ? 1 : CharLength(text, i);
    const char c = text[i];
    if (n == 2) {
      out.append(text.substr(i, 2));
    } else if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\r' || c == '\n') {
      // CR LF, a lone CR and a lone LF are one line break.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += form == CardText::kShiftJis ? "\r\n" : "\\n";
    } else {
      out += c;
    }
    i += n;
  }
  return out;
}

bool IsSpaceAt(std::string_view text, std::size_t i) {
  return text[i] == ' ' || text.substr(i, 2) == kFullWidthSpace;
}

// One property: its name and parameters, and its value escaped (CP932).
struct Property {
  std::string head;
  std::string value;
};

// The components of a structured value, escaped, joined by ";"; nothing when
// all are empty.
std::string Structured(std::initializer_list<std::string_view> parts, CardText form) {
  std::string value;
  bool any = false;
  bool first = true;
  for (const std::string_view part : parts) {
    if (!first) value += ';';
    first = false;
    any = any || !part.empty();
    value += Escaped(part, form);
  }
  return any ? value : std::string();
}

// Appends the line "head:value" in UTF-8, folded: at most 75 octets a line,
// each further line opened by a space, a character never cut.
void AppendFoldedUtf8(std::string_view line, std::string& out) {
  std::size_t octets = 0;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t n = 1;
    const auto lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xF0) {
      n = 4;
    } else if (lead >= 0xE0) {
      n = 3;
    } else if (lead >= 0xC0) {
      n = 2;
    }
    n = std::min(n, line.size() - i);
    if (octets + n > kFoldOctets) {
      out += "\r\n ";
      octets = 1;
    }
    out.append(line.substr(i, n));
    octets += n;
    i += n;
  }
  out += "\r\n";
}

bool NeedsQuotedPrintable(std::string_view value, bool* non_ascii) {
  bool needs = false;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) *non_ascii = true;
    if (byte >= 0x80 || byte < 0x20 || byte == 0x7F || c == '=') needs = true;
  }
  return needs;
}

// Appends a 2.1 property in Shift-JIS. A value that is not plain ASCII, or
// too long for its line, is quoted-printable (with CHARSET=SHIFT_JIS when it
// holds Shift-JIS), its lines ended by the soft break "=" within 75 octets,
// a character's bytes kept on one line; a line break in the value is
// written as =0D=0A.
void AppendProperty21(const Property& property, std::string& out) {
  const std::string& value = property.value;
  bool non_ascii = false;
  const bool quoted = NeedsQuotedPrintable(value, &non_ascii) ||
                      property.head.size() + 1 + value.size() > kFoldOctets;
  if (!quoted) {
    out += property.head + ":" + value + "\r\n";
    return;
  }
  std::string line = property.head;
  if (non_ascii) line += ";CHARSET=SHIFT_JIS";
  line += ";ENCODING=QUOTED-PRINTABLE:";
  char hex[4];
  for (std::size_t i = 0; i < value.size();) {
    const std::size_t n = CharLength(value, i);
    std::string piece;
    for (std::size_t b = i; b < i + n; ++b) {
      const auto byte = static_cast<unsigned char>(value[b]);
      // Both bytes of a double-byte character are encoded: its second byte
      // may look like "\" or "@".
      if (n == 1 && byte > 0x20 && byte < 0x7F && byte != '=') {
        piece += value[b];
      } else {
        std::snprintf(hex, sizeof hex, "=%02X", byte);
        piece += hex;
      }
    }
    // Room for the soft break's "=" at the end of the line.
    if (line.size() + piece.size() + 1 > kFoldOctets) {
      out += line + "=\r\n";
      line.clear();
    }
    line += piece;
    i += n;
  }
  out += line + "\r\n";
}

}  // namespace

CardRole CardRoleOf(std::string_view name) {
  for (std::size_t i = 0; i < kDefaultItemNames.size(); ++i) {
    if (kDefaultItemNames[i] == name) return kStandardRoles[i];
  }
  return CardRole::kNoteLine;
}

NameParts SplitName(std::string_view name) {
  NameParts parts;
  for (std::size_t i = 0; i < name.size(); i += CharLength(name, i)) {
    if (!IsSpaceAt(name, i)) continue;
    parts.family.assign(name.substr(0, i));
    std::size_t rest = i;
    while (rest < name.size() && IsSpaceAt(name, rest)) rest += name[rest] == ' ' ? 1 : 2;
    parts.given.assign(name.substr(rest));
    parts.split = true;
    return parts;
  }
  parts.family.assign(name);
  return parts;
}

std::string RevisionDate(std::string_view value, CardVersion version) {
  std::array<std::string, 3> parts;
  std::size_t part = 0;
  char separator = 0;
  for (const char c : value) {
    if (c >= '0' && c <= '9') {
      parts[part] += c;
    } else if ((c == '/' || c == '-' || c == '.') && part < 2 &&
               (separator == 0 || separator == c) && !parts[part].empty()) {
      separator = c;
      ++part;
    } else {
      return {};
    }
  }
  if (part == 0 && parts[0].size() == 8) {
    parts[1] = parts[0].substr(4, 2);
    parts[2] = parts[0].substr(6, 2);
    parts[0].resize(4);
  } else if (part != 2 || parts[0].size() != 4 || parts[1].size() > 2 || parts[2].size() > 2 ||
             parts[2].empty()) {
    return {};
  }
  const int month = std::stoi(parts[1]);
  const int day = std::stoi(parts[2]);
  if (month < 1 || month > 12 || day < 1 || day > 31) return {};
  char text[16];
  std::snprintf(text, sizeof text, version == CardVersion::k30 ? "%s-%02d-%02d" : "%s%02d%02d",
                parts[0].c_str(), month, day);
  return text;
}

VcardLayout::VcardLayout(CardVersion version, std::vector<std::string> names)
    : version_(version), names_(std::move(names)) {
  // A standard name takes its property once; the same name again is a note
  // line, so that its value is not lost. 備考１ and 備考２ both write notes.
  std::array<bool, kRoleCount> taken{};
  for (const std::string& name : names_) {
    CardRole role = CardRoleOf(name);
    const auto index = static_cast<std::size_t>(role);
    if (role != CardRole::kNoteLine && role != CardRole::kNote) {
      if (taken[index]) role = CardRole::kNoteLine;
      taken[index] = true;
    }
    roles_.push_back(role);
  }
}

std::vector<std::string> VcardLayout::CardLines(std::span<const std::string> values,
                                                CardText form) const {
  const bool v30 = version_ == CardVersion::k30;
  std::array<std::string_view, kRoleCount> by_role{};
  std::string note;
  const auto add_note = [&note](std::string_view line) {
    if (!note.empty()) note += '\n';
    note += line;
  };
  for (std::size_t j = 0; j < values.size(); ++j) {
    const std::string_view value = values[j];
    if (value.empty()) continue;
    const CardRole role = j < roles_.size() ? roles_[j] : CardRole::kNoteLine;
    if (role == CardRole::kNote) {
      add_note(value);
    } else if (role == CardRole::kNoteLine ||
               (role == CardRole::kUpdated && RevisionDate(value, version_).empty())) {
      add_note((j < names_.size() ? names_[j] : std::string()) + std::string(kNoteSeparator) +
               std::string(value));
    } else {
      by_role[static_cast<std::size_t>(role)] = value;
    }
  }
  const auto of = [&by_role](CardRole role) { return by_role[static_cast<std::size_t>(role)]; };

  std::vector<Property> properties;
  const auto add = [&properties](std::string head, std::string value) {
    if (!value.empty()) properties.push_back({std::move(head), std::move(value)});
  };
  const NameParts name = SplitName(of(CardRole::kName));
  // FN and N are the card's own: written even when empty.
  properties.push_back({"FN", Escaped(of(CardRole::kName), form)});
  properties.push_back(
      {"N", Structured({name.family, name.given, "", "", of(CardRole::kHonorific)}, form)});
  if (properties.back().value.empty()) properties.back().value = ";;;;";
  const NameParts reading = SplitName(of(CardRole::kReading));
  add("X-PHONETIC-LAST-NAME", Escaped(reading.family, form));
  add("X-PHONETIC-FIRST-NAME", Escaped(reading.given, form));
  if (v30) {
    add("SORT-STRING", Escaped(of(CardRole::kReading), form));
  } else {
    add("SOUND;X-IRMC-N", Structured({reading.family, reading.given, "", "", ""}, form));
  }
  add(v30 ? "ADR;TYPE=HOME" : "ADR;HOME",
      Structured({"", of(CardRole::kAddress2), of(CardRole::kAddress1), "", "",
                  of(CardRole::kPostalCode), ""}, form));
  add(v30 ? "TEL;TYPE=HOME,VOICE" : "TEL;HOME;VOICE", Escaped(of(CardRole::kPhone), form));
  add(v30 ? "TEL;TYPE=HOME,FAX" : "TEL;HOME;FAX", Escaped(of(CardRole::kFax), form));
  if (!of(CardRole::kCompany).empty() || !of(CardRole::kDepartment).empty()) {
    add("ORG", Structured({of(CardRole::kCompany), of(CardRole::kDepartment)}, form));
  }
  add("TITLE", Escaped(of(CardRole::kTitle), form));
  add("CATEGORIES", Escaped(of(CardRole::kCategory), form));
  add("NOTE", Escaped(note, form));
  if (!of(CardRole::kUpdated).empty()) add("REV", RevisionDate(of(CardRole::kUpdated), version_));

  std::vector<std::string> lines;
  lines.push_back("BEGIN:VCARD");
  lines.push_back(v30 ? "VERSION:3.0" : "VERSION:2.1");
  for (const Property& property : properties) lines.push_back(property.head + ":" + property.value);
  lines.push_back("END:VCARD");
  return lines;
}

LayoutNotes VcardLayout::Notes(std::span<const std::string> values) const {
  LayoutNotes notes{};
  for (std::size_t j = 0; j < values.size() && j < roles_.size(); ++j) {
    if (values[j].empty()) continue;
    if (roles_[j] == CardRole::kName && !SplitName(values[j]).split) {
      notes[static_cast<std::size_t>(LayoutLimit::kNameUnsplit)] = j + 1;
    }
    if (roles_[j] == CardRole::kPostalCode && !IsPostalCode(FormatPostalCode(values[j]))) {
      notes[static_cast<std::size_t>(LayoutLimit::kPostalNotSeven)] = j + 1;
    }
  }
  notes[static_cast<std::size_t>(LayoutLimit::kUndefinedBytes)] = FirstUndefinedValue(values);
  return notes;
}

LayoutNotes VcardLayout::AppendRecord(std::span<const std::string> values,
                                      std::string& out) const {
  const bool v30 = version_ == CardVersion::k30;
  for (const std::string& line : CardLines(values, v30 ? CardText::kUtf8 : CardText::kShiftJis)) {
    if (v30) {
      AppendFoldedUtf8(line, out);
    } else {
      const std::size_t colon = line.find(':');
      AppendProperty21({line.substr(0, colon), line.substr(colon + 1)}, out);
    }
  }
  return Notes(values);
}

}  // namespace mirn
