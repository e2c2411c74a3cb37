// Contact cards from the destination items: one card per record, its
// properties taken from the items' names. The 21 standard names each have a
// property; every other item, and a standard name given a second time,
// becomes a line «name: value» of the card's NOTE, so nothing assigned is
// lost. vCard 3.0 is written in UTF-8 (RFC 2426), vCard 2.1 in Shift-JIS
// with quoted-printable where a value needs it (as older Japanese phones
// read them); lines end in CR LF and are folded at 75 octets.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/record_layout.h"

namespace mirn {

// What an item's value becomes on the card.
enum class CardRole {
  kName,        // 氏名: FN, and N split at the first space into family and given
  kReading,     // ﾌﾘｶﾞﾅ: X-PHONETIC-LAST-NAME / -FIRST-NAME; SORT-STRING (3.0), SOUND;X-IRMC-N (2.1)
  kHonorific,   // 敬称: N's suffix
  kPostalCode,  // 〒: ADR's postal code
  kAddress1,    // 住所１: ADR's street
  kAddress2,    // 住所２: ADR's extended address
  kPhone,       // Tel.: TEL;TYPE=HOME,VOICE
  kFax,         // Fax.: TEL;TYPE=HOME,FAX
  kCompany,     // 会社名: ORG's first part
  kDepartment,  // 部署名: ORG's second part
  kTitle,       // 役職名: TITLE
  kCategory,    // 分類: CATEGORIES
  kNote,        // 備考１, 備考２: lines of NOTE as they stand
  kUpdated,     // 更新日: REV when it is a date, else a NOTE line
  kNoteLine,    // every other name (連名, 連敬称 too): NOTE line «name: value»; the last
};

// The role of an item named `name` (CP932, without its padding blanks).
CardRole CardRoleOf(std::string_view name);

enum class CardVersion { k30, k21 };

// The text of a card's lines: as 3.0 writes them (UTF-8), as 2.1 writes them
// before quoted-printable (Shift-JIS, a line break as CR LF), or as the
// preview shows either (CP932, a line break as "\n").
enum class CardText { kUtf8, kShiftJis, kPreview };

// `name` split at its first space (either width): the family name before it,
// the given name after the run of spaces; all of it the family name when it
// holds none.
struct NameParts {
  std::string family;
  std::string given;
  bool split = false;  // a space was there to split at
};
NameParts SplitName(std::string_view name);

// The date of an 更新日 value as REV writes it ("2024-01-05" in 3.0,
// "20240105" in 2.1), from "2024/1/5", "2024-01-05", "2024.01.05" or
// "20240105" in half-width digits; empty when it is no date.
std::string RevisionDate(std::string_view value, CardVersion version);

class VcardLayout : public RecordLayout {
 public:
  // `names`: the items' names, in item order (an item past them has none).
  VcardLayout(CardVersion version, std::vector<std::string> names);

  std::string Head() const override { return {}; }
  LayoutNotes AppendRecord(std::span<const std::string> values,
                           std::string& out) const override;

  // The card's property lines before they are folded (and in 2.1 made
  // quoted-printable), each "NAME;PARAMS:value" with the value escaped.
  std::vector<std::string> CardLines(std::span<const std::string> values, CardText form) const;

  // What the card of `values` cannot hold as they stand: a 氏名 with no
  // space, a 〒 not seven digits, bytes CP932 does not define.
  LayoutNotes Notes(std::span<const std::string> values) const;

 private:
  CardVersion version_;
  std::vector<std::string> names_;
  std::vector<CardRole> roles_;  // per item; a repeated standard name is a NOTE line
};

}  // namespace mirn
