// Excel's number format codes, shown as LibreOffice Calc shows them in a
// Japanese locale: a code is cut into sections (positive;negative;zero;text),
// each section into tokens, and a value is written token by token. Digits are
// rounded on the value's 15 significant decimal digits, half away from zero,
// so 1.005 shows 1.01 and 2.675 shows 2.68 as they do in the spreadsheet.
#include "core/sheets/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "core/sheets/cell_values.h"
#include "core/sheets/sheet_places.h"

namespace mirn {
namespace format_code {  // the parts of a code, as NumberFormat holds them

// The order matters: IsDateKind takes the range from kYear to kAmPm as date parts, so a new date
// or time kind belongs inside it and any other kind outside.
enum class PartKind {
  kLiteral,
  kZero,      // 0: a digit, or 0
  kHash,      // #: a digit, or nothing
  kQuestion,  // ?: a digit, or a space
  kPoint,
  kComma,     // grouping, or a thousand's scaling after the digits
  kPercent,
  kExponent,  // E+ (count 1) or E- (count 0)
  kText,      // @
  kGeneral,
  kSlash,     // of a fraction ("# ?/?"), or text between date parts
  kYear,
  kMonth,
  kMinute,
  kDay,
  kWeekday,  // ddd/aaa (count 3) or dddd/aaaa (count 4); `japanese` for aaa
  kEra,
  kEraYear,
  kHour,
  kSecond,
  kElapsedHour,
  kElapsedMinute,
  kElapsedSecond,
  kSecondFraction,  // .0, .00, .000 after the seconds
  kAmPm,            // AM/PM (count 2) or A/P (count 1)
};

// One piece of a section. What count means depends on the kind: the length of a run of letters for
// dates and times, the number of zeros for a fraction of a second, a flag for an exponent or
// AM/PM.
struct Token {
  Token(PartKind kind_of, int count_of = 1, std::string text_of = {}, bool japanese_names = false)
      : kind(kind_of), count(count_of), text(std::move(text_of)), japanese(japanese_names) {}
  PartKind kind;
  int count;
  std::string text;  // of a literal
  bool japanese;     // aaa and aaaa name the day in Japanese whatever the locale
};

// What ReadSection makes of one piece of the code. The flags are worked out once there, and the
// Show functions choose their path by them without looking at the code text again.
struct Section {
  std::vector<Token> tokens;
  bool has_condition = false;
  std::string comparison;  // <, >, =, <=, >=, <>
  double operand = 0;
  bool english = false;  // [$-409] and its kin: English names and AM/PM
  bool date = false;
  bool text = false;     // holds @
  bool general = false;  // holds General
  bool fraction = false; // "# ?/?", "?/?", "# ?/8"
  int numerals = 0;      // [DBNum1] kanji, [DBNum2] formal kanji, [DBNum3] full-width digits
};

}  // namespace format_code

namespace {

using format_code::PartKind;
using format_code::Section;
using format_code::Token;

bool IsDigitKind(PartKind kind) {
  return kind == PartKind::kZero || kind == PartKind::kHash || kind == PartKind::kQuestion;
}

bool IsDateKind(PartKind kind) {
  return kind >= PartKind::kYear && kind <= PartKind::kAmPm;
}

// The bytes of the character at `at`: a lead byte and the continuation
// bytes that follow it, or one byte of anything else.
std::size_t CharLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t wanted = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t length = 1;
  // A character cut short by the end of the text or by another lead byte counts just the bytes
  // present, so stepping by this length cannot pass the end.
  while (length < wanted && at + length < text.size() &&
         (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text is lowered, so the word must be given in lower case. The position must not lie
// past the end, because the subtraction is unsigned.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (Lower(text[at + k]) != word[k]) return false;
  }
  return true;
}

// The sections of a code, cut at the semicolons outside quotes, escapes and
// brackets; false for a quote or bracket left open.
bool CutSections(std::string_view code, std::vector<std::string_view>* sections) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      // Stops on the closing quote itself; the loop's own increment then steps over it. The
      // bracket branch does the same.
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      // Steps over the whole escaped character, so an escaped semicolon does not cut and a
      // multi-byte character is not split.
      if (i + 1 < code.size()) i += CharLength(code, i + 1);
    } else if (c == '[') {
      const std::size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == ';') {
      sections->push_back(code.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  // The last piece is added even when empty, so there is at least one section, which the
  // constructor relies on. "0;" gives two, the second without tokens.
  sections->push_back(code.substr(begin));
  return true;
}

// Joins neighbouring literals into one token. ReadSection needs this for a fixed denominator: the
// 1 and the 6 of "# ?/16" arrive one by one and must stand together as "16".
void AddLiteral(std::vector<Token>& tokens, std::string_view text) {
  if (!tokens.empty() && tokens.back().kind == PartKind::kLiteral) {
    tokens.back().text.append(text);
  } else {
    tokens.push_back({PartKind::kLiteral, 1, std::string(text)});
  }
}

// What a bracket holds: a colour, a condition, a currency or locale, or an
// elapsed time. False for what is not understood ([DBNum1] and its kin).
bool ReadBracket(std::string_view inside, Section& section, std::string* replaced_code) {
  if (inside.empty()) return false;
  const char first = Lower(inside[0]);
  if (first == '<' || first == '>' || first == '=') {
    std::size_t k = 1;
    if (k < inside.size() && (inside[k] == '=' || inside[k] == '>')) ++k;
    section.comparison = std::string(inside.substr(0, k));
    const std::string number(inside.substr(k));
    char* end = nullptr;
    section.operand = std::strtod(number.c_str(), &end);
    // The whole rest must be a number: "[>=100]" gives ">=" and 100, while "[>=]" or "[>10x]"
    // makes the code not understood.
    if (end == number.c_str() || *end != '\0') return false;
    section.has_condition = true;
    return true;
  }
  if (first == '$') {
    const std::size_t dash = inside.find('-');
    // The symbol between the dollar sign and the dash becomes text. A bare locale such as
    // "[$-411]" adds an empty literal, so even then the section gains a token.
    AddLiteral(section.tokens, inside.substr(1, dash == std::string_view::npos ? std::string_view::npos
                                                                             : dash - 1));
    if (dash != std::string_view::npos) {
      const std::string hex(inside.substr(dash + 1));
      char* end = nullptr;
      const unsigned long locale = std::strtoul(hex.c_str(), &end, 16);
      if (end == hex.c_str() || *end != '\0') return false;
      const unsigned long language = locale & 0xFFFF;
      // The system's long date of a Japanese desktop.
      if (language == 0xF800) *replaced_code = "yyyy\"年\"mm\"月\"dd\"日（\"aaaa\"）\"";
      if (language == 0xF400) *replaced_code = "hh:mm:ss";
      // The low byte is the language without its region, so 409 and 809 both count as English.
      section.english = (language & 0xFF) == 0x09;
      // The top byte names the numerals: kanji, formal kanji, full width.
      const unsigned long numerals = (locale >> 24) & 0xFF;
      if (numerals >= 0x1B && numerals <= 0x1D) {
        // Brings the locale's top byte to the numbering of the DBNum brackets: 0x1B becomes 1,
        // 0x1C becomes 2 and 0x1D becomes 3.
        section.numerals = static_cast<int>(numerals - 0x1A);
      } else if (numerals > 1) {  // 0 and 1: the digits 0 to 9
        return false;
      }
    }
    return true;
  }
  if (first == 'h' || first == 'm' || first == 's') {
    for (const char c : inside) {
      if (Lower(c) != first) return false;
    }
    // The count is the least number of digits shown, so "[hh]" writes 5 hours as 05, and larger
    // values keep their extra digits.
    section.tokens.push_back({first == 'h'   ? PartKind::kElapsedHour
                              : first == 'm' ? PartKind::kElapsedMinute
                                             : PartKind::kElapsedSecond,
                              static_cast<int>(inside.size())});
    return true;
  }
  static constexpr std::string_view kColours[] = {"black", "blue",  "cyan",   "green",
                                                   "magenta", "red", "white", "yellow"};
  std::string lower;
  for (const char c : inside) lower.push_back(Lower(c));
  for (const std::string_view colour : kColours) {
    if (lower == colour) return true;
  }
  if (lower == "dbnum1" || lower == "dbnum2" || lower == "dbnum3") {
    // The sixth character is the digit itself, so "dbnum2" gives 2.
    section.numerals = lower[5] - '0';
    return true;
  }
  // A numbered colour such as "[Color12]" is accepted and dropped, since a colour changes nothing
  // in the text. At least one digit must follow the word.
  return lower.size() > 5 && lower.compare(0, 5, "color") == 0 &&
         lower.find_first_not_of("0123456789", 5) == std::string::npos;
}

// The tokens of one section; false where the code is not understood.
bool ReadSection(std::string_view code, Section& section) {
  // Works in passes over one token list: cut the code, settle which "m" means minutes, set the
  // date flag, turn punctuation in dates into text, then check numerals and fractions. The order
  // matters, as the later passes test the kinds and the flag left by the earlier ones.
  std::vector<Token>& tokens = section.tokens;
  bool in_exponent = false;
  for (std::size_t i = 0; i < code.size();) {
    const char c = code[i];
    const char lower = Lower(c);
    // Counts a run of one letter in either case and moves i past it, so a branch that calls it
    // must not advance i again.
    const auto run = [&](char letter) {
      std::size_t k = i;
      while (k < code.size() && Lower(code[k]) == letter) ++k;
      const int count = static_cast<int>(k - i);
      i = k;
      return count;
    };
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      AddLiteral(tokens, code.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '\\' || c == '_' || c == '*') {
      // CutSections lets a lone escape at the end pass; it is refused here.
      if (i + 1 >= code.size()) return false;
      const std::size_t length = CharLength(code, i + 1);
      if (c == '\\') AddLiteral(tokens, code.substr(i + 1, length));
      if (c == '_') AddLiteral(tokens, " ");  // room as wide as the character
      i += 1 + length;                         // a fill character fills no width here
    } else if (c == '[') {
      const std::size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      std::string replaced;
      if (!ReadBracket(code.substr(i + 1, close - i - 1), section, &replaced)) return false;
      if (!replaced.empty()) {
        // A system format replaces the whole section: what was gathered is dropped, and the code
        // after the bracket is not read.
        tokens.clear();
        return ReadSection(replaced, section);
      }
      i = close + 1;
    } else if (c == '0' || c == '#' || c == '?') {
      tokens.push_back({c == '0' ? PartKind::kZero : c == '#' ? PartKind::kHash : PartKind::kQuestion});
      ++i;
    } else if (c == '.') {
      // After the seconds, zeros are fractions of a second.
      std::size_t k = i + 1;
      while (k < code.size() && code[k] == '0') ++k;
      // Looks back past literals to the nearest other token. In "mm:ss.0" that is the seconds, so
      // the zero becomes tenths of a second; in "0.0" it is a digit, so the point stays a decimal
      // point.
      const Token* last_time = nullptr;
      for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        if (it->kind != PartKind::kLiteral) {
          last_time = &*it;
          break;
        }
      }
      if (k > i + 1 && last_time != nullptr &&
          (last_time->kind == PartKind::kSecond || last_time->kind == PartKind::kElapsedSecond)) {
        tokens.push_back({PartKind::kSecondFraction, static_cast<int>(k - i - 1)});
        i = k;
      } else {
        tokens.push_back({PartKind::kPoint});
        ++i;
      }
    } else if (c == ',') {
      tokens.push_back({PartKind::kComma});
      ++i;
    } else if (c == '%') {
      tokens.push_back({PartKind::kPercent});
      ++i;
    } else if (c == '@') {
      tokens.push_back({PartKind::kText});
      section.text = true;
      ++i;
    } else if (StartsWithNoCase(code, i, "general")) {
      // Whole words are tested before single letters. Otherwise the g of General would start an
      // era and the a of AM/PM would be refused as an unknown letter.
      tokens.push_back({PartKind::kGeneral});
      section.general = true;
      i += 7;
    } else if (StartsWithNoCase(code, i, "am/pm")) {
      tokens.push_back({PartKind::kAmPm, 2});
      i += 5;
    } else if (StartsWithNoCase(code, i, "a/p")) {
      tokens.push_back({PartKind::kAmPm, 1});
      i += 3;
    } else if (lower == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
      // The flag is not cleared within the section, so a second exponent makes the code not
      // understood.
      if (in_exponent) return false;
      tokens.push_back({PartKind::kExponent, code[i + 1] == '+' ? 1 : 0});
      in_exponent = true;
      i += 2;
    } else if (lower == 'y') {
      tokens.push_back({PartKind::kYear, run('y')});
    } else if (lower == 'm') {
      tokens.push_back({PartKind::kMonth, run('m')});
    } else if (lower == 'd') {
      const int count = run('d');
      // Three or more letters name the weekday, and longer runs count as four, so ShowDateSection
      // has just two lengths to tell apart.
      tokens.push_back({count >= 3 ? PartKind::kWeekday : PartKind::kDay, count >= 3 ? std::min(count, 4)
                                                                              : count});
    } else if (lower == 'a' && StartsWithNoCase(code, i, "aaa")) {
      tokens.push_back({PartKind::kWeekday, std::min(run('a'), 4), "", true});
    } else if (lower == 'g') {
      tokens.push_back({PartKind::kEra, run('g')});
    } else if (lower == 'e') {
      // Reached only when no sign follows the letter: "E+00" has been taken as an exponent above,
      // while the e of "ge.m.d" is the year of the era.
      tokens.push_back({PartKind::kEraYear, run('e')});
    } else if (lower == 'h') {
      tokens.push_back({PartKind::kHour, run('h')});
    } else if (lower == 's') {
      tokens.push_back({PartKind::kSecond, run('s')});
    } else if (lower >= 'a' && lower <= 'z') {
      return false;  // other letters: calendars, Buddhist years
    } else if (c == '/') {
      tokens.push_back({PartKind::kSlash});
      ++i;
    } else {
      const std::size_t length = CharLength(code, i);
      // What is left, such as a space, a bracket, a minus sign or the digits 1 to 9, stands for
      // itself.
      AddLiteral(tokens, code.substr(i, length));
      i += length;
    }
  }
  // An "m" next to hours or seconds is minutes.
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    // Three or more letters are always a month. For the rest, the nearest date part on each side
    // decides: in "yyyy/m/d h:mm" the first m lies between year and day and stays a month, the
    // second follows the hours and becomes minutes. In "mm:ss" the seconds after it decide.
    if (tokens[k].kind != PartKind::kMonth || tokens[k].count > 2) continue;
    const Token* before = nullptr;
    for (std::size_t j = k; j-- > 0;) {
      if (IsDateKind(tokens[j].kind)) {
        before = &tokens[j];
        break;
      }
    }
    const Token* after = nullptr;
    for (std::size_t j = k + 1; j < tokens.size(); ++j) {
      if (IsDateKind(tokens[j].kind)) {
        after = &tokens[j];
        break;
      }
    }
    if ((before != nullptr &&
         (before->kind == PartKind::kHour || before->kind == PartKind::kElapsedHour)) ||
        (after != nullptr &&
         (after->kind == PartKind::kSecond || after->kind == PartKind::kElapsedSecond))) {
      tokens[k].kind = PartKind::kMinute;
    }
  }
  bool digits = false;
  for (const Token& token : tokens) {
    if (IsDateKind(token.kind)) section.date = true;
    if (IsDigitKind(token.kind)) digits = true;
  }
  // In a date a point, a comma or a percent sign is text ("ge.m.d").
  if (section.date) {
    // Rebuilt through AddLiteral so that the punctuation joins the text around it. The slash of
    // "yyyy/m/d" becomes plain text here, which keeps a date away from the fraction checks below.
    std::vector<Token> literal;
    for (Token& token : tokens) {
      const char* text = token.kind == PartKind::kPoint     ? "."
                         : token.kind == PartKind::kComma   ? ","
                         : token.kind == PartKind::kPercent ? "%"
                         : token.kind == PartKind::kSlash   ? "/" : nullptr;
      if (text != nullptr) {
        AddLiteral(literal, text);
      } else if (token.kind == PartKind::kLiteral) {
        AddLiteral(literal, token.text);
      } else {
        literal.push_back(std::move(token));
      }
    }
    tokens = std::move(literal);
  }
  // Digits beside a date are not understood.
  if (section.date && (digits || section.general || section.text)) return false;
  // Kanji numerals as the spreadsheet writes them: whole numbers (decimals
  // in kanji only), and the year, month, day and era of a date.
  if (section.numerals != 0) {
    for (const Token& token : tokens) {
      switch (token.kind) {
        case PartKind::kLiteral: case PartKind::kZero: case PartKind::kHash: case PartKind::kQuestion:
        case PartKind::kComma:
          break;
        case PartKind::kPoint:
          if (section.numerals != 1) return false;
          break;
        case PartKind::kYear:
          // With numerals the year is written in full, digit by digit, so a two-digit year is
          // refused and not shown wrongly.
          if (token.count < 3 || section.numerals != 1) return false;
          break;
        case PartKind::kMonth: case PartKind::kDay:
          // A second letter would ask for a leading zero, which the numerals do not write.
          if (token.count > 1 || section.numerals != 1) return false;
          break;
        case PartKind::kEra: case PartKind::kEraYear:
          if (section.numerals != 1 || (token.kind == PartKind::kEraYear && token.count > 1)) {
            return false;
          }
          break;
        default:
          // Everything else, such as times, percent signs, exponents, General and @, makes the
          // code not understood with numerals. The value is then shown in the general format.
          return false;
      }
    }
  }
  if (!section.date) {
    // A fraction: digit places, the slash, then places or a fixed
    // denominator; no point, exponent or percent beside it.
    std::size_t slashes = 0, slash = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
      if (tokens[k].kind == PartKind::kSlash) {
        ++slashes;
        slash = k;
      }
      if (tokens[k].kind == PartKind::kPoint || tokens[k].kind == PartKind::kExponent ||
          tokens[k].kind == PartKind::kPercent || tokens[k].kind == PartKind::kGeneral) {
        // Catches a point, exponent, percent sign or General after the slash; those that stand
        // before it are found by the later checks.
        if (slashes > 0) return false;
      }
    }
    if (slashes == 0) return true;
    // A digit place must come directly before the slash and some token directly after it.
    // ShowFractionSection relies on both and does not test them again.
    if (slashes > 1 || section.general || section.text || slash == 0 ||
        !IsDigitKind(tokens[slash - 1].kind) || slash + 1 >= tokens.size()) {
      return false;
    }
    const Token& after = tokens[slash + 1];
    // The denominator is either digit places or literal text starting with 1 to 9, such as the 8
    // of "# ?/8".
    if (!IsDigitKind(after.kind) &&
        !(after.kind == PartKind::kLiteral && after.text[0] >= '1' && after.text[0] <= '9')) {
      return false;
    }
    for (const Token& token : tokens) {
      if (token.kind == PartKind::kPoint || token.kind == PartKind::kExponent ||
          token.kind == PartKind::kPercent) {
        return false;
      }
    }
    section.fraction = true;
  }
  return true;
}

