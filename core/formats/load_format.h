// Loading a named format into the destination items list: the named formats
// dialog does this when the user confirms a name in load mode, and the batch
// command does the same for --format.
#pragma once

#include <optional>
#include <string_view>

#include "core/items/item_recipe.h"
#include "core/settings/named_formats.h"
#include "core/items/text_list.h"

namespace mirn {

// Replaces every entry of `items` by the items of `definition` (an
// assignment string: 12 bytes per item, a 10-byte name and a two-digit
// column), then the end marker. Item k (from 1) keeps its column when
// k <= the entry count E of `fields` and the column <= E - 1 (a field of the
// record shown); it is shown with that column's value then. Any other item
// is unassigned ("--", "///新規項目///"). A last piece shorter than 12 bytes
// is still an item when it starts before the definition's last byte; a name
// cut short is padded to 10 bytes, and a column that is not a number reads 0.
void LoadFormat(std::string_view definition, const TextList& fields, TextList& items);

// The recipes stored with format `format` of `store`, named `name`, for
// its `item_count` items; plain (empty) when it has none, or when what is
// stored under its number was kept for another format; nothing when its
// value cannot be read (damaged, or made for another number of items), which
// its callers tell the user, naming the format.
std::optional<ItemRecipes> StoredFormatRecipes(const NamedFormats& store, std::size_t format,
                                               std::string_view name, std::size_t item_count);

}  // namespace mirn
