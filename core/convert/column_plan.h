// The column plan: the source column of every destination item, read once
// from the items' texts (or taken from a list of column numbers) before any
// record is converted, so that converting a record reads no item text.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/convert/record_layout.h"
#include "core/items/item_recipe.h"
#include "core/items/text_list.h"

namespace mirn {

struct ColumnPlan {
  // Per destination item, in output order: the source column, or 0 for an
  // item without source (and a stored column 0), which writes an empty value.
  std::vector<std::size_t> columns;
  // The highest column of `columns` and of the recipes (0 when none): a
  // record is split only as far as this.
  std::size_t highest = 0;
  // Per destination item, what it joins and cleans beyond its column; empty
  // when every item is plain, so that a plain conversion takes its fast path.
  ItemRecipes recipes;
  // Per destination item, its name (CP932, without the blanks that pad it),
  // which the destination kinds beyond the design's write from; empty when
  // the items have none (a list of columns).
  std::vector<std::string> names;
  // How each record is written when the destination is not the design's
  // layout; none: the design's layout (core/write/ makes the others).
  std::shared_ptr<const RecordLayout> layout;
};

// The plan of the destination items of `items`: every entry but the last
// (the end marker). "--" in bytes 14-15 is an item without source; any other
// marker is read as ItemSourceColumn reads it.
// `recipes` are the items' recipes, in item order.
ColumnPlan PlanFromItems(const TextList& items, const ItemRecipes& recipes = {});

// The plan of a list of columns, std::nullopt standing for an item without
// source.
ColumnPlan PlanFromColumns(const std::vector<std::optional<std::size_t>>& columns,
                           const ItemRecipes& recipes = {});

// The value item `j` of `plan` takes from `fields` (a FieldList or
// FieldViews of one record): its column's field, then the fields of its
// recipe's columns joined by its separator (an empty part adds none), then
// its steps. A column beyond the one just past the last field gives nothing
// and is counted in *missing, the first of them kept in *first_missing.
template <typename Fields>
std::string MadeValue(const Fields& fields, const ColumnPlan& plan, std::size_t j,
                      std::size_t* missing, std::size_t* first_missing);

// The value item `j` writes: a plain item's field as it stands (a column
// beyond the one just past the last field gives nothing and is counted as
// MadeValue counts it), a made item's MadeValue.
template <typename Fields>
std::string ItemValue(const Fields& fields, const ColumnPlan& plan, std::size_t j,
                      std::size_t* missing, std::size_t* first_missing);

// ItemValue into `value`, whose storage a plain item's field reuses.
template <typename Fields>
void AssignItemValue(const Fields& fields, const ColumnPlan& plan, std::size_t j,
                     std::string& value, std::size_t* missing, std::size_t* first_missing);

}  // namespace mirn

#include "core/items/item_texts.h"

namespace mirn {

template <typename Fields>
std::string MadeValue(const Fields& fields, const ColumnPlan& plan, std::size_t j,
                      std::size_t* missing, std::size_t* first_missing) {
  const std::size_t n = fields.count();
  const ItemRecipe& recipe = plan.recipes[j];
  std::string joined;
  const auto take = [&](std::size_t c) {
    if (c > n + 1) {
      ++*missing;
      if (*first_missing == 0) *first_missing = c;
      return;
    }
    AppendPart(joined, fields[c], recipe.separator);
  };
  take(plan.columns[j]);
  for (const std::size_t c : recipe.more_columns) take(c);
  return recipe.steps == 0 ? joined : ApplySteps(joined, recipe.steps);
}

template <typename Fields>
void AssignItemValue(const Fields& fields, const ColumnPlan& plan, std::size_t j,
                     std::string& value, std::size_t* missing, std::size_t* first_missing) {
  if (!plan.recipes.empty() && !plan.recipes[j].Plain()) {
    value = MadeValue(fields, plan, j, missing, first_missing);
    return;
  }
  const std::size_t c = plan.columns[j];
  if (c > fields.count() + 1) {
    ++*missing;
    if (*first_missing == 0) *first_missing = c;
    value.clear();
    return;
  }
  value.assign(fields[c]);
}

template <typename Fields>
std::string ItemValue(const Fields& fields, const ColumnPlan& plan, std::size_t j,
                      std::size_t* missing, std::size_t* first_missing) {
  std::string value;
  AssignItemValue(fields, plan, j, value, missing, first_missing);
  return value;
}

}  // namespace mirn