// A number's decimal digits, rounded as the spreadsheet rounds: the integer
// part without leading zeros ("" for none) and exactly `places` fraction
// digits of `value` times 10^`shift`.
struct Digits {
  std::string integer;
  std::string fraction;
  int exponent = 0;  // of the first significant digit, for scientific forms
  bool zero() const {
    return integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
  }
};

// Rounds on decimal text, not on the binary value. 1.005 with two places prints as
// 1.00500000000000e+00; three digits are kept, the next is a 5, so 100 becomes 101 and the result
// is 1 and 01. The value must come without its sign, since anything not above zero gives zeros.
Digits DecimalDigits(double value, int places, int shift) {
  Digits out;
  if (!(value > 0)) {
    out.fraction.assign(static_cast<std::size_t>(places), '0');
    return out;
  }
  char text[40];
  // One digit, the point and 14 more digits: 15 significant digits, which removes the binary noise
  // that would otherwise turn a half into slightly less.
  std::snprintf(text, sizeof text, "%.14e", value);
  std::string digits;
  digits.push_back(text[0]);
  digits.append(text + 2, 14);
  const int exponent = std::atoi(std::strchr(text, 'e') + 1);
  out.exponent = exponent;
  // The shift moves the point and leaves the digits alone. For 0.125 as a percentage the exponent
  // is -1 and the shift 2, so two digits stand before the point; 12 with a 5 behind it rounds to
  // 13.
  int point = exponent + 1 + shift;  // digits before the decimal point
  // How many leading digits survive. It is negative for a value too small to round up: 0.0004 with
  // two places gives -1, and the result is zero.
  const int keep = point + places;
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<int>(digits.size())) {
    const bool carry = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (carry) {
      // Carries through trailing nines. When all kept digits are nines, or none are kept, a 1 goes
      // in front and the point moves: 9.99 to one place becomes 10.0, and 0.006 to two places
      // becomes 0.01.
      int k = keep - 1;
      while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9') {
        digits[static_cast<std::size_t>(k)] = '0';
        --k;
      }
      if (k >= 0) {
        ++digits[static_cast<std::size_t>(k)];
      } else {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  } else {
    // More places asked for than the 15 digits can fill: the rest are zeros, not digits of the
    // binary value.
    digits.append(static_cast<std::size_t>(keep) - digits.size(), '0');
  }
  if (digits.empty()) {
    out.fraction.assign(static_cast<std::size_t>(places), '0');
    return out;
  }
  if (point > 0) {
    out.integer = digits.substr(0, static_cast<std::size_t>(point));
    out.fraction = digits.substr(static_cast<std::size_t>(point));
  } else {
    // No digit stands before the point, so zeros fill the gap after it. Their number and the kept
    // digits together make exactly the places asked for.
    out.fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
  }
  const std::size_t lead = out.integer.find_first_not_of('0');
  out.integer.erase(0, lead == std::string::npos ? out.integer.size() : lead);
  return out;
}

