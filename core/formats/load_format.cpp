/*
 * Rebuilds the destination items list from a stored assignment string, and fetches the recipes
 * kept beside it. LoadFormat takes only names and columns, so a caller that wants joins and steps
 * asks StoredFormatRecipes as well.
 */
#include "core/formats/load_format.h"

#include <string>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/text/number_forms.h"
#include "core/items/item_texts.h"

namespace mirn {

void LoadFormat(std::string_view definition, const TextList& fields, TextList& items) {
  const std::size_t entries = fields.Count();
  items.Clear();
  std::size_t k = 1;
  for (std::size_t pos = 0; pos + 1 < definition.size(); pos += kItemNameWidth + 2, ++k) {
    const std::string_view name = definition.substr(pos, kItemNameWidth);
    // substr throws for a start past the end, so a piece cut off within its name gets empty digits
    // instead.
    const std::string_view digits =
        pos + kItemNameWidth < definition.size() ? definition.substr(pos + kItemNameWidth, 2)
                                                 : std::string_view();
    const std::size_t column = static_cast<std::size_t>(ParseLeadingNumber(digits));
    // With 5 entries in `fields`, column 4 is kept and column 5 comes out unassigned.
    if (k <= entries && column + 1 <= entries) {
      // Column 0 names no field: it writes an empty value, and shows none.
      const std::string source = column >= 1 ? fields.Text(column - 1) : std::string();
      items.Append(DestItemText(name, column, SourceItemValue(source)));
    } else {
      items.Append(UnassignedItemText(name));
    }
  }
  items.Append(std::string(kEndMarker));
}

std::optional<ItemRecipes> StoredFormatRecipes(const NamedFormats& store, std::size_t format,
                                               std::string_view name, std::size_t item_count) {
  const std::string value = store.StoredRecipes(format);
  if (value.empty()) return ItemRecipes();
  if (std::optional<ItemRecipes> recipes = ParseRecipesValue(value, name, item_count)) {
    return recipes;
  }
  // Parsing also fails for a foreign name, so this test separates a leftover value, read as plain,
  // from a damaged one.
  if (RecipesOfAnotherFormat(value, name)) return ItemRecipes();
  return std::nullopt;
}

}  // namespace mirn
