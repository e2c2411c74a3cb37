/*
 * Turns item texts or column numbers into a ColumnPlan; both entry points collect the columns
 * first and share one helper that adds the recipes and the highest column.
 */
#include "core/convert/column_plan.h"

#include <algorithm>
#include <string>

#include "core/items/item_texts.h"

namespace mirn {
namespace {

ColumnPlan WithHighest(std::vector<std::size_t> columns, const ItemRecipes& recipes) {
  ColumnPlan plan;
  plan.highest = columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end());
  if (HasRecipes(recipes)) {
    plan.recipes = FitRecipes(recipes, columns.size());
    for (const ItemRecipe& recipe : plan.recipes) {
      // Joined columns count too: with columns {2, 0} and a recipe that also takes 5, highest is
      // 5, not 2.
      for (const std::size_t c : recipe.more_columns) plan.highest = std::max(plan.highest, c);
    }
  }
  plan.columns = std::move(columns);
  return plan;
}

}  // namespace

ColumnPlan PlanFromItems(const TextList& items, const ItemRecipes& recipes) {
  // An empty list gives no items; without the test the unsigned subtraction would wrap.
  const std::size_t k = items.Count() > 0 ? items.Count() - 1 : 0;
  std::vector<std::size_t> columns(k, 0);
  std::vector<std::string> names;
  names.reserve(k);
  for (std::size_t j = 0; j < k; ++j) {
    const std::string text = items.Text(j);
    // The name is stored before the marker is tested, so names and columns keep the same index for
    // items without source.
    names.emplace_back(TrimmedItemName(ItemName(text)));
    if (ItemMarker(text) == kNoSourceMarker) continue;
    const int c = ItemSourceColumn(text, 0);
    columns[j] = c > 0 ? static_cast<std::size_t>(c) : 0;
  }
  ColumnPlan plan = WithHighest(std::move(columns), recipes);
  plan.names = std::move(names);
  return plan;
}

ColumnPlan PlanFromColumns(const std::vector<std::optional<std::size_t>>& columns,
                           const ItemRecipes& recipes) {
  std::vector<std::size_t> plain;
  plain.reserve(columns.size());
  for (const std::optional<std::size_t>& c : columns) plain.push_back(c.value_or(0));
  return WithHighest(std::move(plain), recipes);
}

}  // namespace mirn
