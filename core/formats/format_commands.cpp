#include "core/formats/format_kind.h"
#include "core/formats/format_commands.h"

#include "core/formats/load_format.h"

namespace mirn {

std::string ReplaceFormatQuestion(std::string_view name_utf8) {
  return "「" + std::string(name_utf8) + "」はすでに登録されています。置き換えますか？";
}

void DeleteSelectedFormat(ProgramSettings& data, TextList& names) {
  const std::optional<std::size_t> entry = FirstSelected(names);
  if (!entry) return;
  if (const std::optional<std::size_t> format = FormatOfEntry(data, *entry)) {
    if (*format >= data.Formats.PatternDeleted.size()) data.Formats.PatternDeleted.resize(*format + 1, false);
    data.Formats.PatternDeleted[*format] = true;
  }
  data.Formats.PatternDirty = true;
  names.Remove(*entry);
}

bool ConfirmFormats(SharedData& data, TextList& names, const FormatChoice& choice,
                     TextList& items, const TextList& fields, Desktop& desktop,
                     const std::function<void()>& enable_read, FileStore& files) {
  if (choice.mode == FormatMode::kRegister && !choice.typed_name) {
    desktop.ShowMessage(kPatternNameNotCp932Message, MessageIcon::kExclamation,
                        MessageButtons::kOk);
    return false;
  }
  if (data.Formats.PatternDirty) {
    SavePatterns(data, names, choice.mode, FirstSelected(names), items, fields, desktop, files);
  }
  if (choice.mode == FormatMode::kRegister) {
    if (choice.typed_name->empty()) return true;
    std::optional<std::size_t> selected = FirstSelected(names);
    if (!selected) {
      names.Append(*choice.typed_name);
      selected = names.Count() - 1;
      names.SetSelected(*selected, true);
      ++data.Formats.PatternCount;
    }
    // "読込" has something to load only when the format was stored.
    if (SavePatterns(data, names, FormatMode::kRegister, selected, items, fields, desktop, files)) {
      enable_read();
    }
    return true;
  }
  const std::optional<std::size_t> selected = FirstSelected(names);
  if (!selected) return true;
  const std::optional<std::size_t> format = FormatOfEntry(data, *selected);
  if (format && *format < data.Formats.PatternItems.size()) {
    if (!data.Formats.HasStoredItems(*format)) {
      // Its key is missing from the file: loading it would give one item
      // without a name in the place of the assignment.
      desktop.ShowMessage("書式「" + names.Text(*selected) +
                              "」の項目が設定ファイルにないため、読み込めません。\n" +
                              data.IniFileName,
                          MessageIcon::kExclamation, MessageButtons::kOk);
      return true;
    }
    LoadFormat(data.Formats.PatternItems[*format], fields, items);
    const std::optional<ItemRecipes> recipes =
        StoredFormatRecipes(data.Formats, *format, names.Text(*selected), items.Count() - 1);
    data.Recipes = recipes.value_or(ItemRecipes());
    if (!recipes) {
      // The columns are loaded; what joined and cleaned them is not, and
      // the user is told before any conversion goes without it.
      desktop.ShowMessage(UnreadableRecipesMessage(names.Text(*selected)) + data.IniFileName,
                          MessageIcon::kExclamation, MessageButtons::kOk);
    }
    // A format that keeps a destination kind writes it; one of the design's
    // layout leaves the kind chosen with the destination.
    if (const std::optional<DestKind> kind =
            StoredFormatKind(data.Formats, *format, names.Text(*selected))) {
      data.DstKind = *kind;
    }
  }
  return true;
}

}  // namespace mirn