struct NumberLayout {
  int integer_places = 0;
  bool integer_hash = false;  // a # among the integer places
  int fraction_places = 0;
  int exponent_places = 0;
  bool grouping = false;
  int shift = 0;  // powers of ten: 2 for each %, -3 for each trailing comma
  bool exponent = false;
};

// Reads the whole section before any output, because grouping, scaling and the number of places
// must be known before the first digit can be written.
NumberLayout LayoutOf(const Section& section) {
  NumberLayout layout;
  enum { kInteger, kFraction, kExponentPart } part = kInteger;
  const std::vector<Token>& tokens = section.tokens;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& token = tokens[k];
    if (IsDigitKind(token.kind)) {
      if (part == kInteger) {
        ++layout.integer_places;
        layout.integer_hash |= token.kind == PartKind::kHash;
      } else if (part == kFraction) {
        ++layout.fraction_places;
      } else {
        ++layout.exponent_places;
      }
    } else if (token.kind == PartKind::kPoint && part == kInteger) {
      // Only the first point starts the fraction; a later one changes nothing here.
      part = kFraction;
    } else if (token.kind == PartKind::kExponent) {
      part = kExponentPart;
      layout.exponent = true;
    } else if (token.kind == PartKind::kPercent) {
      layout.shift += 2;
    } else if (token.kind == PartKind::kComma && part != kExponentPart &&
               layout.integer_places + layout.fraction_places > 0) {
      // Between integer digits a comma groups them; after the last digit it
      // divides by a thousand.
      bool digit_after = false, integer_digit_after = false;
      bool past_point = part != kInteger;
      for (std::size_t j = k + 1; j < tokens.size(); ++j) {
        // Digits of the exponent do not count as following digits, so a comma just before the E
        // still scales.
        if (tokens[j].kind == PartKind::kExponent) break;
        if (tokens[j].kind == PartKind::kPoint) past_point = true;
        if (IsDigitKind(tokens[j].kind)) {
          digit_after = true;
          integer_digit_after |= !past_point;
        }
      }
      if (integer_digit_after && part == kInteger) {
        layout.grouping = true;
      } else if (!digit_after) {
        layout.shift -= 3;
      }
    }
  }
  return layout;
}

