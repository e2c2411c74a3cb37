#include "core/sheets/vcard.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/convert/ordered_blocks.h"
#include "core/convert/source_check.h"
#include "core/platform/usable_cores.h"
#include "core/read/unicode_decoder.h"
#include "core/text/ascii_case.h"
#include "core/text/byte_scan.h"
#include "core/text/cp932.h"
#include "core/text/iso_2022_jp.h"
#include "core/text/utf8_runs.h"
#include "core/text/named_charset.h"
#include "core/text/utf8_runs.h"

namespace mirn {
namespace {

enum Column : std::size_t {
  kFamily, kGiven, kFamilyReading, kGivenReading, kDisplay, kPostal, kRegion, kLocality,
  kStreet, kBuilding, kCountry, kHomePhone, kMobilePhone, kWorkPhone, kFax, kEmail,
  kCompany, kDepartment, kTitle, kBirthday, kNote,
  kHomePhone2, kMobilePhone2, kWorkPhone2, kFax2, kEmail2, kOtherAddresses, kColumnCount
};
static_assert(kColumnCount == kCardHeadings.size());

// Whether `text` is `lower` but for the case of its ASCII letters.
bool SameWord(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (FoldAscii(text[i]) != lower[i]) return false;
  }
  return true;
}

bool StartsWithWord(std::string_view text, std::string_view lower) {
  return text.size() >= lower.size() && SameWord(text.substr(0, lower.size()), lower);
}

bool HoldsWord(std::string_view text, std::string_view lower) {
  for (std::size_t at = 0; at + lower.size() <= text.size(); ++at) {
    if (SameWord(text.substr(at, lower.size()), lower)) return true;
  }
  return false;
}

std::string_view TrimmedEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "BEGIN:VCARD" or "END:VCARD" (`word` is "begin" or "end").
bool IsCardLine(std::string_view line, std::string_view word) {
  if (line.size() < word.size() + 6 || FoldAscii(line[0]) != word[0]) return false;
  line = TrimmedEnd(line);
  return line.size() == word.size() + 6 && StartsWithWord(line, word) &&
         SameWord(line.substr(word.size()), ":vcard");
}

// A line of spaces and control characters only (an end-of-file mark).
bool IsBlank(std::string_view line) {
  for (const char c : line) {
    if (static_cast<unsigned char>(c) > 0x20 && c != 0x7F) return false;
  }
  return true;
}

enum TypeBit : unsigned {
  kHomeType = 1, kWorkType = 2, kCellType = 4, kFaxType = 8, kIrmcType = 16
};

// One property line, unfolded: its name, the parameters read here and its
// value as the file holds it.
struct Property {
  std::string_view name;      // the group dropped; empty for a line without ":"
  std::string_view encoding;  // ENCODING, or a bare QUOTED-PRINTABLE or BASE64 of 2.1
  std::string_view charset;
  std::string_view sort_as;
  unsigned types = 0;         // TypeBit: TYPE values and bare 2.1 words
  bool pref = false;
  std::string_view value;
};

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

void TakeType(std::string_view type, Property& property) {
  if (SameWord(type, "pref")) {
    property.pref = true;
  } else if (SameWord(type, "home")) {
    property.types |= kHomeType;
  } else if (SameWord(type, "work")) {
    property.types |= kWorkType;
  } else if (SameWord(type, "cell")) {
    property.types |= kCellType;
  } else if (SameWord(type, "fax")) {
    property.types |= kFaxType;
  } else if (SameWord(type, "x-irmc-n")) {
    property.types |= kIrmcType;
  }
}

void TakeParameter(std::string_view part, Property& property) {
  const std::size_t equals = part.find('=');
  if (equals == std::string_view::npos) {
    // vCard 2.1 writes bare words: TEL;HOME;VOICE, ADR;QUOTED-PRINTABLE.
    if (SameWord(part, "quoted-printable") || SameWord(part, "base64")) {
      property.encoding = part;
    } else {
      TakeType(part, property);
    }
    return;
  }
  const std::string_view key = part.substr(0, equals);
  const std::string_view value = Unquoted(part.substr(equals + 1));
  if (SameWord(key, "type")) {
    for (std::size_t from = 0; from <= value.size();) {
      const std::size_t comma = std::min(value.find(',', from), value.size());
      TakeType(value.substr(from, comma - from), property);
      from = comma + 1;
    }
  } else if (SameWord(key, "encoding")) {
    property.encoding = value;
  } else if (SameWord(key, "charset")) {
    property.charset = value;
  } else if (SameWord(key, "pref")) {
    property.pref = true;
  } else if (SameWord(key, "sort-as")) {
    property.sort_as = value;
  }
}

// Splits "GROUP.NAME;PARAM=V;PARAM:VALUE" (quoted parameter values may hold
// ":" and ";").
// (`property` is filled anew: kept from line to line, it is not cleared
// whole for each.)
void ParseProperty(std::string_view line, Property& property) {
  property.name = std::string_view();
  property.encoding = std::string_view();
  property.charset = std::string_view();
  property.sort_as = std::string_view();
  property.value = std::string_view();
  property.types = 0;
  property.pref = false;
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (!quoted && line[i] == ':') {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) return;
  const std::string_view head = line.substr(0, colon);
  property.value = line.substr(colon + 1);
  std::size_t start = 0;
  quoted = false;
  bool first = true;
  for (std::size_t k = 0; k <= head.size(); ++k) {
    if (k < head.size() && head[k] == '"') quoted = !quoted;
    if (k < head.size() && (quoted || head[k] != ';')) continue;
    const std::string_view part = head.substr(start, k - start);
    start = k + 1;
    if (first) {
      const std::size_t dot = part.rfind('.');
      property.name = dot == std::string_view::npos ? part : part.substr(dot + 1);
      first = false;
    } else {
      TakeParameter(part, property);
    }
  }
}

// Properties whose values are binary data: their lines are passed over
// without being gathered.
bool IsBinary(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && line[end] != ':' && line[end] != ';') ++end;
  std::string_view name = line.substr(0, end);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
    name.remove_prefix(dot + 1);
  }
  if (SameWord(name, "sound")) return !HoldsWord(line.substr(0, 40), "x-irmc-n");
  return SameWord(name, "photo") || SameWord(name, "logo") || SameWord(name, "key");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string QuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The bytes of a base64 text (white space passed over, "=" ends it); false
// when a character of it is none of base64's, which is passed over too.
bool Base64(std::string_view text, std::string& out) {
  bool clean = true;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const int digit = Base64Digit(c);
    if (digit < 0) {
      clean = false;
      continue;
    }
    bits = (bits << 6) | static_cast<unsigned>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return clean;
}

// The UTF-8 text of UTF-16 units (no byte-order mark); a cut unit or a lone
// surrogate is U+FFFD.
std::string Utf8FromUtf16(std::string_view bytes, bool little_endian) {
  std::string text;
  text.reserve(bytes.size() * 3 / 2);
  const auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(little_endian ? a | (b << 8) : (a << 8) | b);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(c, text);
  }
  if (bytes.size() % 2 != 0) AppendUtf8(0xFFFD, text);
  return text;
}

enum class Transfer { kNone, kQuotedPrintable, kBase64 };

Transfer TransferOf(std::string_view encoding) {
  if (SameWord(encoding, "quoted-printable")) return Transfer::kQuotedPrintable;
  if (SameWord(encoding, "base64") || SameWord(encoding, "b")) return Transfer::kBase64;
  return Transfer::kNone;  // 7BIT, 8BIT, none
}

