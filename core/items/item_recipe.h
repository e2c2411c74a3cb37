// What a destination item takes beyond its one source column: more columns
// joined after it, the separator of the join, and clean-up steps. The first
// column stays where it always was, in the item's text; a recipe only adds.
// The recipes of a format are kept in the settings file's section
// "[Mirn.Items]", key NN beside the format's own key NN of "[Mirn]":
//
//   NN=<format name>;<item 1>;<item 2>;...
//   item: ["+" C]... [":" step]... ["=" separator]    (empty: a plain item)
//
// e.g. «00=得意先;+1=　;:postal;» for 3 items (the separator a full-width space). The name guards against a
// store renumbered by a program that does not know the section: recipes
// kept under another format's name, or for another number of items, are not
// taken. In the name and the separator, "%", ";", "=", spaces and control
// bytes are written %XX (none of them is ever the second byte of a CP932
// character).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/items/item_steps.h"

namespace mirn {

inline constexpr const char* kItemsSection = "Mirn.Items";

struct ItemRecipe {
  std::vector<std::size_t> more_columns;  // joined after the item's own column, in order
  std::string separator{kFullWidthSpace};
  StepSet steps = 0;

  bool Plain() const { return more_columns.empty() && steps == 0; }
  bool operator==(const ItemRecipe&) const = default;
};

// One recipe per destination item, in item order; an item past the end is
// plain. An empty list is a plain assignment.
using ItemRecipes = std::vector<ItemRecipe>;

// Whether `separator` may join values: it holds no CR, LF or NUL, which
// would break one record into several lines of the destination. The batch
// command's --join-sep, the item's making dialog and the stored recipes are
// held to it.
bool IsJoinSeparator(std::string_view separator);

// Whether any item of `recipes` is more than plain.
bool HasRecipes(const ItemRecipes& recipes);

// `recipes` cut or padded with plain recipes to `count`.
ItemRecipes FitRecipes(const ItemRecipes& recipes, std::size_t count);

// A text in a value of the settings file's own sections: every byte below
// 0x21, 0x7F, "%", ";" and "=" as "%XX"; Unescaped gives it back, or nothing
// for a "%" not followed by two hexadecimal digits.
void AppendEscaped(std::string_view text, std::string& out);
std::optional<std::string> Unescaped(std::string_view text);

// The value of key NN of "[Mirn.Items]" for the format `name` of `count`
// items, or "" when every item is plain (then no key is written).
std::string RecipesValue(std::string_view name, const ItemRecipes& recipes, std::size_t count);

// The recipes a value holds for the format `name` of `count` items; nothing
// when the value is not in its layout (a separator IsJoinSeparator refuses
// too) or was kept for another format.
std::optional<ItemRecipes> ParseRecipesValue(std::string_view value, std::string_view name,
                                             std::size_t count);

// Whether a stored value was kept for another format than `name`: its name
// part is another name. A value whose name part is empty or cannot be read is taken for
// the format's own, so that damage is told rather than passed over.
bool RecipesOfAnotherFormat(std::string_view value, std::string_view name);

// The item as the batch command writes it after the column: "+2+1:kana:trim"
// (without the separator, which --join-sep gives).
std::string RecipeText(const ItemRecipe& recipe);

// The steps' names joined by ", " in their order ("trim, postal").
std::string StepNames(StepSet steps);

}  // namespace mirn