// Rounds towards minus infinity where plain division rounds towards zero. Engineering exponents
// need it: 0.012 has exponent -2, and FloorDiv(-2, 3) is -1, giving 12E-3; plain division would
// give 0.
long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The nearest fraction of a denominator up to `most`, the smallest such
// denominator on a tie: the numerator and the denominator.
std::pair<long long, long long> NearestFraction(double fraction, long long most) {
  // Starts from 0/1, which stands when nothing comes nearer. The fraction must lie from 0 up to 1.
  // The result can be 1/1, as for 0.96 with denominators up to 9, and the caller has to carry that
  // into the whole part.
  long long best_numerator = 0, best_denominator = 1;
  double best_error = fraction;
  for (long long denominator = 1; denominator <= most; ++denominator) {
    const long long numerator = std::llround(fraction * static_cast<double>(denominator));
    const double error =
        std::fabs(fraction - static_cast<double>(numerator) / static_cast<double>(denominator));
    // The margin keeps rounding noise from replacing 1/2 by an equal 2/4, so the smaller
    // denominator wins.
    if (error < best_error - 1e-12) {
      best_error = error;
      best_numerator = numerator;
      best_denominator = denominator;
    }
  }
  return {best_numerator, best_denominator};
}

// `digits` in the places `places`, right-aligned (the leftmost place takes
// what is left over) or left-aligned; an empty place is 0, a space or nothing.
std::string Placed(const std::vector<PartKind>& places, const std::string& digits, bool right) {
  std::string shown;
  const std::size_t n = places.size();
  // A number longer than its places is shown in full, never cut.
  if (digits.size() >= n) return digits;
  const std::size_t pad = n - digits.size();
  const auto empty = [](PartKind kind) {
    return kind == PartKind::kZero ? std::string("0") : kind == PartKind::kQuestion ? " " : "";
  };
  if (right) {
    for (std::size_t k = 0; k < pad; ++k) shown += empty(places[k]);
    return shown + digits;
  }
  shown = digits;
  for (std::size_t k = digits.size(); k < n; ++k) {
    // Behind a denominator even a 0 place gives a space, since an added zero would turn 4 into 40.
    shown += places[k] == PartKind::kZero ? std::string(" ") : empty(places[k]);
  }
  return shown;
}

// Splits the tokens around the slash, finds the fraction, then writes the tokens in order. It
// needs a section for which ReadSection set the fraction flag: the search for the slash has no end
// test.
std::string ShowFractionSection(const Section& section, double magnitude, bool sign) {
  const std::vector<Token>& tokens = section.tokens;
  std::size_t slash = 0;
  while (tokens[slash].kind != PartKind::kSlash) ++slash;
  // The digit run touching the slash is the numerator; digit places further left are the whole
  // part. "# ?/?" thus has one of each, while "?/?" has no whole part and shows 2.5 as 5/2.
  std::size_t numerator_begin = slash;
  while (numerator_begin > 0 && IsDigitKind(tokens[numerator_begin - 1].kind)) --numerator_begin;
  std::vector<PartKind> integer_places, numerator_places, denominator_places;
  for (std::size_t k = 0; k < numerator_begin; ++k) {
    if (IsDigitKind(tokens[k].kind)) integer_places.push_back(tokens[k].kind);
  }
  for (std::size_t k = numerator_begin; k < slash; ++k) numerator_places.push_back(tokens[k].kind);
  std::size_t denominator_end = slash + 1;
  long long fixed = 0;
  std::size_t fixed_length = 0;
  if (IsDigitKind(tokens[slash + 1].kind)) {
    while (denominator_end < tokens.size() && IsDigitKind(tokens[denominator_end].kind)) {
      denominator_places.push_back(tokens[denominator_end++].kind);
    }
  } else {
    const std::string& text = tokens[slash + 1].text;
    // A fixed denominator is the leading digits of the literal. Nine at most are read, which keeps
    // it well inside 64 bits.
    while (fixed_length < text.size() && fixed_length < 9 && text[fixed_length] >= '0' &&
           text[fixed_length] <= '9') {
      fixed = fixed * 10 + (text[fixed_length++] - '0');
    }
  }
  const bool mixed = !integer_places.empty();
  double whole = std::floor(magnitude);
  const double part = magnitude - whole;
  long long numerator = 0, denominator = 1;
  if (fixed > 0) {
    // The nearest numerator, the smaller on a tie, as for any denominator.
    numerator = static_cast<long long>(std::ceil(part * static_cast<double>(fixed) - 0.5));
    denominator = fixed;
  } else {
    long long most = 1;
    // One place allows denominators up to 9, two up to 99. From four places on the limit stays at
    // 9999, which bounds the search.
    for (std::size_t k = 0; k < std::min<std::size_t>(denominator_places.size(), 4); ++k) {
      most *= 10;
    }
    std::tie(numerator, denominator) = NearestFraction(part, most - 1);
  }
  // A part that rounds up to one goes into the whole: 2.96 under "# ?/?" finds 1/1 and shows as 3.
  if (numerator == denominator) {
    whole += 1;
    numerator = 0;
  }
  // Beyond 15 digits a fraction says nothing: the number stands as it is.
  if (whole * (mixed ? 1.0 : static_cast<double>(denominator)) >= 1e15) {
    return GeneralNumber(sign ? -magnitude : magnitude);
  }
  // The test above holds the whole part, or its product with the denominator, below 1e15, so this
  // cast and the multiplication below fit in 64 bits.
  const long long whole_number = static_cast<long long>(whole);
  if (!mixed) {
    // A fixed denominator is kept even for whole values: 3 under "?/8" shows as 24/8.
    numerator += whole_number * denominator;
    if (numerator == 0 || numerator % denominator == 0) {
      if (fixed == 0) {
        numerator /= denominator;
        denominator = 1;
      }
    }
  }
  // A mixed number without a fraction shows spaces for it.
  const bool blank = mixed && numerator == 0;
  // The sign follows the rounded result, so -0.01 under "# ?/?" shows 0 without a minus.
  std::string shown = sign && (whole_number != 0 || numerator != 0) ? "-" : "";
  bool integer_done = false;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& token = tokens[k];
    if (k < numerator_begin) {
      if (IsDigitKind(token.kind)) {
        if (!integer_done) {
          // A zero whole part is left empty beside a fraction, and its places decide what appears:
          // 0.5 gives no digit under # and a 0 under 0. Zero itself still shows a digit.
          const std::string digits = whole_number != 0 ? std::to_string(whole_number)
                                     : numerator == 0  ? "0"
                                                       : "";
          // The first integer place writes the whole number with its padding; further integer
          // places then add nothing.
          shown += Placed(integer_places, digits, true);
          integer_done = true;
        }
      } else if (token.kind == PartKind::kLiteral) {
        shown += token.text;
      }
    } else if (k < slash) {
      if (k == numerator_begin) {
        shown += blank ? std::string(numerator_places.size(), ' ')
                       : Placed(numerator_places, std::to_string(numerator), true);
      }
    } else if (k == slash) {
      shown.push_back(blank ? ' ' : '/');
    } else if (k < denominator_end) {
      if (k == slash + 1) {
        shown += blank ? std::string(denominator_places.size(), ' ')
                       : Placed(denominator_places, std::to_string(denominator), false);
      }
    } else if (k == slash + 1 && fixed > 0) {
      // The literal may go on after the denominator, so its digits and the rest are written
      // separately. When the fraction is blank the digits vanish but the rest stays.
      if (!blank) shown += token.text.substr(0, fixed_length);
      shown += token.text.substr(fixed_length);
    } else if (token.kind == PartKind::kLiteral) {
      shown += token.text;
    }
  }
  return shown;
}

