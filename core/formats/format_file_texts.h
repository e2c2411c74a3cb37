// What the settings file's state means for the named formats, worded here
// once, in Japanese for the windows' messages.
#pragma once

#include <optional>
#include <string>

#include "core/settings/named_formats.h"

namespace mirn {

// Why a store in `state` cannot be rewritten, naming `ini_file` on a line
// of its own; nothing when it can.
std::optional<std::string> RewriteRefusalText(FormatFileState state, const std::string& ini_file);

// What keeps the store `formats` (read from `ini_file`) from being read at
// all (no regular file, unreadable, too large for the memory), naming the
// file on a line of its own; nothing when it was read.
std::optional<std::string> UnreadableFormatsText(const NamedFormats& formats,
                                                 const std::string& ini_file);

// The batch command's line about the store as read (cli/messages.h words
// it): a warning, or why nothing can be done with it.
struct FormatFileNote {
  std::string line;     // empty: nothing to say
  bool usable = true;   // false: the formats could not be read; nothing is written
};

}  // namespace mirn
