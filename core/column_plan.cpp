/*
 * Builds the list of source columns by item, from item texts or from given numbers. Both ways end
 * in WithHighest, which adds the maximum and moves the list into the plan.
 */
#include "core/column_plan.h"

#include <algorithm>
#include <string>

#include "core/item_texts.h"

namespace mirn {
namespace {

ColumnPlan WithHighest(std::vector<std::size_t> columns) {
  ColumnPlan plan;
  plan.highest = columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end());
  plan.columns = std::move(columns);
  return plan;
}

}  // namespace

ColumnPlan PlanFromItems(const TextList& items) {
  // Count() is tested first because subtracting from an unsigned zero would wrap to a huge size.
  const std::size_t k = items.Count() > 0 ? items.Count() - 1 : 0;
  std::vector<std::size_t> columns(k, 0);
  for (std::size_t j = 0; j < k; ++j) {
    const std::string text = items.Text(j);
    // The item keeps the 0 it was filled with, so later items hold their positions.
    if (ItemMarker(text) == kNoSourceMarker) continue;
    const int c = ItemSourceColumn(text, 0);
    columns[j] = c > 0 ? static_cast<std::size_t>(c) : 0;
  }
  return WithHighest(std::move(columns));
}

ColumnPlan PlanFromColumns(const std::vector<std::optional<std::size_t>>& columns) {
  std::vector<std::size_t> plain;
  plain.reserve(columns.size());
  for (const std::optional<std::size_t>& c : columns) plain.push_back(c.value_or(0));
  return WithHighest(std::move(plain));
}

}  // namespace mirn
