/*
 * Builds the display text for charset counts by putting each charset's name, and the transfers its
 * values used, into the caller's word patterns.
 */
#include "core/read/card_charsets.h"

#include "core/read/source_reading.h"
#include "core/text/fill_in.h"

namespace mirn {
namespace {

// A charset that stands for one of the encodings, in the words' name of it.
std::string CharsetName(const std::string& name, const CharsetWords& words) {
  for (const SourceEncoding encoding :
       {SourceEncoding::kCp932, SourceEncoding::kUtf8, SourceEncoding::kUtf8Bom,
        SourceEncoding::kUtf16Le, SourceEncoding::kUtf16Be}) {
    // Only the exact EncodingName spelling matches; any other name is shown as it came.
    if (name == EncodingName(encoding)) return words.encoding_name(encoding);
  }
  return name;
}

}  // namespace

// With EncodingName itself as encoding_name, CharsetName returns every name unchanged.
const CharsetWords kJapaneseCharsetWords = {
    .separator = "、",
    .transfers = "{1}（{2}）",
    .partly = "一部 {1}",
    .encoding_name = EncodingName,
};

std::string CharsetsText(const std::vector<CharsetUse>& uses, const CharsetWords& words) {
  std::string text;
  for (const CharsetUse& use : uses) {
    if (!text.empty()) text += words.separator;
    std::string transfers;
    const auto add = [&](std::size_t count, std::string_view name) {
      if (count == 0) return;
      if (!transfers.empty()) transfers += words.separator;
      // With 5 values, a base64 count of 2 gives "一部 base64", a count of 5 plain "base64".
      transfers += count < use.values ? FillIn(words.partly, {name}) : std::string(name);
    };
    add(use.quoted_printable, "quoted-printable");
    add(use.base64, "base64");
    const std::string name = CharsetName(use.name, words);
    // Without transfers the name stands alone, so no empty brackets follow it.
    text += transfers.empty() ? name : FillIn(words.transfers, {name, transfers});
  }
  return text;
}

}  // namespace mirn