enum class Charset { kFile, kCp932, kUtf8, kIso2022Jp, kUtf16, kUtf16Be, kUtf16Le, kNamed };

Charset CharsetOf(std::string_view name) {
  if (name.empty()) return Charset::kFile;
  for (const std::string_view cp932 : {"shift_jis", "shift-jis", "sjis", "x-sjis", "cp932",
                                       "ms932", "windows-31j", "ms_kanji", "csshiftjis"}) {
    if (SameWord(name, cp932)) return Charset::kCp932;
  }
  for (const std::string_view utf8 : {"utf-8", "utf8", "us-ascii", "ascii"}) {
    if (SameWord(name, utf8)) return Charset::kUtf8;
  }
  if (StartsWithWord(name, "iso-2022-jp") || SameWord(name, "csiso2022jp")) {
    return Charset::kIso2022Jp;
  }
  for (const std::string_view utf16 : {"utf-16", "ucs-2", "iso-10646-ucs-2", "csunicode"}) {
    if (SameWord(name, utf16)) return Charset::kUtf16;
  }
  if (SameWord(name, "utf-16be") || SameWord(name, "ucs-2be")) return Charset::kUtf16Be;
  if (SameWord(name, "utf-16le") || SameWord(name, "ucs-2le")) return Charset::kUtf16Le;
  return Charset::kNamed;
}

// A value's text in its own bytes, CP932 or UTF-8.
struct Text {
  std::string bytes;
  CellText form = CellText::kUtf8;
  bool operator==(const Text&) const = default;
};

// The components of a structured value, split at each ";" that no backslash
// escapes (a single value is not split and keeps its semicolons), with the
// escapes undone: \n and \N a line break, a backslash before any other
// character that character. A CP932 text is walked by characters: the
// second byte of 表 or ソ is no backslash.
std::vector<Text> Unescaped(Text text, bool split) {
  std::vector<Text> parts;
  const std::string& bytes = text.bytes;
  const bool cp932 = text.form == CellText::kCp932;
  // Most values hold no backslash: they stand as they are, or (not CP932,
  // where a lead byte may take the ";" after it) split where each ";" is.
  if (bytes.find('\\') == std::string::npos) {
    if (!split || bytes.find(';') == std::string::npos) {
      parts.push_back(std::move(text));
      return parts;
    }
    if (!cp932) {
      for (std::size_t from = 0;;) {
        const std::size_t semicolon = std::min(bytes.find(';', from), bytes.size());
        parts.push_back(Text{bytes.substr(from, semicolon - from), text.form});
        if (semicolon == bytes.size()) return parts;
        from = semicolon + 1;
      }
    }
  }
  parts.push_back(Text{std::string(), text.form});
  const auto length_at = [&](std::size_t i) -> std::size_t {
    return cp932 && IsCp932LeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()
               ? 2
               : 1;
  };
  // The bytes from `run` on are copied as they stand when a backslash, a
  // split or the end comes.
  std::size_t run = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '\\' && i + 1 < bytes.size()) {
      parts.back().bytes.append(bytes, run, i - run);
      const char next = bytes[i + 1];
      if (next == 'n' || next == 'N') {
        parts.back().bytes.push_back('\n');
        i += 2;
      } else {
        const std::size_t length = length_at(i + 1);
        parts.back().bytes.append(bytes, i + 1, length);
        i += 1 + length;
      }
      run = i;
    } else if (c == ';' && split) {
      parts.back().bytes.append(bytes, run, i - run);
      parts.push_back(Text{std::string(), text.form});
      run = ++i;
    } else {
      i += length_at(i);
    }
  }
  parts.back().bytes.append(bytes, run, bytes.size() - run);
  return parts;
}

// Part i of `parts`, taken from them: they are not needed again.
Text TakePart(std::vector<Text>& parts, std::size_t i) {
  return i < parts.size() ? std::move(parts[i]) : Text{};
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

// `texts` from `from` on joined by `separator`; texts of both forms are
// joined as UTF-8. A text alone is taken from `texts`.
Text Joined(std::vector<Text>& texts, std::string_view separator, std::size_t from = 0) {
  Text joined;
  if (from >= texts.size()) return joined;
  if (from + 1 == texts.size()) return std::move(texts[from]);
  bool mixed = false;
  for (std::size_t i = from; i < texts.size(); ++i) mixed |= texts[i].form != texts[from].form;
  joined.form = mixed ? CellText::kUtf8 : texts[from].form;
  for (std::size_t i = from; i < texts.size(); ++i) {
    if (i > from) joined.bytes += separator;
    if (mixed && texts[i].form == CellText::kCp932) {
      joined.bytes += Utf8FromCp932(texts[i].bytes);
    } else {
      joined.bytes += texts[i].bytes;
    }
  }
  return joined;
}

// Texts in the order they came, each once, empty ones never. A few are
// compared one by one; past them a set is kept, so that a card of a
// hundred thousand numbers takes no quadratic time.
class DistinctTexts {
 public:
  void Add(Text text) {
    if (text.bytes.empty()) return;
    if (texts_.size() < kFew) {
      for (const Text& t : texts_) {
        if (t == text) return;
      }
    } else {
      if (keys_.empty()) {
        for (const Text& t : texts_) keys_.insert(Key(t));
      }
      if (!keys_.insert(Key(text)).second) return;
    }
    texts_.push_back(std::move(text));
  }
  void Clear() {
    texts_.clear();
    if (!keys_.empty()) keys_.clear();
  }
  bool empty() const { return texts_.empty(); }
  const std::vector<Text>& texts() const { return texts_; }
  // The order may change, not the texts.
  std::vector<Text>& texts() { return texts_; }

 private:
  static constexpr std::size_t kFew = 8;
  static std::string Key(const Text& text) {
    return (text.form == CellText::kCp932 ? 'c' : 'u') + text.bytes;
  }

  std::vector<Text> texts_;
  std::unordered_set<std::string> keys_;
};

// The properties the columns take their values from.
enum class Kind {
  kName, kDisplayName, kPhoneticFamily, kPhoneticGiven, kSoundOfName, kSortString, kAddress,
  kPhone, kEmail, kOrganization, kTitle, kBirthday, kNote, kAgent, kOther
};

Kind KindOf(const Property& property) {
  static constexpr std::pair<std::string_view, Kind> kKinds[] = {
      {"n", Kind::kName},
      {"fn", Kind::kDisplayName},
      {"x-phonetic-last-name", Kind::kPhoneticFamily},
      {"x-phonetic-first-name", Kind::kPhoneticGiven},
      {"sort-string", Kind::kSortString},
      {"adr", Kind::kAddress},
      {"tel", Kind::kPhone},
      {"email", Kind::kEmail},
      {"org", Kind::kOrganization},
      {"title", Kind::kTitle},
      {"bday", Kind::kBirthday},
      {"note", Kind::kNote},
      {"agent", Kind::kAgent}};
  for (const auto& [name, kind] : kKinds) {
    if (SameWord(property.name, name)) return kind;
  }
  // The sound of the name, as Japanese phones of 2.1 write the reading.
  if (SameWord(property.name, "sound") && (property.types & kIrmcType)) return Kind::kSoundOfName;
  return Kind::kOther;
}

// A name from the file as a note can show it: printable ASCII, not too
// long; else nothing.
std::string NamedInNote(std::string_view name) {
  constexpr std::size_t kLongestShown = 40;
  if (name.size() > kLongestShown) return std::string();
  for (const char c : name) {
    if (c < 0x20 || c > 0x7E) return std::string();
  }
  return std::string(name);
}

// How many values were written in a charset, and how many of them in
// quoted-printable or base64.
// A note on a damaged card or a line outside the cards, numbered within its
// block: where a block begins in the file is known only once the blocks
// before it are counted.
struct BlockNote {
  std::size_t card = 0;        // from 1 in the block; 0: a line outside the cards
  std::size_t line = 0;        // from 1 in the block
  std::size_t begin_line = 0;  // the BEGIN:VCARD met before the card's END (0: none)
  LeftOutKind kind = LeftOutKind::kLineOutsideCards;
  std::vector<std::string> more;  // the values after the card's and the line's
};

// What a block of the file gave besides its cells.
struct CardBlock {
  std::size_t lines = 0;
  std::size_t cards = 0;
  std::vector<BlockNote> notes;
  std::vector<CharsetUse> uses;  // in the order the block first met them
};

// What a block holds for each card: a row, its cells TAB-joined as the
// table writes them (a byte kRow, the row's fields and bytes as two
// uint64), or, where a cell holds a character CP932 lacks, each cell for the
// table to set (its column, 0 for UTF-8 or 1 for CP932, its bytes as a
// uint64, the bytes) and kCardEnd.
constexpr unsigned char kRow = 0xFE;
constexpr unsigned char kCardEnd = 0xFF;
constexpr std::size_t kRowHead = 1 + 2 * sizeof(std::uint64_t);
constexpr std::size_t kCellHead = 2 + sizeof(std::uint64_t);

// Writes `text` at `out` as the table writes a cell: CP932, every CR LF, CR,
// LF and TAB one space; false (and *written undefined) when a character of
// it has no CP932 form or is no UTF-8, which the table itself counts. `out`
// has room for DecodedRoom(text.size()) + kBlockReadsAhead bytes.
bool PutCp932(std::string_view text, CellText form, char* out, std::size_t* written) {
  *written = text.size();
  if (form == CellText::kUtf8 && HasByteBeyondAscii(text.data(), text.data() + text.size())) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    DecodeMarks marks;
    const unsigned char* stop = DecodeUtf8Text(begin, end, end, true, out, 0, marks, written);
    if (stop != end || marks.not_utf8 || marks.count != 0) return false;
  } else {
    std::memcpy(out, text.data(), text.size());
  }
  // (CR, LF and TAB are never the second byte of a CP932 character, and
  // stand in the text as they stand in what it was made from.) Most cells
  // hold no control character at all: eight bytes of the text are looked
  // at at once for one.
  std::size_t i = 0;
  bool control = false;
  for (; i + 8 <= text.size() && !control; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    // A byte below 0x20 leaves its top bit set here, and only such a byte.
    control = ((word - 0x2020202020202020u) & ~word & 0x8080808080808080u) != 0;
  }
  for (; i < text.size() && !control; ++i) control = static_cast<unsigned char>(text[i]) < 0x20;
  if (!control) return true;
  bool breaks = false;
  for (std::size_t k = 0; k < *written; ++k) {
    breaks |= out[k] == '\r' || out[k] == '\n' || out[k] == '\t';
  }
  if (!breaks) return true;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < *written; ++i) {
    const char c = out[i];
    if (c != '\r' && c != '\n' && c != '\t') {
      out[kept++] = c;
      continue;
    }
    out[kept++] = ' ';
    if (c == '\r' && i + 1 < *written && out[i + 1] == '\n') ++i;
  }
  *written = kept;
  return true;
}

