/*
 * Builds and reads the escaped text that records a format's destination kind. The name in front
 * ties the value to its format, so StoredFormatKind yields nothing for a value kept under another
 * name.
 */
#include "core/formats/format_kind.h"

#include "core/items/item_recipe.h"

namespace mirn {

std::string KindValue(std::string_view name, DestKind kind) {
  if (kind == DestKind::kMrs) return {};
  std::string value;
  AppendEscaped(name, value);
  value += ';';
  value += DestKindWord(kind);
  return value;
}

std::optional<DestKind> ParseKindValue(std::string_view value, std::string_view name) {
  // AppendEscaped writes a ';' in a name as %3B, so the last ';' is the one KindValue put before
  // the word.
  const std::size_t semicolon = value.rfind(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  if (Unescaped(value.substr(0, semicolon)) != std::optional<std::string>(std::string(name))) {
    return std::nullopt;
  }
  return DestKindOfWord(value.substr(semicolon + 1));
}

std::optional<DestKind> StoredFormatKind(const NamedFormats& store, std::size_t format,
                                         std::string_view name) {
  const std::string value = store.StoredKind(format);
  if (value.empty()) return std::nullopt;
  return ParseKindValue(value, name);
}

}  // namespace mirn
