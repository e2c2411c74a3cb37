// The --columns list of mirn-convert: the destination items in order,
// comma-separated, each "C[+C...][:STEP...]" or "-" for an item without
// source. "2+1" joins columns 2 and 1 (by the --join-sep text), ":postal"
// and the other steps clean the value (core/item_steps.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/source_options.h"
#include "core/convert/item_recipe.h"

namespace mirn {

struct ColumnList {
  std::vector<ColumnChoice> columns;  // the first column of each item
  ItemRecipes recipes;                // empty when every item is plain
};

// The column a C of the list names (a number, or a heading), nothing when
// it names none.
using ColumnOfText = std::function<std::optional<std::size_t>(const std::string&)>;

// Column numbers 1 to 99 alone.
std::optional<std::size_t> ColumnNumberOf(const std::string& text);

// Reads `list`, joining with `separator` (CP932). Nothing when an item is
// not in its layout; *wrong is then the part of it that names no column, or
// no step (*wrong_step is then true).
std::optional<ColumnList> ParseColumnList(const std::string& list, const std::string& separator,
                                          const ColumnOfText& column_of, std::string* wrong,
                                          bool* wrong_step);

}  // namespace mirn