// Writes a card's cells to the block's `cells` from `used` on, made CP932
// here, on the block's thread.
void PutCard(const std::array<Text, kColumnCount>& card, ByteBuffer& cells, std::size_t& used) {
  std::size_t room = kRowHead + 1;
  std::size_t width = 0;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    const std::size_t size = card[c].bytes.size();
    room += kCellHead + 1 + DecodedRoom(size) + unicode_detail::kBlockReadsAhead;
    if (size > 0) width = c + 1;
  }
  if (cells.size() < used + room) cells.resize(std::max(2 * cells.size(), used + room));
  const std::size_t start = used;
  std::size_t at = start + kRowHead;
  bool row = true;
  for (std::size_t c = 0; c < width && row; ++c) {
    if (c > 0) cells[at++] = '\t';
    std::size_t written = 0;
    row = PutCp932(card[c].bytes, card[c].form, cells.data() + at, &written);
    at += written;
  }
  if (row) {
    const auto fields = static_cast<std::uint64_t>(width);
    const auto size = static_cast<std::uint64_t>(at - start - kRowHead);
    cells[start] = static_cast<char>(kRow);
    std::memcpy(cells.data() + start + 1, &fields, sizeof fields);
    std::memcpy(cells.data() + start + 1 + sizeof fields, &size, sizeof size);
    used = at;
    return;
  }
  at = start;
  for (std::size_t c = 0; c < width; ++c) {
    const Text& cell = card[c];
    if (cell.bytes.empty()) continue;
    char* head = cells.data() + at;
    std::size_t written = 0;
    CellText form = CellText::kCp932;
    if (!PutCp932(cell.bytes, cell.form, head + kCellHead, &written)) {
      form = cell.form;
      written = cell.bytes.size();
      std::memcpy(head + kCellHead, cell.bytes.data(), written);
    }
    head[0] = static_cast<char>(c);
    head[1] = static_cast<char>(form == CellText::kCp932 ? 1 : 0);
    const auto size = static_cast<std::uint64_t>(written);
    std::memcpy(head + 2, &size, sizeof size);
    at += kCellHead + written;
  }
  cells[at++] = static_cast<char>(kCardEnd);
  used = at;
}

class CardReader {
 public:
  CardReader(SourceEncoding file_encoding, CardBlock& block, ByteBuffer& cells,
             std::size_t& used)
      : file_encoding_(file_encoding), block_(block), cells_(cells), used_(used) {}

  // A property line, unfolded, that began at line `line` of the file; a
  // binary one's value is left out.
  void Line(std::string_view text, std::size_t line, bool binary) {
    Property& property = property_;
    ParseProperty(text, property);
    if (IsCardLine(text, "begin")) {
      if (after_agent_) {
        ++agent_depth_;  // a card of 2.1 inside its AGENT property
        after_agent_ = false;
        return;
      }
      if (open_) {
        EndBeforeCard(line);
      }
      Start(line);
      return;
    }
    after_agent_ = false;
    if (IsCardLine(text, "end")) {
      if (agent_depth_ > 0) {
        --agent_depth_;
      } else if (open_) {
        Finish();
      }  // (an END without its card leaves nothing out)
      return;
    }
    if (!open_) {
      if (!IsBlank(text)) {
        block_.notes.push_back({0, line, 0, LeftOutKind::kLineOutsideCards, {}});
      }
      return;
    }
    if (agent_depth_ > 0 || binary) return;
    if (property.name.empty()) {
      if (!IsBlank(text)) Note(line, LeftOutKind::kCardLineWithoutColon);
      return;
    }
    Take(property, line);
  }

  // The quoted-printable value begun at `line` ended with a soft break, and
  // no line of it followed.
  void SoftBreakWithoutLine(std::size_t line) {
    if (open_ && agent_depth_ == 0) {
      Note(line, LeftOutKind::kCardSoftBreakAtEnd);
    }
  }

