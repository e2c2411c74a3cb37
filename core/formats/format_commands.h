// The commands of the named formats dialog on its name list: deleting an
// entry, and confirming in register or load mode. Every entry stands for the
// stored format it stood for when the list was filled (removing one does not
// renumber the others); an entry added by registering stands for the new
// format.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/desktop.h"
#include "core/formats/format_store.h"
#include "core/convert/shared_data.h"
#include "core/items/text_list.h"

namespace mirn {

inline constexpr const char* kPatternNameNotCp932Message =
    "Shift-JISで表せない文字を含む書式名は登録できません。";

// The question before a typed name that is a stored format's replaces that
// format (UTF-8): "「A社」はすでに登録されています。置き換えますか？".
std::string ReplaceFormatQuestion(std::string_view name_utf8);

// The message when a loaded format's joins and steps ("[Mirn.Items]") cannot
// be read: only its columns were loaded. The settings file's name follows.
inline std::string UnreadableRecipesMessage(const std::string& name) {
  return "書式「" + name +
         "」の項目の作り方（列の連結と整形）が設定ファイルで読めないため、列だけを読み込みました。\n";
}

// Marks the format of the selected entry deleted and removes the entry.
void DeleteSelectedFormat(ProgramSettings& data, TextList& names);

// What the dialog holds when "OK" is pressed.
struct FormatChoice {
  FormatMode mode = FormatMode::kLoad;
  // The edit field's text in CP932, or nothing when it holds a character
  // CP932 cannot represent.
  std::optional<std::string> typed_name;
};

// "OK": rewrites the store first when formats were deleted; then registers
// (a new name when no entry is selected, else the selected entry's format
// takes the current assignment) or loads the selected entry's format into
// `items`. `enable_read` is called when a format was registered and stored. Returns
// false when the dialog must stay open (a name CP932 cannot hold).
bool ConfirmFormats(SharedData& data, TextList& names, const FormatChoice& choice,
                     TextList& items, const TextList& fields, Desktop& desktop,
                     const std::function<void()>& enable_read,
                     FileStore& files = SystemFileStore());

}  // namespace mirn
