#include "core/items/item_steps.h"

#include "core/text/cp932.h"

namespace mirn {
namespace {

// The bytes of the character at `i`: two for a lead byte with its second
// byte, else one (a lead byte cut off at the end stands alone).
std::size_t CharLength(std::string_view value, std::size_t i) {
  return IsCp932LeadByte(static_cast<unsigned char>(value[i])) && i + 1 < value.size() ? 2 : 1;
}

bool IsSpace(std::string_view c) { return c == " " || c == kFullWidthSpace; }

// A digit in either width, as its value; -1 for anything else.
int DigitValue(std::string_view c) {
  if (c.size() == 1 && c[0] >= '0' && c[0] <= '9') return c[0] - '0';
  if (c.size() == 2 && static_cast<unsigned char>(c[0]) == 0x82) {
    const int second = static_cast<unsigned char>(c[1]);
    if (second >= 0x4F && second <= 0x58) return second - 0x4F;  // ０ to ９
  }
  return -1;
}

// "-" and the forms a dash takes in Japanese lists: ー ― ‐ － and the
// half-width ｰ.
bool IsDash(std::string_view c) {
  return c == "-" || c == "\x81\x5B" || c == "\x81\x5C" || c == "\x81\x5D" || c == "\x81\x7C" ||
         c == "\xB0";
}

constexpr std::string_view kPostalMark = "\x81\xA7";  // 〒

// Calls on_char(character) for each character of `value`.
template <typename OnChar>
void ForEachChar(std::string_view value, OnChar&& on_char) {
  for (std::size_t i = 0; i < value.size();) {
    const std::size_t n = CharLength(value, i);
    on_char(value.substr(i, n));
    i += n;
  }
}

// The full-width katakana (and signs) of the half-width ones 0xA1 to 0xDF.
constexpr char16_t kWideKana[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜',
};
static_assert(sizeof kWideKana / sizeof kWideKana[0] == 0xDF - 0xA1 + 1);

constexpr unsigned char kVoicedMark = 0xDE;      // ﾞ
constexpr unsigned char kSemiVoicedMark = 0xDF;  // ﾟ

bool TakesVoicedMark(char16_t kana) {
  return (kana >= u'カ' && kana <= u'ト' && kana != u'ッ') || kana == u'ウ' ||
         (kana >= u'ハ' && kana <= u'ホ' && (kana - u'ハ') % 3 == 0);
}

bool TakesSemiVoicedMark(char16_t kana) {
  return kana >= u'ハ' && kana <= u'ホ' && (kana - u'ハ') % 3 == 0;
}

// The voiced form: the next code point, but ヴ for ウ.
char16_t Voiced(char16_t kana) { return kana == u'ウ' ? u'ヴ' : static_cast<char16_t>(kana + 1); }

}  // namespace

std::optional<ItemStep> StepOfName(std::string_view name) {
  for (const StepName& step : kStepNames) {
    if (name == step.name) return step.step;
  }
  return std::nullopt;
}

std::string JoinParts(const std::vector<std::string_view>& parts, std::string_view separator) {
  std::string joined;
  for (const std::string_view part : parts) AppendPart(joined, part, separator);
  return joined;
}

std::string TrimSpaces(std::string_view value) {
  std::string out;
  std::string_view pending;  // the first space of a run, written once a character follows
  ForEachChar(value, [&](std::string_view c) {
    if (IsSpace(c)) {
      if (pending.empty() && !out.empty()) pending = c;
      return;
    }
    out.append(pending);
    pending = {};
    out.append(c);
  });
  return out;
}

std::string WidenKana(std::string_view value) {
  std::string out;
  out.reserve(value.size() * 2);
  for (std::size_t i = 0; i < value.size();) {
    const std::size_t n = CharLength(value, i);
    const unsigned char byte = static_cast<unsigned char>(value[i]);
    if (n == 1 && byte >= 0xA1 && byte <= 0xDF) {
      char16_t kana = kWideKana[byte - 0xA1];
      const unsigned char next =
          i + 1 < value.size() ? static_cast<unsigned char>(value[i + 1]) : 0;
      std::size_t used = 1;
      if (next == kVoicedMark && TakesVoicedMark(kana)) {
        kana = Voiced(kana);
        used = 2;
      } else if (next == kSemiVoicedMark && TakesSemiVoicedMark(kana)) {
        kana = static_cast<char16_t>(kana + 2);
        used = 2;
      }
      AppendCp932(kana, out);  // every one of them is in CP932
      i += used;
      continue;
    }
    out.append(value.substr(i, n));
    i += n;
  }
  return out;
}

std::string NarrowLetters(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  ForEachChar(value, [&](std::string_view c) {
    std::size_t length = 0;
    const std::optional<char32_t> code = c.size() == 2 ? DecodeCp932(c, &length) : std::nullopt;
    // The full-width comma and double quote stay: in the destination a comma
    // or a quote would read as the file's own delimiters.
    if (code && *code >= U'！' && *code <= U'～' && *code != U'，' && *code != U'＂') {
      out.push_back(static_cast<char>(*code - (U'！' - U'!')));
    } else {
      out.append(c);
    }
  });
  return out;
}

namespace {

// The seven digits of a postal code in any width, with 〒, spaces and
// dashes or not; nothing for any other value.
std::optional<std::string> PostalDigits(std::string_view value) {
  std::string digits;
  bool only_code = true;
  ForEachChar(value, [&](std::string_view c) {
    const int digit = DigitValue(c);
    if (digit >= 0) {
      digits.push_back(static_cast<char>('0' + digit));
    } else if (!IsSpace(c) && !IsDash(c) && c != kPostalMark) {
      only_code = false;
    }
  });
  if (!only_code || digits.size() != 7) return std::nullopt;
  return digits;
}

}  // namespace

std::string FormatPostalCode(std::string_view value) {
  const std::optional<std::string> digits = PostalDigits(value);
  if (!digits) return std::string(value);
  return digits->substr(0, 3) + "-" + digits->substr(3);
}

std::string FormatPostalDigits(std::string_view value) {
  return PostalDigits(value).value_or(std::string(value));
}

std::string FormatPhoneNumber(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  ForEachChar(value, [&](std::string_view c) {
    const int digit = DigitValue(c);
    if (digit >= 0) {
      out.push_back(static_cast<char>('0' + digit));
    } else if (IsDash(c)) {
      out.push_back('-');
    } else {
      out.append(c);
    }
  });
  return out;
}

std::string ApplySteps(std::string_view value, StepSet steps) {
  std::string out(value);
  if (steps & kStepTrim) out = TrimSpaces(out);
  if (steps & kStepKana) out = WidenKana(out);
  if (steps & kStepNarrow) out = NarrowLetters(out);
  if (steps & kStepPostal) out = FormatPostalCode(out);
  if (steps & kStepPostal7) out = FormatPostalDigits(out);
  if (steps & kStepPhone) out = FormatPhoneNumber(out);
  return out;
}

std::size_t CountDigits(std::string_view value) {
  std::size_t count = 0;
  ForEachChar(value, [&](std::string_view c) {
    if (DigitValue(c) >= 0) ++count;
  });
  return count;
}

bool IsPostalDigits(std::string_view value) {
  return value.size() == 7 && value.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string AllStepNames() {
  std::string names;
  for (const StepName& step : kStepNames) {
    if (!names.empty()) names += ", ";
    names += step.name;
  }
  return names;
}

bool IsPostalCode(std::string_view value) {
  if (value.size() != 8 || value[3] != '-') return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (i != 3 && (value[i] < '0' || value[i] > '9')) return false;
  }
  return true;
}

}  // namespace mirn