  // The file ended.
  void End() {
    if (open_) {
      Note(card_line_, LeftOutKind::kCardEndMissing);
      Finish();
    }
    block_.cards = cards_;
  }

  // The block ends before a BEGIN:VCARD at line `line` (of the block)
  // that does not begin an agent's card.
  void EndBeforeCard(std::size_t line) {
    if (open_) {
      block_.notes.push_back({cards_ + 1, card_line_, line, LeftOutKind::kCardEndBeforeBegin, {}});
      Finish();
    }
    block_.cards = cards_;
  }

 private:
  enum PhoneKind { kHomeKind, kMobileKind, kWorkKind, kFaxKind, kUntypedKind, kPhoneKinds };

  void Start(std::size_t line) {
    open_ = true;
    card_line_ = line;
    agent_depth_ = 0;
    for (DistinctTexts& values : values_) values.Clear();
    for (DistinctTexts& phones : phones_) phones.Clear();
    reading_rank_ = {-1, -1};
    preferred_email_.reset();
    addresses_.clear();
    home_address_.reset();
  }

  // A note on the card open, at `line`: its number and the line, then `more`.
  void Note(std::size_t line, LeftOutKind kind, std::vector<std::string> more = {}) {
    block_.notes.push_back({cards_ + 1, line, 0, kind, std::move(more)});
  }

  bool Utf16File() const {
    return file_encoding_ == SourceEncoding::kUtf16Le || file_encoding_ == SourceEncoding::kUtf16Be;
  }

  void CountUse(std::string_view name, Transfer transfer) {
    CharsetUse* use = nullptr;
    for (CharsetUse& u : block_.uses) {
      if (u.name == name) use = &u;
    }
    if (use == nullptr) use = &block_.uses.emplace_back(CharsetUse{std::string(name)});
    ++use->values;
    if (transfer == Transfer::kQuotedPrintable) ++use->quoted_printable;
    if (transfer == Transfer::kBase64) ++use->base64;
  }

  // CP932 bytes as they stand, each byte or pair that is no CP932 character
  // made "〓".
  std::string CheckedCp932(std::string bytes, std::size_t line) {
    if (!HasByteBeyondAscii(bytes.data(), bytes.data() + bytes.size())) return bytes;
    std::string checked;
    checked.reserve(bytes.size());
    bool unreadable = false;
    for (std::size_t i = 0; i < bytes.size();) {
      std::size_t length = 0;
      if (DecodeCp932(std::string_view(bytes).substr(i), &length)) {
        checked.append(bytes, i, length);
      } else {
        checked += kSubstituteMark;
        unreadable = true;
      }
      i += length;
    }
    if (unreadable) Note(line, LeftOutKind::kCardBytesNotCp932);
    return checked;
  }

  // A value's text: its transfer encoding undone, read in its charset (CP932
  // bytes stay as they are), NULs dropped. What could not be read is noted.
  Text Decoded(const Property& property, std::size_t line) {
    const Transfer transfer = TransferOf(property.encoding);
    std::string bytes;
    if (transfer == Transfer::kQuotedPrintable) {
      bytes = QuotedPrintable(property.value);
    } else if (transfer == Transfer::kBase64) {
      if (!Base64(property.value, bytes)) Note(line, LeftOutKind::kCardNotBase64);
    } else {
      bytes = std::string(property.value);
    }
    Charset charset = CharsetOf(property.charset);
    if (charset == Charset::kFile && HoldsIso2022JpEscapes(bytes)) charset = Charset::kIso2022Jp;
    // A UTF-16 file's values are characters already: a charset speaks of
    // the bytes of an encoded value only (ISO-2022-JP is ASCII either way).
    if (Utf16File() && transfer == Transfer::kNone && charset != Charset::kIso2022Jp) {
      charset = Charset::kFile;
    }
    const bool counted =
        HasByteBeyondAscii(bytes.data(), bytes.data() + bytes.size()) ||
        bytes.find('\x1B') != std::string::npos ||
        (!bytes.empty() && (charset == Charset::kUtf16 || charset == Charset::kUtf16Be ||
                            charset == Charset::kUtf16Le));
    Text text;
    std::string name;
    if (charset == Charset::kNamed) {
      if (std::optional<Utf8Text> read = Utf8FromCharset(bytes, property.charset)) {
        if (read->unreadable > 0) {
          Note(line, LeftOutKind::kCardBytesNotInCharset);
        }
        text = {std::move(read->utf8), CellText::kUtf8};
        name = property.charset;
      } else {
        const std::string named = NamedInNote(property.charset);
        if (named.empty()) {
          Note(line, LeftOutKind::kCardCharsetUnknown, {EncodingValue(file_encoding_)});
        } else {
          Note(line, LeftOutKind::kCardCharsetUnknownNamed, {named, EncodingValue(file_encoding_)});
        }
        charset = Charset::kFile;
      }
    }
    if (charset == Charset::kFile) {
      charset = file_encoding_ == SourceEncoding::kCp932 ? Charset::kCp932 : Charset::kUtf8;
      name = EncodingName(file_encoding_);
    }
    switch (charset) {
      case Charset::kCp932:
        if (name.empty()) name = EncodingName(SourceEncoding::kCp932);
        text = {CheckedCp932(std::move(bytes), line), CellText::kCp932};
        break;
      case Charset::kUtf8:
        if (name.empty()) name = EncodingName(SourceEncoding::kUtf8);
        text = {std::move(bytes), CellText::kUtf8};
        break;
      case Charset::kIso2022Jp: {
        name = "ISO-2022-JP";
        Iso2022JpText read = Cp932FromIso2022Jp(bytes);
        if (read.unreadable > 0) Note(line, LeftOutKind::kCardNotIso2022Jp);
        text = {std::move(read.cp932), CellText::kCp932};
        break;
      }
      case Charset::kUtf16:
      case Charset::kUtf16Be:
      case Charset::kUtf16Le: {
        std::string_view units = bytes;
        bool little_endian = charset == Charset::kUtf16Le;
        if (units.starts_with("\xFF\xFE") && charset != Charset::kUtf16Be) {
          little_endian = true;
          units.remove_prefix(2);
        } else if (units.starts_with("\xFE\xFF") && charset != Charset::kUtf16Le) {
          little_endian = false;
          units.remove_prefix(2);
        }
        name = charset == Charset::kUtf16 ? "UTF-16" : little_endian ? "UTF-16LE" : "UTF-16BE";
        text = {Utf8FromUtf16(units, little_endian), CellText::kUtf8};
        break;
      }
      case Charset::kFile:
      case Charset::kNamed:
        break;
    }
    if (counted) CountUse(name, transfer);
    return WithoutNul(std::move(text), line);
  }

  // A NUL is never written: it ends a text for many a program.
  Text WithoutNul(Text text, std::size_t line) {
    if (text.bytes.find('\0') != std::string::npos) {
      std::erase(text.bytes, '\0');
      Note(line, LeftOutKind::kCardNul);
    }
    return text;
  }

  // The highest-ranked source of a reading fills its column: the phonetic
  // names (3), SOUND;X-IRMC-N (2), SORT-STRING (1), SORT-AS (0).
  void TakeReading(Column column, int rank, Text text) {
    int& held = reading_rank_[column == kFamilyReading ? 0 : 1];
    if (text.bytes.empty() || rank < held) return;
    if (rank > held) values_[column].Clear();
    held = rank;
    values_[column].Add(std::move(text));
  }

