// The rules of the item name editor: the 21 standard names, confirming the
// names typed into its rows, and where Enter takes the focus.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/desktop.h"
#include "core/items/text_list.h"

namespace mirn {

// Rows of the editor: one per destination item, at most this many.
inline constexpr std::size_t kItemNameRows = 21;

inline constexpr const char* kNameTooLongMessage =
    "10ﾊﾞｲﾄより大きい項目名があります。この項目は登録しません。";
inline constexpr const char* kNameNotCp932Message =
    "Shift-JISで表せない文字を含む項目名があります。この項目は登録しません。";

// The standard destination names, rows 1 to 21, CP932, without trailing blanks.
inline constexpr std::array<std::string_view, kItemNameRows> kDefaultItemNames = {
    "\xCC\xD8\xB6\xDE\xC5",  // ﾌﾘｶﾞﾅ
    "\x8E\x81\x96\xBC",  // 氏名
    "\x8C\x68\x8F\xCC",  // 敬称
    "\x98\x41\x96\xBC\x31",  // 連名1
    "\x98\x41\x8C\x68\x8F\xCC\x31",  // 連敬称1
    "\x98\x41\x96\xBC\x32",  // 連名2
    "\x98\x41\x8C\x68\x8F\xCC\x32",  // 連敬称2
    "\x98\x41\x96\xBC\x33",  // 連名3
    "\x98\x41\x8C\x68\x8F\xCC\x33",  // 連敬称3
    "\x81\xA7",  // 〒
    "\x8F\x5A\x8F\x8A\x82\x50",  // 住所１
    "\x8F\x5A\x8F\x8A\x82\x51",  // 住所２
    "Tel.",  // Tel.
    "Fax.",  // Fax.
    "\x89\xEF\x8E\xD0\x96\xBC",  // 会社名
    "\x95\x94\x8F\x90\x96\xBC",  // 部署名
    "\x96\xF0\x90\x45\x96\xBC",  // 役職名
    "\x95\xAA\x97\xDE",  // 分類
    "\x94\xF5\x8D\x6C\x82\x50",  // 備考１
    "\x94\xF5\x8D\x6C\x82\x51",  // 備考２
    "\x8D\x58\x90\x56\x93\xFA",  // 更新日
};

// What a row's text box holds when confirming: its CP932 bytes, or nothing
// when it holds a character that CP932 cannot represent.
using RowText = std::optional<std::string>;

// Confirms rows 1..row_texts.size() (at most 21, and at most the number of
// destination items): an empty row keeps its item; a name longer than 10
// bytes once trailing blanks are left out, or one that CP932 cannot hold, is
// refused with a message and keeps its item; any other name, cut or padded
// to 10 bytes, replaces the item, which takes the column of its own row
// number and that source entry's value, or the unassigned form where the
// source fields list has no entry for the row.
// Returns the items whose column this changed, in order.
struct ColumnChange {
  std::size_t index;   // 0-based item
  std::string before;  // the column marker before and after: " 9", "--"
  std::string after;
  bool operator==(const ColumnChange&) const = default;
};
std::vector<ColumnChange> ConfirmItemNames(const std::vector<RowText>& row_texts,
                                           TextList& items, const TextList& fields,
                                           Desktop& desktop);

// The items whose column OK would change if their rows take a name: every
// shown row whose item's column is not the row's own number.
std::vector<ColumnChange> ColumnsNamesWouldChange(const TextList& items, const TextList& fields);

// What the editor says above its buttons about OK (UTF-8): the rule, and the
// items whose column it changes, by name ("電話 (9→8)、住所２ (--→9)").
std::string ItemNamesOkNote(const TextList& items, const TextList& fields);
// The field assignment window's note after OK changed columns (UTF-8):
// "書式: 列が変わった項目: 電話 (9→8)"; "" when none changed. `plain_again`
// are the changed items that lost their joins and steps with it.
std::string ColumnChangesNote(const std::vector<ColumnChange>& changes, const TextList& items,
                              const std::vector<std::size_t>& plain_again);

// The row Enter in `row` moves the focus to: the next row while the record
// shown has more fields than `row`, otherwise row 1; the same row when that
// one is hidden (past `shown_rows`) or does not exist.
std::size_t RowAfterEnter(std::size_t row, std::size_t src_field_count, std::size_t shown_rows);

}  // namespace mirn
