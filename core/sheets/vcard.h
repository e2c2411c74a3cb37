// Contact cards (vCard 2.1, 3.0 and 4.0) as records: one row of headings,
// then one row per card in fixed columns.
#pragma once

#include <array>
#include <string_view>

#include "core/sheets/table_builder.h"

namespace mirn {

// The columns of a card, in order, as the heading row names them.
inline constexpr std::array<const char*, 21> kCardHeadings = {
    "姓",       "名",       "姓フリガナ", "名フリガナ", "表示名", "郵便番号", "都道府県",
    "市区町村", "番地",     "建物",       "国",         "自宅電話", "携帯電話", "勤務先電話",
    "FAX",      "メール",   "会社",       "部署",       "役職",     "誕生日",   "メモ"};

// Writes the heading row (row 0) and a row per card of `bytes` to `table`.
// Values without a CHARSET are UTF-8 when the whole file is, else CP932 (as
// older Japanese phones wrote them). Returns the number of cards.
std::size_t ReadVcards(std::string_view bytes, TableBuilder& table);

}  // namespace mirn
