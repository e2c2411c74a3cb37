/*
 * Holds one table with a row for each destination kind, its command word and its shown name, and
 * searches it both ways: from a kind to its texts and from a word back to the kind.
 */
#include "core/convert/dest_kind.h"

#include <array>

namespace mirn {
namespace {

struct KindTexts {
  DestKind kind;
  std::string_view word;
  std::string_view name;
};

constexpr std::array<KindTexts, 4> kKinds = {{
    {DestKind::kMrs, "mrs", "宛名ファイル"},
    {DestKind::kVcard30, "vcard", "vCard 3.0"},
    {DestKind::kVcard21, "vcard21", "vCard 2.1 (Shift-JIS)"},
    {DestKind::kCsvUtf8, "csv-utf8", "CSV UTF-8"},
}};

const KindTexts& TextsOf(DestKind kind) {
  for (const KindTexts& texts : kKinds) {
    if (texts.kind == kind) return texts;
  }
  // A kind with no row gets the first row's texts, so row order matters.
  return kKinds[0];
}

}  // namespace

std::string_view DestKindWord(DestKind kind) { return TextsOf(kind).word; }

std::string_view DestKindName(DestKind kind) { return TextsOf(kind).name; }

std::optional<DestKind> DestKindOfWord(std::string_view word) {
  for (const KindTexts& texts : kKinds) {
    // The match is exact: "VCARD" yields nullopt, not a default kind.
    if (texts.word == word) return texts.kind;
  }
  return std::nullopt;
}

}  // namespace mirn
