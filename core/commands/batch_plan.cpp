/*
 * Builds the batch command's item list from one of three sources, a stored format first, then a
 * column list, then record 1, and lays the given names over it. Recipes and destination kind are
 * settled along the way, and a trouble ends the plan early, so a caller must look at it before
 * using the items.
 */
#include "core/commands/batch_plan.h"

#include <algorithm>

#include "core/assignment/heading_names.h"
#include "core/assignment/item_lists.h"
#include "core/formats/format_kind.h"
#include "core/formats/load_format.h"
#include "core/items/item_texts.h"

namespace mirn {
namespace {

// The items renamed by `names` (an empty name keeps its item's).
void RenameItems(const std::vector<std::string>& names, TextList& items) {
  // The bound i + 1 keeps the end marker, the last entry, from being renamed.
  for (std::size_t i = 0; i < names.size() && i + 1 < items.Count(); ++i) {
    if (names[i].empty()) continue;
    const std::string text = items.Text(i);
    // Only the name part is replaced and the rest of the text, with its column marker, stays. The
    // min keeps substr from throwing on a text shorter than the name width.
    items.Replace(i, PadItemName(names[i]) + text.substr(std::min(text.size(), kItemNameWidth)));
  }
}

}  // namespace

bool TooManyNames(const std::vector<std::string>& names, std::size_t item_count) {
  return names.size() > item_count;
}

BatchPlan PlanBatchItems(SharedData& data, const BatchItemsAsked& asked) {
  BatchPlan plan;
  plan.kind = asked.to.value_or(DestKind::kMrs);
  // The command shows no list: the entries carry no values.
  VectorTextList fields(VectorTextList::Selection::kSingle);
  const std::size_t first_record_fields = ListFirstRecordFields(data, fields);
  if (asked.format) {
    const std::size_t stored = asked.format->number;
    LoadFormat(data.Formats.PatternItems[stored], fields, plan.items);
    // The recipes are looked up for the loaded items without the end marker, so LoadFormat has to
    // run first.
    const std::optional<ItemRecipes> recipes =
        StoredFormatRecipes(data.Formats, stored, asked.format->name, plan.items.Count() - 1);
    if (!recipes) {
      // Without them its items would be written unjoined and uncleaned.
      plan.trouble = BatchPlanTrouble::kFormatRecipesUnreadable;
      // This return comes before the count is taken, so item_count is still 0.
      return plan;
    }
    plan.recipes = *recipes;
    if (const std::optional<DestKind> kind =
            StoredFormatKind(data.Formats, stored, asked.format->name);
        kind && !asked.to) {
      // Reached only without a kind on the command line, which otherwise wins over the format's.
      plan.kind = *kind;
      plan.kind_of_format = true;
    }
  } else if (asked.columns) {
    FillItemListFromColumns(asked.columns->columns, fields, plan.items);
    plan.recipes = asked.columns->recipes;
  } else {
    // No marker holds a column past 99: the items stop there.
    if (first_record_fields > kMaxListedFields) plan.wide_record = first_record_fields;
    FillItemList(fields, plan.items);
    NameItemsFromHeadings(data, plan.items);
  }
  plan.item_count = plan.items.Count() - 1;
  // Checked before renaming, so a refused plan keeps its items' own names.
  if (TooManyNames(asked.names, plan.item_count)) {
    plan.trouble = BatchPlanTrouble::kTooManyNames;
    return plan;
  }
  RenameItems(asked.names, plan.items);
  return plan;
}

ColumnPlan NamedColumnPlan(const ColumnList& columns, const std::vector<std::string>& names) {
  ColumnPlan plan = PlanFromColumns(columns.columns, columns.recipes);
  // Names beyond the last column are ignored here; TooManyNames is the separate test for them.
  for (std::size_t j = 0; j < plan.columns.size(); ++j) {
    plan.names.emplace_back(j < names.size() && !names[j].empty()
                                ? names[j]
                                : std::string(TrimmedItemName(InitialItemName(j + 1))));
  }
  return plan;
}

}  // namespace mirn
