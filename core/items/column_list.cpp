/*
 * Column lists are split at commas, each item at colons into columns and steps, and the columns at
 * plus signs. The caller's `column_of` decides what a column text means, so one parser serves
 * sources with and without headings. The first column of an item goes to `columns` and the rest to
 * its recipe; both lists grow together, one entry per item. The first bad part ends the parse with
 * no partial result.
 */
#include "core/items/column_list.h"

#include <algorithm>


namespace mirn {
namespace {

std::vector<std::string> SplitAt(const std::string& text, char delimiter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    // Clamping npos to the size makes the last piece end the loop. Empty pieces are kept: "1,,2"
    // gives three parts and an empty text gives one, so a stray comma reaches `column_of` as an
    // empty text.
    const std::size_t at = std::min(text.find(delimiter, start), text.size());
    parts.push_back(text.substr(start, at - start));
    if (at == text.size()) return parts;
    start = at + 1;
  }
}

}  // namespace

std::optional<std::size_t> ColumnNumberOf(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  std::size_t column = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    column = column * 10 + static_cast<std::size_t>(c - '0');
  }
  if (column < 1) return std::nullopt;
  return column;
}

std::optional<std::size_t> ColumnOfNumberOrHeading(std::string_view text,
                                                   const std::vector<std::string>& headings) {
  if (const std::optional<std::size_t> column = ColumnNumberOf(text)) return column;
  if (text.empty() || text == "-") return std::nullopt;
  return HeadingColumn(headings, text);
}

std::optional<ColumnList> ParseColumnList(const std::string& list, const std::string& separator,
                                          const ColumnOfText& column_of, std::string* wrong,
                                          bool* wrong_step) {
  *wrong_step = false;
  ColumnList result;
  ItemRecipes recipes;
  for (const std::string& item : SplitAt(list, ',')) {
    if (item == "-") {
      result.columns.push_back(std::nullopt);
      // A plain recipe holds the place, so that recipe i still belongs to column i.
      recipes.emplace_back();
      continue;
    }
    std::vector<std::string> steps = SplitAt(item, ':');
    const std::vector<std::string> columns = SplitAt(steps.front(), '+');
    // What remains after the column part is steps only: "2+1:trim" leaves "trim", with 2 going to
    // `columns` and 1 to `more_columns`.
    steps.erase(steps.begin());
    ItemRecipe recipe;
    recipe.separator = separator;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::optional<std::size_t> column = column_of(columns[i]);
      if (!column) {
        *wrong = columns[i];
        return std::nullopt;
      }
      if (i == 0) {
        result.columns.push_back(*column);
      } else {
        recipe.more_columns.push_back(*column);
      }
    }
    for (const std::string& name : steps) {
      const std::optional<ItemStep> step = StepOfName(name);
      if (!step) {
        *wrong = name;
        *wrong_step = true;
        return std::nullopt;
      }
      recipe.steps |= *step;
    }
    recipes.push_back(recipe);
  }
  wrong->clear();
  // Recipes that are all plain are dropped, since an empty list already means a plain assignment.
  if (HasRecipes(recipes)) result.recipes = std::move(recipes);
  return result;
}

std::optional<std::size_t> HeadingColumn(const std::vector<std::string>& headings,
                                         std::string_view name) {
  for (std::size_t i = 0; i < headings.size(); ++i) {
    if (headings[i] == name) return i + 1;
  }
  return std::nullopt;
}

}  // namespace mirn