  void Take(const Property& property, std::size_t line) {
    const Kind kind = KindOf(property);
    if (kind == Kind::kAgent) {
      // 2.1 writes the agent's card on the lines after an empty value.
      if (property.value.empty()) after_agent_ = true;
      if (IsCardLine(property.value, "begin")) ++agent_depth_;
      return;
    }
    if (kind == Kind::kOther) return;  // no column holds it
    Text whole = Decoded(property, line);
    // Each kind takes the value once.
    const auto parts = [&whole] { return Unescaped(std::move(whole), true); };
    const auto single = [&whole] {
      // (Most values hold no escape: they are taken as they stand.)
      if (whole.bytes.find('\\') == std::string::npos) return std::move(whole);
      return std::move(Unescaped(std::move(whole), false)[0]);
    };
    switch (kind) {
      case Kind::kName: {
        std::vector<Text> n = parts();
        values_[kFamily].Add(TakePart(n, 0));
        values_[kGiven].Add(TakePart(n, 1));
        if (!property.sort_as.empty()) {
          const std::size_t comma = property.sort_as.find(',');
          const std::string_view family = property.sort_as.substr(0, comma);
          const std::string_view given = comma == std::string_view::npos
                                             ? std::string_view()
                                             : property.sort_as.substr(comma + 1);
          TakeReading(kFamilyReading, 0, ParameterText(family, line));
          TakeReading(kGivenReading, 0, ParameterText(given.substr(0, given.find(',')), line));
        }
        break;
      }
      case Kind::kDisplayName:
        values_[kDisplay].Add(single());
        break;
      case Kind::kPhoneticFamily:
        TakeReading(kFamilyReading, 3, single());
        break;
      case Kind::kPhoneticGiven:
        TakeReading(kGivenReading, 3, single());
        break;
      case Kind::kSoundOfName: {
        std::vector<Text> sound = parts();
        TakeReading(kFamilyReading, 2, TakePart(sound, 0));
        TakeReading(kGivenReading, 2, TakePart(sound, 1));
        break;
      }
      case Kind::kSortString:
        TakeReading(kFamilyReading, 1, single());
        break;
      case Kind::kAddress:
        if ((property.types & kHomeType) && !home_address_) home_address_ = addresses_.size();
        addresses_.push_back(parts());
        break;
      case Kind::kPhone: {
        Text number = single();
        if (StartsWithWord(number.bytes, "tel:")) number.bytes.erase(0, 4);
        // A fax or a mobile is that alone; a number without a place is a home
        // one after those that say they are.
        const unsigned types = property.types;
        const PhoneKind phone = (types & kFaxType)    ? kFaxKind
                                : (types & kCellType) ? kMobileKind
                                : (types & kWorkType) ? kWorkKind
                                : (types & kHomeType) ? kHomeKind
                                                      : kUntypedKind;
        phones_[phone].Add(std::move(number));
        break;
      }
      case Kind::kEmail: {
        Text address = single();
        if (property.pref && !preferred_email_ && !address.bytes.empty()) {
          const std::vector<Text>& emails = values_[kEmail].texts();
          preferred_email_ = static_cast<std::size_t>(
              std::find(emails.begin(), emails.end(), address) - emails.begin());
        }
        values_[kEmail].Add(std::move(address));
        break;
      }
      case Kind::kOrganization: {
        std::vector<Text> org = parts();
        values_[kCompany].Add(TakePart(org, 0));
        std::vector<Text> units;
        for (std::size_t i = 1; i < org.size(); ++i) {
          if (!org[i].bytes.empty()) units.push_back(std::move(org[i]));
        }
        values_[kDepartment].Add(Joined(units, " "));
        break;
      }
      case Kind::kTitle:
        values_[kTitle].Add(single());
        break;
      case Kind::kBirthday: {
        Text day = single();
        day.bytes = BirthdayText(day.bytes);
        values_[kBirthday].Add(std::move(day));
        break;
      }
      case Kind::kNote:
        values_[kNote].Add(single());
        break;
      case Kind::kAgent:
      case Kind::kOther:
        break;
    }
  }

  // A parameter's value as text: in the file's own encoding.
  Text ParameterText(std::string_view value, std::size_t line) {
    if (file_encoding_ == SourceEncoding::kCp932) {
      return WithoutNul({CheckedCp932(std::string(value), line), CellText::kCp932}, line);
    }
    return WithoutNul({std::string(value), CellText::kUtf8}, line);
  }

  // An address on one line: postal code, region, locality, street, extended
  // address, post office box, country.
  static Text AddressLine(const std::vector<Text>& adr) {
    std::vector<Text> pieces;
    for (const std::size_t i : {5, 4, 3, 2, 1, 0, 6}) {
      if (i < adr.size() && !adr[i].bytes.empty()) pieces.push_back(adr[i]);
    }
    return Joined(pieces, " ");
  }

  void Finish() {
    open_ = false;
    agent_depth_ = 0;
    after_agent_ = false;
    // The phones of each kind: the first in the design's column, the rest
    // in the one after it. Untyped numbers are home ones after the others.
    for (Text& number : phones_[kUntypedKind].texts()) phones_[kHomeKind].Add(std::move(number));
    const std::pair<PhoneKind, std::pair<Column, Column>> phone_columns[] = {
        {kHomeKind, {kHomePhone, kHomePhone2}},
        {kMobileKind, {kMobilePhone, kMobilePhone2}},
        {kWorkKind, {kWorkPhone, kWorkPhone2}},
        {kFaxKind, {kFax, kFax2}}};
    std::array<Text, kColumnCount> cells;
    for (const auto& [kind, columns] : phone_columns) {
      std::vector<Text>& numbers = phones_[kind].texts();
      if (numbers.empty()) continue;
      cells[columns.second] = Joined(numbers, kCardValueSeparator, 1);
      cells[columns.first] = std::move(numbers[0]);
    }
    // The preferred e-mail address first.
    std::vector<Text>& emails = values_[kEmail].texts();
    if (preferred_email_ && *preferred_email_ < emails.size()) {
      std::rotate(emails.begin(), emails.begin() + static_cast<std::ptrdiff_t>(*preferred_email_),
                  emails.begin() + static_cast<std::ptrdiff_t>(*preferred_email_) + 1);
    }
    if (!emails.empty()) {
      cells[kEmail2] = Joined(emails, kCardValueSeparator, 1);
      cells[kEmail] = std::move(emails[0]);
    }
    // The first home address (else the first) in the address columns, the
    // others each on one line.
    if (!addresses_.empty()) {
      const std::size_t main = home_address_.value_or(0);
      std::vector<Text>& adr = addresses_[main];
      DistinctTexts building;
      building.Add(TakePart(adr, 1));
      building.Add(TakePart(adr, 0));
      cells[kBuilding] = Joined(building.texts(), " ");
      cells[kStreet] = TakePart(adr, 2);
      cells[kLocality] = TakePart(adr, 3);
      cells[kRegion] = TakePart(adr, 4);
      cells[kPostal] = TakePart(adr, 5);
      cells[kCountry] = TakePart(adr, 6);
      DistinctTexts others;
      for (std::size_t a = 0; a < addresses_.size(); ++a) {
        if (a != main) others.Add(AddressLine(addresses_[a]));
      }
      cells[kOtherAddresses] = Joined(others.texts(), kCardValueSeparator);
    }
    for (const Column column : {kFamily, kGiven, kFamilyReading, kGivenReading, kDisplay,
                                kCompany, kDepartment, kTitle, kBirthday, kNote}) {
      cells[column] = Joined(values_[column].texts(), kCardValueSeparator);
    }
    ++cards_;
    PutCard(cells, cells_, used_);
  }

