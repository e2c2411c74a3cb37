// Contact cards (vCard 2.1, 3.0 and 4.0) as records: one row of headings,
// then one row per card in fixed columns.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/read/source_reading.h"
#include "core/sheets/table_builder.h"

namespace mirn {

// The columns of a card, in order, as the heading row names them. Stored
// formats name columns by number: new columns only ever come after these.
// The first telephone number, e-mail address and address of a kind stand in
// the first 21 columns; the second of a kind in its "2" column, any further
// ones joined to it with " / " (other addresses each on one line).
inline constexpr std::array<const char*, 27> kCardHeadings = {
    "姓",       "名",       "姓フリガナ", "名フリガナ", "表示名",   "郵便番号",  "都道府県",
    "市区町村", "番地",     "建物",       "国",         "自宅電話", "携帯電話",  "勤務先電話",
    "FAX",      "メール",   "会社",       "部署",       "役職",     "誕生日",    "メモ",
    "自宅電話2", "携帯電話2", "勤務電話2", "FAX2",      "メール2",  "ほかの住所"};

// What joins the values a column holds more than one of.
inline constexpr std::string_view kCardValueSeparator = " / ";

struct CardsRead {
  std::size_t cards = 0;
  // How the file's own bytes were read (a UTF-16 file, UTF-8 with or without
  // its mark, else CP932)...
  SourceEncoding encoding = SourceEncoding::kUtf8;
  // ...and the charsets its values were written in, as the check names
  // them (UTF-8): "シフトJIS (CP932)（quoted-printable）、UTF-8".
  std::string encoding_name;
  std::vector<CharsetUse> charsets;  // the same, as values
  // The blocks the file was read in.
  std::size_t blocks = 0;
};

// Writes the heading row (row 0) and a row per card of `bytes` to `table`.
// Values without a CHARSET are UTF-8 when the whole file is, else CP932 (as
// older Japanese phones wrote them), and ISO-2022-JP where they hold its
// escapes. A card that lacks its END, a line outside the cards, a value that
// cannot be read as it stands (a NUL, bytes of no character) is kept as far
// as it can be read and named with its line in `table`'s notes.
//
// The file is read in blocks, each begun at a BEGIN:VCARD line that comes
// right after an END:VCARD one, on every usable core; the blocks change
// nothing of what is read.
struct CardBlocks {
  std::size_t block_bytes = std::size_t{256} << 10;  // about
  std::size_t threads = 0;                         // 0: every usable core
};
CardsRead ReadVcards(std::string_view bytes, TableBuilder& table, CardBlocks blocks = {});

// A file of cards in UTF-8 or CP932 (not UTF-16), read where it lies: its
// text is [begin, size) (begin 3 after a UTF-8 byte-order mark), and `read`
// appends [from, to) of the file to *onto, false when it cannot (called on
// several threads at once).
struct CardFile {
  std::uint64_t begin = 0;
  std::uint64_t size = 0;
  std::function<bool(std::uint64_t from, std::uint64_t to, std::string* onto)> read;
};

// ReadVcards of such a file, whose blocks are read from it as they are
// read into rows: the whole file is never held. Nothing when a read failed.
std::optional<CardsRead> ReadVcardFile(const CardFile& file, TableBuilder& table,
                                       CardBlocks blocks = {});

}  // namespace mirn
