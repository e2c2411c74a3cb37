// A plan of destination columns written as the source columns they take,
// for the tests of the writers and the conversion.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/convert/column_plan.h"

namespace mirn::testing {

// {3, 1, 2}: the destination's columns from source columns 3, 1 and 2.
inline ColumnPlan Plan(const std::vector<std::size_t>& columns) {
  const std::vector<std::optional<std::size_t>> list(columns.begin(), columns.end());
  return PlanFromColumns(list);
}

}  // namespace mirn::testing
