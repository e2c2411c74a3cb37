// How a destination item is made from its source columns: the columns joined
// in order by a separator, then the clean-up steps, always in one fixed
// order (trim, kana, narrow, postal, postal7, phone) whatever order they were
// given in. Every step is a pure function of CP932 bytes. The steps are
// defined here once: the batch command's names, the making dialog's boxes
// and the check before writing all follow kStepNames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirn {

// One clean-up step, a bit of a StepSet.
enum ItemStep : std::uint8_t {
  kStepTrim = 1 << 0,    // spaces (half and full width) off both ends, inner runs to one
  kStepKana = 1 << 1,    // half-width katakana to full width, voiced marks combined
  kStepNarrow = 1 << 2,  // full-width letters, digits and signs to half width
  kStepPostal = 1 << 3,  // seven digits in any width, 〒 and hyphen or not: "123-4567"
  kStepPhone = 1 << 4,   // digits to half width, the dash forms to "-"
  kStepPostal7 = 1 << 5,  // the same seven digits without the hyphen: "1234567"
};
using StepSet = std::uint8_t;

// The steps in the order they run, with the names the batch command and the
// settings file use ("trim", "kana", "narrow", "postal", "postal7", "phone"),
// and the caption of the making dialog's box (UTF-8, with its access key).
struct StepName {
  ItemStep step;
  const char* name;
  const char* caption;
};
inline constexpr StepName kStepNames[] = {
    {kStepTrim, "trim", "前後の空白を除き、続く空白を１つに(&T)"},
    {kStepKana, "kana", "半角カナを全角に(&K)"},
    {kStepNarrow, "narrow", "全角の英字・数字・記号を半角に(&A)"},
    {kStepPostal, "postal", "郵便番号にする 123-4567 (&Z)"},
    {kStepPostal7, "postal7", "郵便番号を７桁の数字に 1234567 (&7)"},
    {kStepPhone, "phone", "電話番号にする (半角数字と -) (&L)"},
};
inline constexpr std::size_t kStepCount = std::size(kStepNames);

// The names of every step in their order, "trim, kana, ..." (for messages).
std::string AllStepNames();
std::optional<ItemStep> StepOfName(std::string_view name);

// The full-width space, the separator a join takes unless told otherwise.
inline constexpr std::string_view kFullWidthSpace = "\x81\x40";

// The parts joined in order by `separator`; an empty part adds no separator.
std::string JoinParts(const std::vector<std::string_view>& parts, std::string_view separator);
// One part more of such a join.
inline void AppendPart(std::string& joined, std::string_view part, std::string_view separator) {
  if (part.empty()) return;
  if (!joined.empty()) joined.append(separator);
  joined.append(part);
}

std::string TrimSpaces(std::string_view value);
std::string WidenKana(std::string_view value);
std::string NarrowLetters(std::string_view value);
// A value that is not seven digits once 〒, spaces and dashes are left out
// is kept as it is (the check before writing names it).
std::string FormatPostalCode(std::string_view value);
// The same value as seven half-width digits with no hyphen ("1234567").
std::string FormatPostalDigits(std::string_view value);
std::string FormatPhoneNumber(std::string_view value);

// Every step of `steps`, in the fixed order.
std::string ApplySteps(std::string_view value, StepSet steps);

// The digits of a value, in any width (for the checks of postal codes and
// phone numbers).
std::size_t CountDigits(std::string_view value);
// Exactly "123-4567" in half-width digits.
bool IsPostalCode(std::string_view value);
// Exactly seven half-width digits.
bool IsPostalDigits(std::string_view value);

}  // namespace mirn
