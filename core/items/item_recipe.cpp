/*
 * Converts item recipes to and from the one-line text kept per format in the settings file.
 * RecipesValue escapes the name and separators and sets a ';' before each item; ParseRecipesValue
 * splits on ';' first and unescapes afterwards, so an escaped ';' never divides an item. Reading
 * is strict: one bad item rejects the whole value, and RecipesOfAnotherFormat then lets a caller
 * tell a foreign value from a damaged one.
 */
#include "core/items/item_recipe.h"

#include <algorithm>

#include "core/items/column_list.h"

namespace mirn {
namespace {

bool NeedsEscape(unsigned char byte) {
  return byte < 0x21 || byte == 0x7F || byte == '%' || byte == ';' || byte == '=';
}

}  // namespace

void AppendEscaped(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Through a signed char, a CP932 lead byte such as 0x8E would be negative: it would count as
    // below 0x21 and index kHex out of range.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (NeedsEscape(byte)) {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Two digits must follow, so "%4" at the end is refused, while "%3B" gives ';'.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

namespace {

std::vector<std::string_view> SplitAt(std::string_view text, char delimiter) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // An empty part is kept: "a;;" gives "a", "" and "". At least one part comes back even for an
  // empty text, which makes front() valid on the result.
  while (true) {
    const std::size_t at = text.find(delimiter, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// One item of a stored value: ["+" C]... [":" step]... ["=" separator].
std::optional<ItemRecipe> ParseItem(std::string_view text) {
  ItemRecipe recipe;
  // The separator is cut off first because '+' and ':' are not escaped in it; in "+1=:" the colon
  // belongs to the separator and starts no step.
  const std::size_t equals = text.find('=');
  if (equals != std::string_view::npos) {
    const std::optional<std::string> separator = Unescaped(text.substr(equals + 1));
    if (!separator || !IsJoinSeparator(*separator)) return std::nullopt;
    recipe.separator = *separator;
    text = text.substr(0, equals);
  }
  const std::size_t colon = std::min(text.find(':'), text.size());
  std::string_view columns = text.substr(0, colon);
  while (!columns.empty()) {
    if (columns[0] != '+') return std::nullopt;
    // For "+2+1" the search from 1 finds the next '+' at 2, so "2" is read and "+1" remains for
    // the next round.
    const std::size_t next = std::min(columns.find('+', 1), columns.size());
    const std::optional<std::size_t> column = ColumnNumberOf(columns.substr(1, next - 1));
    if (!column) return std::nullopt;
    recipe.more_columns.push_back(*column);
    columns = columns.substr(next);
  }
  if (colon < text.size()) {
    for (const std::string_view name : SplitAt(text.substr(colon + 1), ':')) {
      const std::optional<ItemStep> step = StepOfName(name);
      if (!step) return std::nullopt;
      // Steps form a set, so a repeated name changes nothing and their order in the text is lost.
      recipe.steps |= *step;
    }
  }
  return recipe;
}

}  // namespace

bool IsJoinSeparator(std::string_view separator) {
  // The length 3 is given so that the NUL is part of the set; a plain literal would end before it.
  return separator.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool HasRecipes(const ItemRecipes& recipes) {
  return std::any_of(recipes.begin(), recipes.end(),
                     [](const ItemRecipe& recipe) { return !recipe.Plain(); });
}

ItemRecipes FitRecipes(const ItemRecipes& recipes, std::size_t count) {
  ItemRecipes fitted(recipes.begin(), recipes.begin() + std::min(recipes.size(), count));
  fitted.resize(count);
  return fitted;
}

std::string RecipeText(const ItemRecipe& recipe) {
  std::string text;
  for (const std::size_t column : recipe.more_columns) text += "+" + std::to_string(column);
  for (const StepName& step : kStepNames) {
    if (recipe.steps & step.step) text += std::string(":") + step.name;
  }
  return text;
}

std::string StepNames(StepSet steps) {
  std::string text;
  for (const StepName& step : kStepNames) {
    if (!(steps & step.step)) continue;
    if (!text.empty()) text += ", ";
    text += step.name;
  }
  return text;
}

std::string RecipesValue(std::string_view name, const ItemRecipes& recipes, std::size_t count) {
  // Fitting comes first, so recipes past `count` neither cause a value to be written nor add parts
  // to it.
  const ItemRecipes fitted = FitRecipes(recipes, count);
  if (!HasRecipes(fitted)) return {};
  std::string value;
  AppendEscaped(name, value);
  for (const ItemRecipe& recipe : fitted) {
    // A plain item still gets its ';'. Three items make four parts with the name, which is the
    // count ParseRecipesValue requires.
    value += ';';
    if (recipe.Plain()) continue;
    value += RecipeText(recipe);
    if (!recipe.more_columns.empty()) {
      value += '=';
      AppendEscaped(recipe.separator, value);
    }
  }
  return value;
}

std::optional<ItemRecipes> ParseRecipesValue(std::string_view value, std::string_view name,
                                             std::size_t count) {
  const std::vector<std::string_view> parts = SplitAt(value, ';');
  if (parts.size() != count + 1) return std::nullopt;
  if (Unescaped(parts[0]) != std::optional<std::string>(std::string(name))) return std::nullopt;
  ItemRecipes recipes;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::optional<ItemRecipe> recipe = ParseItem(parts[i]);
    if (!recipe) return std::nullopt;
    recipes.push_back(*recipe);
  }
  return recipes;
}

bool RecipesOfAnotherFormat(std::string_view value, std::string_view name) {
  const std::optional<std::string> stored_name = Unescaped(SplitAt(value, ';').front());
  return stored_name && !stored_name->empty() && *stored_name != name;
}

}  // namespace mirn
