// The destination kind a named format keeps beside its items, in a section
// of its own ("[Mirn.Kinds]", key NN as the format's key in "[Mirn]"), so
// that the design's keys stay as they are. A format of the design's layout
// has no key there. The value names its format, as a recipe's does: a
// program that knows nothing of the section renumbers the formats without
// it, and a value left behind so is not taken for another format's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/convert/dest_kind.h"
#include "core/settings/named_formats.h"

namespace mirn {

// The value for the format `name` writing `kind`: its name escaped, ";",
// the kind's word ("山田商事;vcard"); "" for the design's layout.
std::string KindValue(std::string_view name, DestKind kind);

// The kind of a value for the format `name`; nothing when it is not in its
// layout, names another kind than ours, or was kept for another format.
std::optional<DestKind> ParseKindValue(std::string_view value, std::string_view name);

// The kind format `format` of `store`, named `name`, keeps; nothing when it
// keeps none.
std::optional<DestKind> StoredFormatKind(const NamedFormats& store, std::size_t format,
                                         std::string_view name);

}  // namespace mirn