  SourceEncoding file_encoding_;
  Property property_;  // the line's
  CardBlock& block_;
  ByteBuffer& cells_;
  std::size_t& used_;
  std::size_t cards_ = 0;
  bool open_ = false;           // a card has begun and not ended
  std::size_t card_line_ = 0;   // where it began
  bool after_agent_ = false;    // the line before was AGENT with an empty value
  int agent_depth_ = 0;         // the agents' cards inside the card open

  std::array<DistinctTexts, kColumnCount> values_;
  std::array<int, 2> reading_rank_ = {-1, -1};
  std::array<DistinctTexts, kPhoneKinds> phones_;
  std::optional<std::size_t> preferred_email_;  // in values_[kEmail]
  std::vector<std::vector<Text>> addresses_;    // each ADR's components
  std::optional<std::size_t> home_address_;
};

// A line of base64 alone: no property's (it holds no ":").
bool IsBase64Line(std::string_view line) {
  for (const char c : line) {
    if (Base64Digit(c) < 0 && c != '=') return false;
  }
  return !line.empty();
}

// Whether the head of a property line (before its ":") says its value is
// quoted-printable.
bool SaysQuotedPrintable(std::string_view line) {
  return HoldsWord(line.substr(0, line.find(':')), "quoted-printable");
}

// Reads the lines of `bytes` (the whole text, or a block of it that begins
// at a line's start) into `reader`, unfolded; returns how many there were.
std::size_t ReadCardLines(std::string_view bytes, SourceEncoding encoding, CardReader& reader) {
  // The property line being unfolded: a view of `bytes` while it is one
  // line, else of `unfolded`, which is kept from line to line.
  std::string_view logical;
  std::string unfolded;
  bool folded = false;
  std::size_t logical_line = 0;  // the line it began on (0: none)
  bool binary = false;           // a binary property's: its lines are passed over
  bool card_line = false;        // BEGIN:VCARD or END:VCARD, which nothing continues
  bool quoted_printable = false;
  bool soft_break = false;       // the line before ended with a quoted-printable "="
  const auto flush = [&] {
    if (logical_line != 0) reader.Line(logical, logical_line, binary);
    logical = std::string_view();
    folded = false;
    logical_line = 0;
  };
  const auto append = [&](std::string_view more) {
    if (!folded) {
      unfolded.assign(logical);
      folded = true;
    }
    unfolded += more;
    logical = unfolded;
  };
  const auto take_soft_break = [&](std::string_view line) {
    soft_break = quoted_printable && !line.empty() && line.back() == '=';
    if (soft_break && !binary) {
      if (folded) unfolded.pop_back();
      logical.remove_suffix(1);
    }
  };
  std::size_t number = 0;
  const char* const end = bytes.data() + bytes.size();
  for (const char* at = bytes.data(); at < end;) {
    const char* line_end = FindEither(at, end, '\r', '\n');
    std::string_view line(at, static_cast<std::size_t>(line_end - at));
    // Files joined into one keep their byte-order marks before their cards.
    if (line.starts_with("\xEF\xBB\xBF") && encoding != SourceEncoding::kCp932) {
      line.remove_prefix(3);
    }
    at = line_end;
    if (at < end && *at == '\r') ++at;
    if (at < end && *at == '\n') ++at;
    ++number;

    if (soft_break) {
      // Quoted-printable goes on after "=" at the end of a line, but never
      // over the card's end or the next card's start.
      soft_break = false;
      if (!IsCardLine(line, "end") && !IsCardLine(line, "begin")) {
        if (!binary) append(line);
        take_soft_break(line);
        continue;
      }
      reader.SoftBreakWithoutLine(logical_line);
    } else if (logical_line != 0 && !card_line && !line.empty() &&
               (line[0] == ' ' || line[0] == '\t')) {
      if (!binary) append(line.substr(1));
      take_soft_break(line);
      continue;
    } else if (binary && IsBase64Line(line)) {
      continue;  // some writers of 2.1 do not fold a photo's lines
    }
    if (line.empty()) continue;  // a base64 value of 2.1 ends with an empty line
    flush();
    logical_line = number;
    binary = IsBinary(line);
    card_line = IsCardLine(line, "begin") || IsCardLine(line, "end");
    // (Of a binary property only its name is kept, to be named where it
    // stands outside a card.)
    logical = binary ? line.substr(0, line.find_first_of(":;")) : line;
    quoted_printable = SaysQuotedPrintable(line);
    take_soft_break(line);
  }
  if (soft_break) reader.SoftBreakWithoutLine(logical_line);
  flush();
  return number;
}


// Whether the line from `begin` to `end` (without its terminator) is
// BEGIN:VCARD or END:VCARD (`word` is "begin" or "end").
bool IsCut(const char* begin, const char* end, std::string_view word) {
  return IsCardLine(std::string_view(begin, static_cast<std::size_t>(end - begin)), word);
}

// Where a block may begin: at the start of a BEGIN:VCARD line right after
// an END:VCARD line. Such a line is always a property line of its own that
// nothing before it continues, and no agent's card, so a block read from
// it alone reads what the whole file's reading reads there.
bool CutsAt(const char* text, const char* end, const char* at) {
  if (at - text < 2 || at[-1] != '\n' || end - at < 11 || FoldAscii(at[0]) != 'b') return false;
  const char* line_end = FindEither(at, end, '\r', '\n');
  if (!IsCut(at, line_end, "begin")) return false;
  const char* before_end = at - 1;
  if (before_end > text && before_end[-1] == '\r') --before_end;
  const char* before = before_end;
  while (before > text && before[-1] != '\r' && before[-1] != '\n') --before;
  return IsCut(before, before_end, "end");
}

// The first place at or after `from` (and before `stop`) where a block may
// begin; `stop` if none.
const char* NextCut(const char* text, const char* end, const char* from, const char* stop) {
  for (const char* at = from; at < stop;) {
    if (CutsAt(text, end, at)) return at;
    const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(stop - at));
    if (newline == nullptr) return stop;
    at = static_cast<const char*>(newline) + 1;
  }
  return stop;
}

// The text of the cards as UTF-8 or CP932 bytes, and how the file was read.
struct CardText {
  std::string_view bytes;
  SourceEncoding encoding = SourceEncoding::kUtf8;
};

