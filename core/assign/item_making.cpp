/*
 * Converts between the two places that hold how an item is made and the single ItemMaking a dialog
 * can edit. The first column lives in the item's text; the further columns, the separator and the
 * steps live in the recipe at the same index. A recipe list shorter than the items, even an empty
 * one, means plain items from there on, and the functions that take recipes away clear the list
 * once HasRecipes finds none left. The rest puts a making into words or applies it to one record.
 */
#include "core/assign/item_making.h"

#include <algorithm>

#include "core/items/column_list.h"
#include "core/convert/column_plan.h"
#include "core/text/cp932.h"
#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/convert/preview_line.h"

namespace mirn {

// The match is exact, so two blanks are a kText separator. SeparatorOfChoice gives the same
// separator back when it is handed the choice and the original text.
SeparatorChoice ChoiceOfSeparator(std::string_view separator) {
  if (separator.empty()) return SeparatorChoice::kNone;
  if (separator == " ") return SeparatorChoice::kSpace;
  if (separator == kFullWidthSpace) return SeparatorChoice::kFullWidthSpace;
  return SeparatorChoice::kText;
}

std::string SeparatorOfChoice(SeparatorChoice choice, std::string_view text) {
  switch (choice) {
    case SeparatorChoice::kNone: return {};
    case SeparatorChoice::kSpace: return " ";
    case SeparatorChoice::kFullWidthSpace: return std::string(kFullWidthSpace);
    case SeparatorChoice::kText: return std::string(text);
  }
  return {};
}

std::string ColumnsText(const std::vector<std::size_t>& columns) {
  std::string text;
  for (const std::size_t column : columns) {
    if (!text.empty()) text += '+';
    text += std::to_string(column);
  }
  return text;
}

// For "2 + 1" the first "+" is at 2, giving "2"; the next search finds none, so the part runs to
// the end, giving "1" and the result {2, 1}. Order and duplicates are kept as typed.
std::optional<std::vector<std::size_t>> ParseColumnsText(std::string_view text) {
  const auto trimmed = [](std::string_view part) {
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    return part;
  };
  std::vector<std::size_t> columns;
  // Blank text is a valid answer, no columns, and must stay distinct from nullopt, which means a
  // part was refused.
  if (trimmed(text).empty()) return columns;
  std::size_t start = 0;
  while (true) {
    // min turns npos into the text's length, so the last part goes through the same steps as the
    // others. After a closing "+", start equals the length, which substr still accepts, and the
    // empty part goes to ColumnNumberOf.
    const std::size_t plus = std::min(text.find('+', start), text.size());
    const std::optional<std::size_t> column =
        ColumnNumberOf(trimmed(text.substr(start, plus - start)));
    if (!column) return std::nullopt;
    columns.push_back(*column);
    if (plus == text.size()) return columns;
    start = plus + 1;
  }
}

ItemMaking MakingOfItem(const TextList& items, const ItemRecipes& recipes, std::size_t index) {
  ItemMaking making;
  const std::string text = items.Text(index);
  if (ItemMarker(text) != kNoSourceMarker) {
    const int column = ItemSourceColumn(text, 0);
    if (column > 0) making.columns.push_back(static_cast<std::size_t>(column));
  }
  // An index past the recipes is a plain item and keeps the defaults of ItemMaking: a full-width
  // space and no steps.
  if (index < recipes.size()) {
    const ItemRecipe& recipe = recipes[index];
    making.columns.insert(making.columns.end(), recipe.more_columns.begin(),
                          recipe.more_columns.end());
    making.separator = recipe.separator;
    making.steps = recipe.steps;
  }
  return making;
}

void SetItemMaking(TextList& items, const TextList& fields, ItemRecipes& recipes,
                   std::size_t index, const ItemMaking& making) {
  // The last entry of items is not a destination item: with 5 entries, indexes 0 to 3 are
  // accepted. The test for 0 keeps the unsigned subtraction from wrapping round on an empty list.
  const std::size_t count = items.Count() > 0 ? items.Count() - 1 : 0;
  if (index >= count) return;
  const std::string text = items.Text(index);
  const std::string name(ItemName(text));
  if (making.columns.empty()) {
    items.Replace(index, UnassignedItemText(name));
  } else {
    const std::size_t first = making.columns.front();
    items.Replace(index, DestItemText(name, first, ListedValue(fields, static_cast<int>(first))));
  }
  // The list may be empty or short here, so it has to be fitted before recipes[index] is reached.
  recipes = FitRecipes(recipes, count);
  ItemRecipe& recipe = recipes[index];
  // Columns {2, 1} put 2 into the text above and {1} here. With one column or none the range is
  // end to end, which empties more_columns; begin() + 1 on an empty vector would be out of range.
  recipe.more_columns.assign(making.columns.size() > 1 ? making.columns.begin() + 1
                                                       : making.columns.end(),
                             making.columns.end());
  recipe.separator = making.separator;
  recipe.steps = making.steps;
  // Clearing ends the life of the element `recipe` refers to, so it must not be used below this
  // point.
  if (!HasRecipes(recipes)) recipes.clear();
}

bool MakePlain(ItemRecipes& recipes, std::size_t index) {
  if (index >= recipes.size() || recipes[index].Plain()) return false;
  recipes[index] = ItemRecipe();
  if (!HasRecipes(recipes)) recipes.clear();
  return true;
}

std::string ItemNameForNote(std::string_view dest_item_text) {
  // Trimming before the conversion works on bytes: no second byte of a CP932 character is 0x20, so
  // a character is never cut. Full-width spaces stay.
  std::string_view name = ItemName(dest_item_text);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return Utf8FromCp932(name);
}

std::string MadePlainNote(std::string_view dest_item_text) {
  if (ItemMarker(dest_item_text) == kNoSourceMarker) return {};
  return ItemNameForNote(dest_item_text) + " は列 " +
         std::to_string(ItemSourceColumn(dest_item_text, 0)) +
         " だけになりました (つないだ列と整形は外しました)";
}

void InsertPlainRecipe(ItemRecipes& recipes, std::size_t index) {
  // At or past the end nothing is inserted, because items without an entry already count as plain.
  if (index < recipes.size()) recipes.insert(recipes.begin() + index, ItemRecipe());
}

void RemoveRecipe(ItemRecipes& recipes, std::size_t index) {
  if (index < recipes.size()) recipes.erase(recipes.begin() + index);
  if (!HasRecipes(recipes)) recipes.clear();
}

std::string MakingSummary(const ItemMaking& making) {
  std::string summary;
  // A separator matters only between columns, so an item with one column is described by its steps
  // alone.
  if (making.columns.size() > 1) {
    summary = "列 " + ColumnsText(making.columns) + " (区切り: ";
    switch (ChoiceOfSeparator(making.separator)) {
      case SeparatorChoice::kNone: summary += "なし"; break;
      case SeparatorChoice::kSpace: summary += "半角スペース"; break;
      case SeparatorChoice::kFullWidthSpace: summary += "全角スペース"; break;
      case SeparatorChoice::kText: summary += "「" + Utf8FromCp932(making.separator) + "」"; break;
    }
    summary += ")";
  }
  if (making.steps != 0) {
    if (!summary.empty()) summary += "、";
    summary += StepNames(making.steps);
  }
  return summary;
}

std::string MadeValueOfRecord(std::string_view record, const Splitting& splitting,
                              const ItemMaking& making) {
  // Both front() and begin() + 1 below need at least one column.
  if (making.columns.empty()) return {};
  ItemRecipe recipe;
  recipe.more_columns.assign(making.columns.begin() + 1, making.columns.end());
  recipe.separator = making.separator;
  recipe.steps = making.steps;
  // The plan holds this one item, so the first preview value is its value, and begin and length
  // cut it out of the preview line.
  ColumnPlan plan = PlanFromColumns({making.columns.front()}, {recipe});
  if (plan.recipes.empty()) plan.recipes = {ItemRecipe()};  // a plain item, made the same way
  const PreviewLine preview =
      BuildPreviewLine(record, splitting.separator, plan, splitting.rules);
  const PreviewValue& value = preview.values.front();
  return preview.line.substr(value.begin, value.length);
}

}  // namespace mirn
