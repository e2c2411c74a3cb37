// The commands of the field assignment window on its two lists: add, remove,
// show and assign destination items, confirm, and the record counter. They
// act on the selections of the moment and keep no state between presses.
// The destination items list always keeps exactly one end marker, last.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/platform/desktop.h"
#include "core/platform/file_store.h"
#include "core/convert/shared_data.h"
#include "core/convert/source_check.h"
#include "core/items/text_list.h"
#include "core/settings/own_files.h"
#include "core/steps/write_dest_file.h"

namespace mirn {

// The most destination items the add command allows.
inline constexpr std::size_t kMaxDestItems = 21;

inline constexpr const char* kTooManyItemsMessage = "変換先項目数は２１項目までです。";
inline constexpr const char* kOverwriteQuestion = "上書きしますか";
// The same question when the destination is the source file itself.
inline constexpr const char* kOverwriteSourceQuestion =
    "変換先ファイルは変換元ファイルと同じファイルです。\n上書きしますか";

// The refusal of a destination that is one of the program's own files
// (core/settings/own_files.h): "変換先ファイルは設定ファイルと同じファイルです。"
// and why, then the name.
std::string OwnFileRefusal(OwnFile own, const std::string& dest);

// "No." + n "@@@@" + "/" + count "@@@@", e.g. "No.   7/ 125".
std::string RecordCounterText(std::size_t n, std::size_t count);

// "追 加": inserts a new unassigned item before the first selected entry
// (the end marker too, which adds at the end), or at the top when the list
// holds only the end marker. Refused with a message past 21 items.
void AddNewItem(TextList& items, Desktop& desktop);

// "削 除": removes the first selected item. A selected end marker is never
// removed; the other selections stay.
void DeleteItem(TextList& items);

// "参 照": selects, for each selected item from the top, the source entry of
// its column ("--" selects the last entry); the last one wins. An item whose
// column has no entry in the record shown, and the end marker, select nothing.
void FindItem(const TextList& items, TextList& fields);

// "選 択": assigns the selected source entry to the first selected item,
// keeping its name; returns that item's index. Nothing happens (nothing is
// returned) when either selection is missing or the first selected entry is
// the end marker.
std::optional<std::size_t> SelectItem(TextList& items, const TextList& fields);

// "確　定": refuses a destination that is the settings file (data.IniFileName),
// its backup or lock, or the state file; asks "上書きしますか" before replacing an existing destination
// (also when whether one exists cannot be learnt; naming the source when the
// destination is the source file itself), checks every record
// (CheckBeforeWriting, telling `check_progress` how far it got), then writes
// the whole file, telling `progress` how far it got. Returns the writer's
// report, or nothing when the user declined or stopped the check or the
// write.
std::optional<WriteReport> ConfirmWrite(SharedData& data, const TextList& items, Desktop& desktop,
                                        const WriteProgress& progress = {},
                                        FileStore& files = SystemFileStore(),
                                        const CheckProgress& check_progress = {});

}  // namespace mirn
