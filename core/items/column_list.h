// A list of destination items by their source columns, as mirn-convert's
// --columns takes it: the items in order, comma-separated, each
// "C[+C...][:STEP...]" or "-" for an item without source. "2+1" joins columns
// 2 and 1 (by the join separator), ":postal" and the other steps clean the
// value (core/convert/item_steps.h). A C is a column number from 1 to 99 or,
// where the source has headings, a heading's name.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/items/item_recipe.h"

namespace mirn {

// One destination item of a list: a column, or none for "-".
using ColumnChoice = std::optional<std::size_t>;

struct ColumnList {
  std::vector<ColumnChoice> columns;  // the first column of each item
  ItemRecipes recipes;                // empty when every item is plain
};

// A column number alone: one or two digits from 1 to 99 ("04" is 4); "0",
// "00", "100" and "007" are none. Every place that reads a column number
// the user wrote or the store holds reads it here.
std::optional<std::size_t> ColumnNumberOf(std::string_view text);

// The column `text` (CP932) names where the source has `headings`: a number
// from 1 to 99 is that column, whatever the headings are called; anything
// else is the name of a heading (the first of that name), so "0", "100" and
// "007" may be headings. An empty text and "-" name none.
std::optional<std::size_t> ColumnOfNumberOrHeading(std::string_view text,
                                                   const std::vector<std::string>& headings);

// The column a C of the list names, nothing when it names none.
using ColumnOfText = std::function<std::optional<std::size_t>(const std::string&)>;

// Reads `list`, joining with `separator` (CP932). Nothing when an item is
// not in its layout; *wrong is then the part of it that names no column, or
// no step (*wrong_step is then true).
std::optional<ColumnList> ParseColumnList(const std::string& list, const std::string& separator,
                                          const ColumnOfText& column_of, std::string* wrong,
                                          bool* wrong_step);

// The 1-based column whose heading is `name` (the first, if several are).
std::optional<std::size_t> HeadingColumn(const std::vector<std::string>& headings,
                                         std::string_view name);

}  // namespace mirn