// A digit as the numerals write it.
std::string NumeralDigit(int digit, int numerals) {
  static constexpr const char* kKanji[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  static constexpr const char* kFormal[] = {"零", "壱", "弐", "参", "四", "伍", "六", "七", "八", "九"};
  static constexpr const char* kWide[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  // The digit indexes the table unchecked and must be 0 to 9. Any numerals value other than 1 and
  // 2 gives the full-width form.
  return numerals == 1 ? kKanji[digit] : numerals == 2 ? kFormal[digit] : kWide[digit];
}

// Each digit of `digits` as the numerals write it (一八九九); a sign stays.
std::string NumeralDigits(const std::string& digits, int numerals) {
  std::string shown;
  for (const char c : digits) {
    if (c >= '0' && c <= '9') {
      shown += NumeralDigit(c - '0', numerals);
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

// A whole number (its decimal digits, "" for 0) in kanji: 四万五千六百四十七,
// 百五, 一千十; formal kanji: 四萬伍阡六百四拾七; full width: ４５６４７.
std::string NumeralNumber(const std::string& digits, int numerals) {
  if (digits.empty()) return NumeralDigit(0, numerals);
  if (numerals == 3) return NumeralDigits(digits, numerals);
  static constexpr const char* kGroups[] = {"", "万", "億", "兆", "京"};
  static constexpr const char* kFormalGroups[] = {"", "萬", "億", "兆", "京"};
  const char* const ten = numerals == 1 ? "十" : "拾";
  const char* const thousand = numerals == 1 ? "千" : "阡";
  std::string shown;
  // Works in groups of four from the right, as the group names do: 45647 is cut into 4 and 5647,
  // written 四万 and 五千六百四十七.
  const std::size_t groups = (digits.size() + 3) / 4;
  // There are names for five groups, so a number of more than 20 digits is written digit by digit.
  if (groups > 5) return NumeralDigits(digits, numerals);
  for (std::size_t g = groups; g-- > 0;) {
    const std::size_t end = digits.size() - g * 4;
    const std::size_t begin = end >= 4 ? end - 4 : 0;
    std::string group(digits.substr(begin, end - begin));
    // Zeros in front make the first group four long too, so the positions in d are always
    // thousands, hundreds, tens and ones.
    group.insert(0, 4 - group.size(), '0');
    // An empty group must leave out its name as well: 100000001 is 一億一, with no 万.
    if (group == "0000") continue;
    const int d[4] = {group[0] - '0', group[1] - '0', group[2] - '0', group[3] - '0'};
    // A 1 is written before a thousand but not before a hundred or a ten: 1110 is 一千百十.
    if (d[0] != 0) shown += NumeralDigit(d[0], numerals) + thousand;
    if (d[1] != 0) shown += (d[1] == 1 ? "" : NumeralDigit(d[1], numerals)) + "百";
    if (d[2] != 0) shown += (d[2] == 1 ? "" : NumeralDigit(d[2], numerals)) + ten;
    if (d[3] != 0) shown += NumeralDigit(d[3], numerals);
    shown += numerals == 1 ? kGroups[g] : kFormalGroups[g];
  }
  return shown;
}

std::string ShowNumeralSection(const Section& section, double magnitude, bool sign) {
  const NumberLayout layout = LayoutOf(section);
  const Digits digits = DecimalDigits(magnitude, layout.fraction_places, layout.shift);
  // The number is built as one string and written at the first digit place. Later digit places,
  // commas and the point write nothing, so 12.5 under "[DBNum1]0.00" is 十二・五〇.
  std::string number = NumeralNumber(digits.integer, section.numerals);
  if (layout.fraction_places > 0) number += "・" + NumeralDigits(digits.fraction, section.numerals);
  std::string shown;
  if (sign && !digits.zero()) shown = section.numerals == 3 ? "－" : "−";
  bool placed = false;
  for (const Token& token : section.tokens) {
    if (token.kind == PartKind::kLiteral) {
      shown += token.text;
    } else if (IsDigitKind(token.kind) && !placed) {
      shown += number;
      placed = true;
    }
  }
  return shown;
}

// Chooses the form for a section that is not a date. The magnitude comes without its sign, and
// sign says whether a minus is due; each form drops it when the result is zero.
std::string ShowNumberSection(const Section& section, double magnitude, bool sign) {
  if (section.fraction) return ShowFractionSection(section, magnitude, sign);
  if (section.numerals != 0) return ShowNumeralSection(section, magnitude, sign);
  std::string shown;
  if (section.general || section.text) {
    for (const Token& token : section.tokens) {
      if (token.kind == PartKind::kLiteral && section.general) shown += token.text;
      if (token.kind == PartKind::kGeneral || token.kind == PartKind::kText) shown += GeneralNumber(magnitude);
    }
    // A section with @ shows a number as the general format does and drops the literals around it.
    if (section.text) shown = GeneralNumber(magnitude);
    return sign && magnitude != 0 ? "-" + shown : shown;
  }
  const NumberLayout layout = LayoutOf(section);
  Digits digits;
  int exponent = 0;
  if (layout.exponent) {
    const int places = std::max(layout.integer_places, 1);
    // A # among several integer places asks for an exponent that is a multiple of their number:
    // "##0.0E+0" shows 12345 as 12.3E+3. Without a # the integer places are filled: "00.0E+0" also
    // takes exponent 3, from 4 - (2 - 1).
    const bool engineering = layout.integer_hash && places > 1;
    // This first call supplies the exponent; the digits are worked out again below with the
    // exponent taken off. For zero they stand as they are, with exponent 0.
    digits = DecimalDigits(magnitude, layout.fraction_places, layout.shift);
    if (magnitude > 0) {
      const int first = digits.exponent + layout.shift;
      exponent = engineering ? static_cast<int>(FloorDiv(first, places)) * places
                             : first - (places - 1);
      digits = DecimalDigits(magnitude, layout.fraction_places, layout.shift - exponent);
      if (static_cast<int>(digits.integer.size()) > places) {  // 9.99 rounded to 10.0
        // Rounding made one digit too many, so the exponent goes up one step and the digits are
        // redone: 9.996 under "0.00E+00" gives 10.00 at first, then 1.00 with exponent 1.
        exponent += engineering ? places : 1;
        digits = DecimalDigits(magnitude, layout.fraction_places, layout.shift - exponent);
      }
    }
  } else {
    digits = DecimalDigits(magnitude, layout.fraction_places, layout.shift);
  }
  // Tested after rounding, so -0.001 under "0.00" shows 0.00 and not -0.00.
  if (sign && !digits.zero()) shown.push_back('-');

  // The fraction places that show nothing: trailing zeros under # and ?.
  std::vector<const Token*> fraction_tokens;
  {
    bool in_fraction = false;
    for (const Token& token : section.tokens) {
      if (token.kind == PartKind::kPoint && !in_fraction) in_fraction = true;
      else if (token.kind == PartKind::kExponent) break;
      else if (in_fraction && IsDigitKind(token.kind)) fraction_tokens.push_back(&token);
    }
  }
  std::size_t shown_fraction = fraction_tokens.size();
  bool all_hash = !fraction_tokens.empty();
  // Goes back from the last place and stops at a 0 place or a digit other than zero: 1.5 under
  // "0.0#" has the digits 50 and shows 1.5.
  while (shown_fraction > 0 && fraction_tokens[shown_fraction - 1]->kind != PartKind::kZero &&
         digits.fraction[shown_fraction - 1] == '0') {
    --shown_fraction;
  }
  for (const Token* token : fraction_tokens) all_hash &= token->kind == PartKind::kHash;
  const bool drop_point = all_hash && shown_fraction == 0;

  const std::string exponent_digits = std::to_string(exponent < 0 ? -exponent : exponent);
  const int length = static_cast<int>(digits.integer.size());
  int integer_index = 0, fraction_index = 0, exponent_index = 0;
  enum { kInteger, kFraction, kExponentPart } part = kInteger;
  for (const Token& token : section.tokens) {
    switch (token.kind) {
      case PartKind::kLiteral: shown += token.text; break;
      case PartKind::kPercent: shown.push_back('%'); break;
      case PartKind::kPoint:
        if (part == kInteger) {
          part = kFraction;
          if (!drop_point) shown.push_back('.');
        }
        break;
      case PartKind::kExponent:
        part = kExponentPart;
        shown.push_back('E');
        if (exponent < 0) shown.push_back('-');
        else if (token.count == 1) shown.push_back('+');
        break;
      case PartKind::kZero:
      case PartKind::kHash:
      case PartKind::kQuestion: {
        if (part == kInteger) {
          const int position = layout.integer_places - 1 - integer_index;  // from the right
          const auto put = [&](char digit, int at) {
            shown.push_back(digit);
            // A separator follows the digit whose distance from the ones is a multiple of three,
            // so the grouping counts from the right whatever the places look like.
            if (layout.grouping && at > 0 && at % 3 == 0) shown.push_back(',');
          };
          if (integer_index == 0) {
            // Digits beyond the places go before the first one. 1234567 under "#,##0" has four
            // places, so 1, 2 and 3 are written here and the rest place by place, giving
            // 1,234,567.
            for (int at = length - 1; at > position; --at) {
              put(digits.integer[static_cast<std::size_t>(length - 1 - at)], at);
            }
          }
          if (position < length) {
            put(digits.integer[static_cast<std::size_t>(length - 1 - position)], position);
          } else if (token.kind == PartKind::kZero) {
            // Filling zeros are grouped too: 5 under "0,000" shows 0,005.
            put('0', position);
          } else if (token.kind == PartKind::kQuestion) {
            shown.push_back(' ');
          }
          ++integer_index;
        } else if (part == kFraction) {
          const std::size_t at = static_cast<std::size_t>(fraction_index++);
          if (at < shown_fraction) {
            shown.push_back(digits.fraction[at]);
          } else if (token.kind == PartKind::kQuestion) {
            shown.push_back(' ');
          }
        } else {
          const int position = layout.exponent_places - 1 - exponent_index;
          const int exponent_length = static_cast<int>(exponent_digits.size());
          if (exponent_index == 0) {
            // An exponent longer than its places is also written in full, its extra digits at the
            // first place.
            for (int at = exponent_length - 1; at > position; --at) {
              shown.push_back(exponent_digits[static_cast<std::size_t>(exponent_length - 1 - at)]);
            }
          }
          if (position < exponent_length) {
            shown.push_back(
                exponent_digits[static_cast<std::size_t>(exponent_length - 1 - position)]);
          } else if (token.kind == PartKind::kZero) {
            shown.push_back('0');
          }
          ++exponent_index;
        }
        break;
      }
      default: break;
    }
  }
  return shown;
}

// The first day is compared as year, month and day, and the search takes the first era that has
// begun, so the table must stay ordered from the newest to the oldest.
struct Era {
  int year, month, day;  // the first day
  const char* letter;
  const char* name;
};

// The Japanese eras from Meiji on, newest first.
constexpr Era kEras[] = {
    {2019, 5, 1, "R", "令和"},   {1989, 1, 8, "H", "平成"}, {1926, 12, 25, "S", "昭和"},
    {1912, 7, 30, "T", "大正"}, {1868, 1, 1, "M", "明治"},
};

// The width is a minimum: 5 in width 2 is 05, and 123 in width 2 stays 123.
std::string Padded(long long number, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld", width, number);
  return text;
}

constexpr const char* kKanjiMonths[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月",
                                        "八月", "九月", "十月", "十一月", "十二月"};
constexpr const char* kEnglishMonths[] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};
constexpr const char* kKanjiDays[] = {"日", "月", "火", "水", "木", "金", "土"};
constexpr const char* kEnglishDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};

// A date-time section; "#FMT" for a date beyond the calendar, as the
// spreadsheet shows it.
std::string ShowDateSection(const Section& section, double value, bool date1904) {
  // A first pass finds out which parts the section shows, because the rounding below differs for
  // dates with times, times alone and elapsed times.
  bool date_part = false, time_part = false, elapsed = false, am_pm = false;
  int places = 0;
  for (const Token& token : section.tokens) {
    switch (token.kind) {
      case PartKind::kYear: case PartKind::kMonth: case PartKind::kDay: case PartKind::kWeekday:
      case PartKind::kEra: case PartKind::kEraYear:
        date_part = true;
        break;
      case PartKind::kElapsedHour: case PartKind::kElapsedMinute: case PartKind::kElapsedSecond:
        elapsed = true;
        break;
      case PartKind::kHour: case PartKind::kMinute: case PartKind::kSecond: time_part = true; break;
      case PartKind::kAmPm: am_pm = true; break;
      // At most three places, so unit, the number of steps in a second, is 1000 at the most.
      case PartKind::kSecondFraction: places = std::min(token.count, 3); break;
      default: break;
    }
  }
  long long unit = 1;
  for (int k = 0; k < places; ++k) unit *= 10;
  if (!std::isfinite(value) || (date_part && std::fabs(value) > 1e11)) return "#FMT";
  if (!date_part && !elapsed && std::fabs(value) > 1e11) value = 0;  // no part of a day left
  long long day_count = 0;
  long long total = 0;   // an elapsed time, in units of the places shown
  long long whole = 0;   // seconds of the day
  long long fraction = 0;  // of the second, in units of the places shown
  const bool negative = elapsed && value < 0;
  if (elapsed) {
    // An elapsed time rounds to the places shown.
    if (std::fabs(value) * 86400.0 >= 4294967296.0) return "#FMT";
    // The elapsed parts come from total, the plain ones from the time of day in whole: 1.5 days
    // under "[h]:mm" is 129600 seconds, giving 36 hours and 00 minutes.
    total = std::llround(std::fabs(value) * 86400.0 * static_cast<double>(unit));
    whole = total / unit % 86400;
    fraction = total % unit;
  } else {
    // A value a hair's breadth from a whole day is that day.
    if (std::fabs(value - std::nearbyint(value)) < 1e-10) value = std::nearbyint(value);
    // Floor, not truncation, keeps the time of day from going negative: -0.25 is day -1 at 18:00.
    day_count = static_cast<long long>(std::floor(value));
    double seconds = (value - std::floor(value)) * 86400.0;
    if (date_part && time_part) {
      // To the microsecond (the nanosecond within the first day), then cut.
      const double resolution = std::fabs(value) < 1 ? 1e9 : 1e6;
      seconds = std::nearbyint(seconds * resolution) / resolution;
      // A time that rounds to midnight shows the next day at 0:00.
      if (std::nearbyint(seconds * static_cast<double>(unit)) >= 86400.0 * static_cast<double>(unit)) {
        // Only a time that rounds to midnight in the places shown moves on. Without a fraction,
        // 23:59:59.7 becomes 0:00:00 of the next day, while 23:59:58.7 is cut to 23:59:58.
        ++day_count;
        seconds = 0;
      }
    } else if (std::fabs(seconds - std::nearbyint(seconds)) < 1e-4) {
      // A time of day alone is cut to the second, once a hair's breadth
      // below one is taken as the second itself.
      seconds = std::nearbyint(seconds);
      // There is no date to move on in this branch, so a time taken up to midnight starts again at
      // zero.
      if (seconds >= 86400.0) seconds = 0;
    }
    whole = static_cast<long long>(std::floor(seconds));
    // The places of a second round, but never up into the next second.
    fraction = std::llround((seconds - static_cast<double>(whole)) * static_cast<double>(unit));
    // 59.96 seconds with one place would round to 10 tenths; it is held at 9 and shows 59.9, so
    // seconds, minutes and hours stay as they were worked out.
    if (fraction >= unit) fraction = unit - 1;
  }

  long long year = 0;
  int month = 0, day = 0;
  // The two ways of counting days differ by 25569 - 24107 = 1462, so the same serial number names
  // a later day with date1904.
  CivilFromDays(day_count - (date1904 ? 24107 : 25569), &year, &month, &day);
  if (date_part && (year < 1 || year > 32767)) return "#FMT";
  // Day 0 of the shifted count is a Thursday, index 4 in the name tables. Adding 7 before the last
  // remainder keeps earlier days from giving a negative index.
  const int weekday = static_cast<int>(((day_count - (date1904 ? 24107 : 25569)) % 7 + 7 + 4) % 7);
  // A date before the oldest era falls back to that era, and its era year then comes out below 1:
  // 1867 gives 0.
  const Era* era = &kEras[4];
  for (const Era& e : kEras) {
    if (year > e.year || (year == e.year && (month > e.month || (month == e.month && day >= e.day)))) {
      era = &e;
      break;
    }
  }
  const long long era_year = year - era->year + 1;
  const long long hour = whole / 3600;
  const long long minute = whole / 60 % 60;
  const long long second = whole % 60;

  // An elapsed time that rounds to zero loses its minus.
  std::string shown = negative && total != 0 ? "-" : "";
  for (const Token& token : section.tokens) {
    const int n = token.count;
    switch (token.kind) {
      case PartKind::kLiteral: shown += token.text; break;
      case PartKind::kYear:
        if (section.numerals != 0) {
          shown += NumeralDigits(std::to_string(year), section.numerals);
          break;
        }
        shown += n <= 2 ? Padded(year % 100, 2) : Padded(year, 4);
        break;
      case PartKind::kMonth:
        if (section.numerals != 0) {
          shown += NumeralNumber(std::to_string(month), section.numerals);
        } else if (n <= 2) {
          shown += Padded(month, n);
        } else if (section.english) {
          const std::string name = kEnglishMonths[month - 1];
          // Three letters give Jan, four January and five or more the first letter.
          shown += n == 3 ? name.substr(0, 3) : n == 4 ? name : name.substr(0, 1);
        } else if (n == 3) {
          shown += std::to_string(month) + "月";
        } else {
          const std::string name = kKanjiMonths[month - 1];
          shown += n == 4 ? name : name.substr(0, 3);  // one character, 3 bytes
        }
        break;
      case PartKind::kDay:
        shown += section.numerals != 0 ? NumeralNumber(std::to_string(day), section.numerals)
                                       : Padded(day, n);
        break;
      case PartKind::kWeekday:
        if (section.english && !token.japanese) {
          const std::string name = kEnglishDays[weekday];
          shown += n == 3 ? name.substr(0, 3) : name;
        } else {
          shown += kKanjiDays[weekday];
          if (n == 4) shown += "曜日";
        }
        break;
      case PartKind::kEra:
        // One g gives the letter and two give the first character of the name, which takes 3
        // bytes; more give the whole name.
        shown += n == 1 ? std::string(era->letter)
                        : n == 2 ? std::string(era->name, 3) : std::string(era->name);
        break;
      case PartKind::kEraYear:
        // In kanji the first year of an era is 元年.
        if (section.numerals != 0) {
          // (A year before Meiji, which no era names, keeps its sign.)
          shown += era_year == 1     ? std::string("元")
                   : era_year >= 100 ? NumeralDigits(Padded(era_year % 100, 2), section.numerals)
                   : era_year < 1    ? NumeralDigits(std::to_string(era_year), section.numerals)
                                     : NumeralNumber(std::to_string(era_year), section.numerals);
          break;
        }
        // One "e" shows the last two digits of a year past 99, as the
        // spreadsheet does.
        shown += n >= 2 ? Padded(era_year, 2)
                        : era_year >= 100 ? Padded(era_year % 100, 2) : std::to_string(era_year);
        break;
      case PartKind::kHour:
        // With AM/PM anywhere in the section, hours run from 12 through 1 to 11: 0 shows as 12 and
        // 13 as 1.
        shown += Padded(am_pm ? (hour % 12 == 0 ? 12 : hour % 12) : hour, std::min(n, 2));
        break;
      case PartKind::kMinute: shown += Padded(minute, std::min(n, 2)); break;
      case PartKind::kSecond: shown += Padded(second, std::min(n, 2)); break;
      case PartKind::kElapsedHour: shown += Padded(total / (3600 * unit), n); break;
      case PartKind::kElapsedMinute: shown += Padded(total / (60 * unit), n); break;
      case PartKind::kElapsedSecond: shown += Padded(total / unit, n); break;
      case PartKind::kSecondFraction:
        // Uses the capped places and not the token's count, because fraction was worked out in
        // that unit.
        shown += "." + Padded(fraction, places);
        break;
      case PartKind::kAmPm:
        if (n == 1) {
          shown += hour < 12 ? "a" : "p";  // as the spreadsheet writes A/P
        } else if (section.english) {
          shown += hour < 12 ? "AM" : "PM";
        } else {
          shown += hour < 12 ? "午前" : "午後";
        }
        break;
      default: break;
    }
  }
  return shown;
}

bool Matches(const Section& section, double value) {
  const std::string& c = section.comparison;
  const double x = section.operand;
  if (c == "<") return value < x;
  if (c == ">") return value > x;
  if (c == "=") return value == x;
  if (c == "<=") return value <= x;
  if (c == ">=") return value >= x;
  return value != x;  // <>
}

}  // namespace

// The outcome of the constructor. When understood is false the sections may be incomplete, so the
// methods test it before they use them. text_section is an index into sections, or -1 when text
// has no section of its own.
struct NumberFormat::Parsed {
  std::vector<format_code::Section> sections;
  bool understood = true;
  bool general = false;
  int text_section = -1;
};

NumberFormat::NumberFormat(std::string_view code) : parsed_(std::make_unique<Parsed>()) {
  Parsed& p = *parsed_;
  // An empty code counts as General. The sections stay empty on this path, so Show has to test
  // general before it looks at them.
  if (code.empty() || (code.size() == 7 && StartsWithNoCase(code, 0, "general"))) {
    p.general = true;
    return;
  }
  std::vector<std::string_view> pieces;
  if (!CutSections(code, &pieces)) {
    p.understood = false;
    return;
  }
  for (const std::string_view piece : pieces) {
    Section section;
    if (!ReadSection(piece, section)) {
      p.understood = false;
      return;
    }
    p.sections.push_back(std::move(section));
  }
  // The fourth section, or a section of text after the first, is for text.
  if (p.sections.size() >= 4) {
    p.text_section = 3;
    // Sections past the fourth are dropped once they have been read, but one that is not
    // understood still rejects the whole code.
    p.sections.resize(4);
  } else if (p.sections.size() > 1 && p.sections.back().text) {
    // In "0;@" the second section is for text, so numbers, negative ones too, are left with the
    // first.
    p.text_section = static_cast<int>(p.sections.size()) - 1;
  } else if (p.sections.size() == 1 && p.sections[0].text) {
    p.text_section = 0;
  }
  const Section& first = p.sections[0];
  // A lone @ also counts as general, since numbers under it are shown the same way. A condition or
  // any further token rules this out.
  p.general = p.sections.size() == 1 && !first.has_condition && first.tokens.size() == 1 &&
              (first.tokens[0].kind == PartKind::kGeneral || first.tokens[0].kind == PartKind::kText);
}

// These are defined here, where Parsed is complete, because destroying one needs its full
// definition.
NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(NumberFormat&&) noexcept = default;
NumberFormat& NumberFormat::operator=(NumberFormat&&) noexcept = default;

bool NumberFormat::general() const { return parsed_->general; }

// False exactly where ShowText would hand the text back as it came, as for a lone @, so a caller
// can skip the call.
bool NumberFormat::changes_text() const {
  const Parsed& p = *parsed_;
  if (!p.understood || p.text_section < 0) return false;
  const std::vector<Token>& tokens = p.sections[static_cast<std::size_t>(p.text_section)].tokens;
  return !(tokens.size() == 1 && tokens[0].kind == PartKind::kText);
}

ShownNumber NumberFormat::Show(double value, bool date1904) const {
  const Parsed& p = *parsed_;
  // The second member tells whether the code was followed. It is false when the code is not
  // understood or has no section for the value; the general format is shown then.
  if (!std::isfinite(value)) return {GeneralNumber(value), true};
  if (p.general) return {GeneralNumber(value), true};
  if (!p.understood) return {GeneralNumber(value), false};
  // The sections for numbers: all but the text section (a lone section of
  // text shows numbers in the general format).
  const int count = p.text_section > 0 ? p.text_section : static_cast<int>(p.sections.size());
  int chosen = 0;
  const bool conditions = p.sections[0].has_condition || (count > 1 && p.sections[1].has_condition);
  if (conditions) {
    // Conditions are tried in order. Under "[<100]0;[<1000]0.0;0.00" the value 50 takes the first
    // section, 500 the second and 5000 the third. Under "[>100]0" the value 50 finds none.
    if (p.sections[0].has_condition && Matches(p.sections[0], value)) {
      chosen = 0;
    } else if (count > 1 && (!p.sections[1].has_condition || Matches(p.sections[1], value))) {
      chosen = 1;
    } else if (count > 2) {
      chosen = 2;
    } else if (!p.sections[0].has_condition) {
      chosen = 0;
    } else {
      return {GeneralNumber(value), false};  // no section for the value
    }
  } else if (value < 0 && count > 1) {
    chosen = 1;
  } else if (value == 0 && count > 2) {
    chosen = 2;
  }
  const Section& section = p.sections[static_cast<std::size_t>(chosen)];
  // A date section gets the value with its sign, as it deals with negative times itself.
  if (section.date) return {ShowDateSection(section, value, date1904), true};
  // A minus is added only for the first section; a later one has to write its own sign. So -5
  // shows as -5 under "0" and as (5) under "0;(0)".
  return {ShowNumberSection(section, std::fabs(value), chosen == 0 && value < 0), true};
}

std::string NumberFormat::ShowText(std::string_view text) const {
  const Parsed& p = *parsed_;
  if (!p.understood || p.text_section < 0) return std::string(text);
  std::string shown;
  // Only literals and @ write anything, so a text section without @ replaces the text: ";;;" shows
  // an empty string.
  for (const Token& token : p.sections[static_cast<std::size_t>(p.text_section)].tokens) {
    if (token.kind == PartKind::kLiteral) shown += token.text;
    if (token.kind == PartKind::kText) shown += text;
  }
  return shown;
}

// Reads the code anew on each call; for many values under one code, keep a NumberFormat and call
// Show.
ShownNumber ShowNumber(double value, std::string_view code, bool date1904) {
  return NumberFormat(code).Show(value, date1904);
}

LeftOutNote FormatNotShownNote(std::string_view sheet, std::size_t column, std::string_view code) {
  // The column counts from zero, while the number put into the note counts from one.
  return {LeftOutKind::kFormatNotShown, {std::string(sheet), std::to_string(column + 1),
                                         ColumnLetters(column), std::string(code)}};
}

// An id that is not listed gives an empty code, which NumberFormat takes as General.
std::string_view BuiltinFormatCode(int id) {
  switch (id) {
    case 0: return "General";
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    // The second section carries its own minus, after the currency sign, because Show adds none
    // there: -1234 comes out as ¥-1,234.00.
    case 5: return "\"¥\"#,##0;\"¥\"\\-#,##0";
    case 6: return "\"¥\"#,##0;[Red]\"¥\"\\-#,##0";
    case 7: return "\"¥\"#,##0.00;\"¥\"\\-#,##0.00";
    case 8: return "\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?\?/?\?";
    case 14: return "yyyy/m/d";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "yyyy/m/d h:mm";
    case 27: case 36: case 50: case 57: return "[$-411]ge.m.d";
    case 28: case 29: case 51: case 54: case 58: return "[$-411]ggge\"年\"m\"月\"d\"日\"";
    case 30: return "m/d/yy";
    case 31: return "yyyy\"年\"m\"月\"d\"日\"";
    case 32: return "h\"時\"mm\"分\"";
    case 33: return "h\"時\"mm\"分\"ss\"秒\"";
    case 34: case 52: case 55: return "yyyy\"年\"m\"月\"";
    case 35: case 53: case 56: return "m\"月\"d\"日\"";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    // ReadSection turns each "_ " into a space and drops "* ", so 1234 shows as 1,234 with a space
    // on either side and zero as a dash between spaces.
    case 41: return "_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ";
    case 42: return "_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ";
    case 43: return "_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ";
    case 44: return "_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ ";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mm:ss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return {};
  }
}

}  // namespace mirn
