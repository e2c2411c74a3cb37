// The destination items of the batch command, made in one place from what
// its command line asks: a named format, a list of columns, or record 1 and
// its headings, as the field assignment window would first hold them, then
// renamed by the names given. The command words what the plan notes; the
// plan decides nothing of how it is said.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/convert/column_plan.h"
#include "core/convert/dest_kind.h"
#include "core/convert/shared_data.h"
#include "core/items/column_list.h"
#include "core/items/item_recipe.h"
#include "core/items/text_list.h"

namespace mirn {

// A stored format the items are loaded from.
struct StoredFormatAsked {
  std::size_t number = 0;  // its number in the store (FormatOfEntry)
  std::string name;        // CP932, as the store's list names it
};

// What the command line asks of the items: a format, or a list of columns,
// or neither (every field of record 1, named from the headings when the
// source has them).
struct BatchItemsAsked {
  std::optional<StoredFormatAsked> format;
  std::optional<ColumnList> columns;
  // The items' names from the first (CP932); "" keeps an item's name.
  std::vector<std::string> names;
  // The destination kind given on the command line; none: the design's
  // layout, or the kind a format keeps.
  std::optional<DestKind> to;
};

// What stops a plan; the command tells it and writes nothing.
enum class BatchPlanTrouble {
  kNone,
  kFormatRecipesUnreadable,  // the format's joins and steps cannot be read
  kTooManyNames,             // more names than items
};

struct BatchPlan {
  BatchPlanTrouble trouble = BatchPlanTrouble::kNone;
  // The destination items, then the end marker, and their recipes in item
  // order (empty when every item is plain).
  VectorTextList items;
  ItemRecipes recipes;
  std::size_t item_count = 0;  // the items but the end marker
  // The destination kind: --to, else the format's, else the design's layout.
  DestKind kind = DestKind::kMrs;
  // Notes for the user. The kind is the format's own, not given on the
  // command line (so that it is seen).
  bool kind_of_format = false;
  // Record 1's field count when the items are made from it and it is wider
  // than the lists can show (kMaxListedFields): the items stop there. 0
  // otherwise.
  std::size_t wide_record = 0;
};

// The plan of `asked` for data's records and data.Formats. Splits record 1
// (and no other), and leaves data as it was.
BatchPlan PlanBatchItems(SharedData& data, const BatchItemsAsked& asked);

// The column plan of a list of columns, for writing without the records
// read first: item j takes name `names[j]` when one is given, else the name
// the window first gives item j + 1 (without its padding).
ColumnPlan NamedColumnPlan(const ColumnList& columns, const std::vector<std::string>& names);

// More names than `item_count` items.
bool TooManyNames(const std::vector<std::string>& names, std::size_t item_count);

}  // namespace mirn
