// The column plan: the source column of every destination item, read once
// from the items' texts (or taken from a list of column numbers) before any
// record is converted, so that converting a record reads no item text.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/text_list.h"

namespace mirn {

struct ColumnPlan {
  // Per destination item, in output order: the source column, or 0 for an
  // item without source (and a stored column 0), which writes an empty value.
  std::vector<std::size_t> columns;
  // The highest column of `columns` (0 when none): a record is split only as
  // far as this.
  std::size_t highest = 0;
};

// The plan of the destination items of `items`: every entry but the last
// (the end marker). "--" in bytes 14-15 is an item without source; any other
// marker is read as ItemSourceColumn reads it.
ColumnPlan PlanFromItems(const TextList& items);

// The plan of a list of columns, std::nullopt standing for an item without
// source.
ColumnPlan PlanFromColumns(const std::vector<std::optional<std::size_t>>& columns);

}  // namespace mirn
