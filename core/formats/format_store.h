// The named formats store's commands under the names of the design:
// LoadPatterns reads the store into memory and into the name list of the
// named formats dialog, SavePatterns rewrites it from that list. The store
// itself, its file layout and its rules are in core/named_formats.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/desktop.h"
#include "core/platform/file_store.h"
#include "core/convert/shared_data.h"
#include "core/items/text_list.h"

namespace mirn {

// The mode of the named formats dialog: registering stores the current
// assignment under the selected name; loading only carries out deletions.
enum class FormatMode { kRegister, kLoad };

// The assignment string of the destination items of `items` (every entry but
// the end marker): per item its name (bytes 1-10) and ItemSourceColumn as two
// digits; an item without source takes the column just past the fields of
// `fields`.
std::string BuildAssignmentString(const TextList& items, const TextList& fields);

// The stored format that entry `entry` of the dialog's name list stands for:
// removing an entry renumbers no format, so it is the entry-th format not
// deleted (a name registered just now stands for format PatternCount - 1).
// Nothing when the entry stands for none.
std::optional<std::size_t> FormatOfEntry(const ProgramSettings& data, std::size_t entry);

// Reads the store at data.IniFileName, once, into data.Formats and the
// dialog's name list `names` (cleared first): PatternTitles, PatternItems,
// PatternCount, all deletion marks and PatternDirty cleared, FormatFile.
// A missing file reads as an empty store; nothing is written and nothing is
// shown. Formats past kMaxFormats, or past damage, are not held, and
// FormatFile says so.
void ReadFormats(ProgramSettings& data, TextList& names, FileStore& files = SystemFileStore());

// What keeps the store from being read at all (a settings file that is no
// regular file, cannot be read, or is too large for the memory), as the
// message that says so and names the file; nothing when it was read.
std::optional<std::string> UnreadableStoreMessage(const ProgramSettings& data);

// ReadFormats, after creating the file with "titles=00" when it is missing.
void LoadPatterns(ProgramSettings& data, TextList& names, FileStore& files = SystemFileStore());

// Rewrites the whole store from the dialog's name list `names`, the stored
// formats not deleted (entry k of `names` stands for the k-th of them) and,
// in register mode, the current assignment (`items`, `fields`, and the
// items' recipes data.Recipes) for the entry `selected`. The keys "titles",
// "00", "01", ... are written in this order in the place of the old ones, every other line kept (NamedFormats::
// Rewrite); a kept format keeps its stored bytes. A store that could not be
// read back as it was meant (too many formats, a name or titles value too
// long, a new assignment string past 255 bytes) or that was not read whole
// and understood is refused before anything is written, with a message
// naming the file. A refusal or a failed write is shown to the user, and the
// settings file stays as it was. A kept format keeps its recipes (section
// "[Mirn.Items]") and its destination kind ("[Mirn.Kinds]") under its new
// number; the format registered keeps data.DstKind unless that is the
// design's layout. Returns true when the store was
// rewritten.
// PatternItems and PatternTitles are not updated: the next LoadPatterns
// reads the file again.
bool SavePatterns(SharedData& data, const TextList& names, FormatMode mode,
                  std::optional<std::size_t> selected, const TextList& items,
                  const TextList& fields, Desktop& desktop,
                  FileStore& files = SystemFileStore());

}  // namespace mirn
