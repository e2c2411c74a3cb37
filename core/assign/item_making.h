// How one destination item is made, as the item's making dialog of the
// field assignment window shows and edits it: its columns in order (the
// first is the column of the item's text), the separator of the join and
// the clean-up steps. The dialog holds no rule of its own: it reads a
// making, lets the user change it, and hands it back here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/items/item_recipe.h"
#include "core/fields/split_line.h"
#include "core/items/text_list.h"

namespace mirn {

struct ItemMaking {
  std::vector<std::size_t> columns;  // empty: the item has no source
  std::string separator{kFullWidthSpace};
  StepSet steps = 0;
  bool operator==(const ItemMaking&) const = default;
};

// The separators the dialog offers, in its order; the last one is a text of
// the user's.
enum class SeparatorChoice { kNone, kSpace, kFullWidthSpace, kText };
SeparatorChoice ChoiceOfSeparator(std::string_view separator);
// The separator of a choice; kText gives `text`.
std::string SeparatorOfChoice(SeparatorChoice choice, std::string_view text);

// "2+1": the columns joined by "+"; "" for none.
std::string ColumnsText(const std::vector<std::size_t>& columns);
// The columns of such a text (blanks around the numbers are allowed, an
// empty text is no column); nothing when a part is not a column 1 to 99.
std::optional<std::vector<std::size_t>> ParseColumnsText(std::string_view text);

// The making of destination item `index` of `items` with its recipe in
// `recipes`: an item without source ("--") has no column.
ItemMaking MakingOfItem(const TextList& items, const ItemRecipes& recipes, std::size_t index);

// Gives destination item `index` the making: the first column goes into
// its text (with the value of that column in `fields`, or unassigned
// without columns), the rest and the steps into recipes[index]. Its name
// stays; nothing else changes. `recipes` is fitted to the items first.
void SetItemMaking(TextList& items, const TextList& fields, ItemRecipes& recipes,
                   std::size_t index, const ItemMaking& making);

// Item `index` made of its own column alone: its joins and steps go (an
// item whose column is chosen anew never keeps another column's recipe).
// Whether it had any.
bool MakePlain(ItemRecipes& recipes, std::size_t index);

// The item's name as the window's notes say it: UTF-8, without the blanks
// that pad it («項目05»).
std::string ItemNameForNote(std::string_view dest_item_text);
// The window's note after 選 択 made a made item plain:
// "項目05 は列 7 だけになりました (つないだ列と整形は外しました)"; "" for an
// item without a column.
std::string MadePlainNote(std::string_view dest_item_text);

// Keeping the recipes beside the items when an item is inserted at or
// removed from `index` (the add and delete commands).
void InsertPlainRecipe(ItemRecipes& recipes, std::size_t index);
void RemoveRecipe(ItemRecipes& recipes, std::size_t index);

// What a made item does, in a line of UTF-8 for the item's tooltip:
// "列 1+2 (区切り: 全角スペース)、trim, postal"; "" for a plain item.
std::string MakingSummary(const ItemMaking& making);

// The finished value item making `making` gives for `record`, split as
// `splitting` says.
std::string MadeValueOfRecord(std::string_view record, const Splitting& splitting,
                              const ItemMaking& making);

}  // namespace mirn