// The starts of the blocks of `text` (the first is 0), about `block_bytes`
// apart, with whether every byte of the text is UTF-8: both found in parts
// on `threads` threads, each part from a line's start.
std::vector<std::size_t> BlockStarts(std::string_view text, std::size_t block_bytes,
                                     std::size_t threads, bool* utf8) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const std::size_t parts = std::max<std::size_t>(
      1, std::min(threads, text.size() / std::max<std::size_t>(block_bytes, 1)));
  const auto part_start = [&](std::size_t r) -> const char* {
    if (r == 0) return begin;
    if (r >= parts) return end;
    const char* at = begin + text.size() / parts * r;
    const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    return newline == nullptr ? end : static_cast<const char*>(newline) + 1;
  };
  std::vector<std::vector<std::size_t>> starts(parts);
  std::vector<char> valid(parts, 1);
  RunParts(parts, [&](std::size_t r) {
    const char* from = part_start(r);
    const char* const stop = std::max(from, part_start(r + 1));
    if (utf8 != nullptr) {
      valid[r] = IsValidUtf8(std::string_view(from, static_cast<std::size_t>(stop - from)));
    }
    if (r == 0) {
      starts[r].push_back(0);
      from = begin + std::min(block_bytes, static_cast<std::size_t>(stop - begin));
    }
    while (from < stop) {
      const char* cut = NextCut(begin, end, from, stop);
      if (cut == stop) break;
      starts[r].push_back(static_cast<std::size_t>(cut - begin));
      from = cut + std::min<std::size_t>(block_bytes, static_cast<std::size_t>(end - cut));
    }
  });
  if (utf8 != nullptr) *utf8 = std::find(valid.begin(), valid.end(), 0) == valid.end();
  std::vector<std::size_t> all;
  for (const std::vector<std::size_t>& part : starts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Reads the blocks of a file of cards, each into a slot's cells and its
// CardBlock.
class CardBlockFiller : public BlockFiller {
 public:
  CardBlockFiller(const CardText& text, const std::vector<std::size_t>& starts,
                  std::vector<CardBlock>& blocks)
      : text_(text), starts_(starts), blocks_(blocks) {}

  void Fill(std::size_t index, ConvertedBlock& block) override {
    const std::size_t begin = starts_[index];
    const bool last = index + 1 == starts_.size();
    const std::size_t end = last ? text_.bytes.size() : starts_[index + 1];
    CardBlock& read = blocks_[index];
    block.used = 0;
    CardReader reader(text_.encoding, read, block.bytes, block.used);
    read.lines = ReadCardLines(text_.bytes.substr(begin, end - begin), text_.encoding, reader);
    if (last) {
      reader.End();
    } else {
      reader.EndBeforeCard(read.lines + 1);
    }
    block.records = read.cards;
  }

 private:
  const CardText& text_;
  const std::vector<std::size_t>& starts_;
  std::vector<CardBlock>& blocks_;
};

// A block's note as the file numbers its lines and cards.
LeftOutNote NoteText(const BlockNote& note, std::size_t lines_before, std::size_t cards_before) {
  const std::string line = std::to_string(lines_before + note.line);
  if (note.card == 0) return {LeftOutKind::kLineOutsideCards, {line}};
  LeftOutNote text{note.kind, {std::to_string(cards_before + note.card), line}};
  if (note.begin_line == 0) {
    text.values.insert(text.values.end(), note.more.begin(), note.more.end());
  } else {
    text.kind = LeftOutKind::kCardEndBeforeBegin;
    text.values.push_back(std::to_string(lines_before + note.begin_line));
  }
  return text;
}

// Adds a block's counts of charsets to those of the blocks before it.
void AddUses(const std::vector<CharsetUse>& block, std::vector<CharsetUse>& uses) {
  for (const CharsetUse& use : block) {
    auto held = std::find_if(uses.begin(), uses.end(),
                             [&](const CharsetUse& u) { return u.name == use.name; });
    if (held == uses.end()) {
      uses.push_back(use);
    } else {
      held->values += use.values;
      held->quoted_printable += use.quoted_printable;
      held->base64 += use.base64;
    }
  }
}

CardsRead ResultOf(std::size_t cards, SourceEncoding encoding,
                   const std::vector<CharsetUse>& uses) {
  CardsRead read;
  read.cards = cards;
  read.encoding = encoding;
  read.charsets = uses;
  read.encoding_name = CharsetsText(uses);
  if (read.encoding_name.empty()) read.encoding_name = EncodingName(encoding);
  return read;
}

}  // namespace

namespace {

// Reads the cards of the blocks that `make_filler`'s fillers read on
// `threads` threads, and sets their rows and notes in `table` in order.
CardsRead ReadCardBlocks(std::size_t block_count, SourceEncoding encoding, std::size_t threads,
                         std::vector<CardBlock>& read, const MakeFiller& make_filler,
                         TableBuilder& table) {
  for (std::size_t c = 0; c < kCardHeadings.size(); ++c) {
    table.SetCell(0, c, kCardHeadings[c], CellText::kUtf8);
  }
  // The blocks are read on every thread and their cells set in order: a
  // block's rows and notes are numbered once those before it are counted.
  std::vector<CharsetUse> uses;
  std::size_t delivered = 0, lines = 0, cards = 0;
  FillingThreads filling;
  filling.count = std::min(threads, block_count);
  // A few blocks a thread: the cells in flight, not the file, are what
  // the reading holds.
  filling.blocks_per_thread = 3;
  FillBlocksInOrder(
      block_count, filling, make_filler,
      [&](const ConvertedBlock& block) {
        CardBlock& done = read[delivered++];
        std::size_t row = cards + 1;
        for (std::size_t at = 0; at < block.used;) {
          const auto column = static_cast<unsigned char>(block.bytes[at]);
          if (column == kRow) {
            std::uint64_t fields = 0, size = 0;
            std::memcpy(&fields, block.bytes.data() + at + 1, sizeof fields);
            std::memcpy(&size, block.bytes.data() + at + 1 + sizeof fields, sizeof size);
            table.SetRow(row++, std::string_view(block.bytes.data() + at + kRowHead, size), fields);
            at += kRowHead + size;
            continue;
          }
          if (column == kCardEnd) {
            ++row;
            ++at;
            continue;
          }
          std::uint64_t size = 0;
          std::memcpy(&size, block.bytes.data() + at + 2, sizeof size);
          const CellText form = block.bytes[at + 1] != 0 ? CellText::kCp932 : CellText::kUtf8;
          table.SetCell(row, column, std::string_view(block.bytes.data() + at + kCellHead, size),
                        form);
          at += kCellHead + size;
        }
        for (const BlockNote& note : done.notes) table.NoteLeftOut(NoteText(note, lines, cards));
        AddUses(done.uses, uses);
        lines += done.lines;
        cards += done.cards;
        done = CardBlock();
        return true;
      });
  CardsRead result = ResultOf(cards, encoding, uses);
  result.blocks = block_count;
  return result;
}

// The text of a file read a window at a time.
constexpr std::size_t kCutWindowBytes = std::size_t{64} << 10;
// Of a window, the bytes before the place a cut is looked for from: the
// line before a BEGIN:VCARD line must be there to be seen.
constexpr std::size_t kCutLookBack = 512;
// The pieces the file's UTF-8 is checked in.
constexpr std::size_t kCheckPieceBytes = std::size_t{1} << 20;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Whether every byte of [file.begin, file.size) is UTF-8, checked in parts
// on `threads` threads, a piece at a time. A part or piece begins at a byte
// that starts a character: no character spans two of them. False in *failed
// when a read failed.
bool FileIsUtf8(const CardFile& file, std::size_t threads, std::size_t block_bytes,
                bool* failed) {
  const std::uint64_t length = file.size - file.begin;
  const std::size_t parts = static_cast<std::size_t>(std::max<std::uint64_t>(
      1, std::min<std::uint64_t>(threads, length / std::max<std::size_t>(block_bytes, 1))));
  std::vector<char> valid(parts, 1), read_failed(parts, 0);
  RunParts(parts, [&](std::size_t r) {
    const std::uint64_t part_begin = file.begin + length / parts * r;
    const std::uint64_t part_end = r + 1 == parts ? file.size : file.begin + length / parts * (r + 1);
    std::string piece;
    // Up to three bytes more show where the character the piece ends in
    // ends; a part gives the next the bytes of a character it began.
    std::uint64_t at = part_begin;
    bool first = r > 0;
    while (at < part_end) {
      const std::uint64_t stop = std::min(part_end, at + kCheckPieceBytes);
      piece.clear();
      if (!file.read(at, std::min(file.size, stop + 3), &piece)) {
        read_failed[r] = 1;
        return;
      }
      std::size_t from = 0;
      // Four continuation bytes in a row are no UTF-8 wherever they stand.
      if (first) {
        while (from < 3 && from < piece.size() && IsContinuationByte(piece[from])) ++from;
      }
      first = false;
      std::size_t to = static_cast<std::size_t>(stop - at);
      for (std::size_t k = 0; k < 3 && to < piece.size() && IsContinuationByte(piece[to]); ++k) {
        ++to;
      }
      if (!IsValidUtf8(std::string_view(piece.data() + from, to - from))) {
        valid[r] = 0;
        return;
      }
      // The next piece goes on from the byte after the character.
      at += to;
      first = false;
    }
  });
  *failed = std::find(read_failed.begin(), read_failed.end(), 1) != read_failed.end();
  return std::find(valid.begin(), valid.end(), 0) == valid.end();
}

// The first place at or after `from` where a block may begin (see CutsAt),
// file.size if none: a window of the file at a time, each from a little
// before the place looked at. A place whose line, or the line before it,
// runs past the window is not taken there (nor missed: the next window
// holds it).
bool FileCutFrom(const CardFile& file, std::uint64_t from, std::string& window,
                 std::uint64_t* cut) {
  std::uint64_t w0 = from > file.begin + kCutLookBack ? from - kCutLookBack : file.begin;
  while (true) {
    const std::uint64_t w1 = std::min(file.size, w0 + kCutWindowBytes);
    window.clear();
    if (!file.read(w0, w1, &window)) return false;
    const char* const text = window.data();
    const char* const end = text + window.size();
    const bool starts_text = w0 == file.begin;
    const bool ends_text = w1 == file.size;
    for (const char* p = static_cast<const char*>(std::memchr(text, '\n', window.size()));
         p != nullptr && p + 1 < end;
         p = static_cast<const char*>(std::memchr(p + 1, '\n', static_cast<std::size_t>(end - p - 1)))) {
      const char* at = p + 1;
      const std::uint64_t place = w0 + static_cast<std::uint64_t>(at - text);
      if (place < from || place - file.begin < 2 || file.size - place < 11 ||
          FoldAscii(at[0]) != 'b') {
        continue;
      }
      const char* line_end = FindEither(at, end, '\r', '\n');
      if (line_end == end && !ends_text) break;
      if (!IsCut(at, line_end, "begin")) continue;
      const char* before_end = at - 1;
      if (before_end > text && before_end[-1] == '\r') --before_end;
      const char* before = before_end;
      while (before > text && before[-1] != '\r' && before[-1] != '\n') --before;
      if (before == text && !starts_text) continue;
      if (IsCut(before, before_end, "end")) {
        *cut = place;
        return true;
      }
    }
    if (ends_text) {
      *cut = file.size;
      return true;
    }
    w0 = w1 - kCutLookBack;
  }
}

// Reads the blocks of a file of cards, each from the file into a buffer of
// the thread's own.
class CardFileFiller : public BlockFiller {
 public:
  CardFileFiller(const CardFile& file, SourceEncoding encoding,
                 const std::vector<std::uint64_t>& starts, std::vector<CardBlock>& blocks,
                 std::atomic<bool>& failed)
      : file_(file), encoding_(encoding), starts_(starts), blocks_(blocks), failed_(failed) {}

  void Fill(std::size_t index, ConvertedBlock& block) override {
    const bool last = index + 1 == starts_.size();
    CardBlock& read = blocks_[index];
    block.used = 0;
    block.records = 0;
    text_.clear();
    if (!file_.read(starts_[index], last ? file_.size : starts_[index + 1], &text_)) {
      failed_ = true;
      return;
    }
    CardReader reader(encoding_, read, block.bytes, block.used);
    read.lines = ReadCardLines(text_, encoding_, reader);
    if (last) {
      reader.End();
    } else {
      reader.EndBeforeCard(read.lines + 1);
    }
    block.records = read.cards;
  }

 private:
  const CardFile& file_;
  const SourceEncoding encoding_;
  const std::vector<std::uint64_t>& starts_;
  std::vector<CardBlock>& blocks_;
  std::atomic<bool>& failed_;
  std::string text_;
};

}  // namespace

CardsRead ReadVcards(std::string_view bytes, TableBuilder& table, CardBlocks blocks) {
  const std::size_t threads = blocks.threads != 0 ? blocks.threads : UsableCores();
  const std::size_t block_bytes = std::max<std::size_t>(blocks.block_bytes, 1);
  std::string utf8;
  CardText text;
  std::vector<std::size_t> starts;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    const bool little_endian = bytes[0] == '\xFF';
    utf8 = Utf8FromUtf16(bytes.substr(2), little_endian);
    text = {utf8, little_endian ? SourceEncoding::kUtf16Le : SourceEncoding::kUtf16Be};
    starts = BlockStarts(text.bytes, block_bytes, threads, nullptr);
  } else {
    const bool marked = bytes.starts_with("\xEF\xBB\xBF");
    if (marked) bytes.remove_prefix(3);
    bool valid = true;
    starts = BlockStarts(bytes, block_bytes, threads, &valid);
    text = {bytes, !valid  ? SourceEncoding::kCp932
                   : marked ? SourceEncoding::kUtf8Bom
                            : SourceEncoding::kUtf8};
  }
  std::vector<CardBlock> read(starts.size());
  return ReadCardBlocks(
      starts.size(), text.encoding, threads, read,
      [&] { return std::make_unique<CardBlockFiller>(text, starts, read); }, table);
}

std::optional<CardsRead> ReadVcardFile(const CardFile& file, TableBuilder& table,
                                       CardBlocks blocks) {
  const std::size_t threads = blocks.threads != 0 ? blocks.threads : UsableCores();
  const std::size_t block_bytes = std::max<std::size_t>(blocks.block_bytes, 1);
  bool failed = false;
  const bool valid = FileIsUtf8(file, threads, block_bytes, &failed);
  if (failed) return std::nullopt;
  const SourceEncoding encoding = !valid          ? SourceEncoding::kCp932
                                  : file.begin > 0 ? SourceEncoding::kUtf8Bom
                                                   : SourceEncoding::kUtf8;
  std::vector<std::uint64_t> starts = {file.begin};
  std::string window;
  for (std::uint64_t from = file.begin + block_bytes; from < file.size;) {
    std::uint64_t cut = 0;
    if (!FileCutFrom(file, from, window, &cut)) return std::nullopt;
    if (cut >= file.size) break;
    starts.push_back(cut);
    from = cut + std::min<std::uint64_t>(block_bytes, file.size - cut);
  }
  std::vector<CardBlock> read(starts.size());
  std::atomic<bool> read_failed{false};
  CardsRead result = ReadCardBlocks(
      starts.size(), encoding, threads, read,
      [&] {
        return std::make_unique<CardFileFiller>(file, encoding, starts, read, read_failed);
      },
      table);
  if (read_failed) return std::nullopt;
  return result;
}

}  // namespace mirn
