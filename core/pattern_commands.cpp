/*
 * Carries out deleting, registering and loading a format on the shared data and the lists. A
 * deletion only marks the format and takes its name away; the settings file follows when
 * ConfirmPatterns finds PatternDirty set and calls SavePatterns. After that the mode decides
 * whether the current assignment is stored or a stored one is loaded.
 */
#include "core/pattern_commands.h"

#include "core/load_format.h"

namespace mirn {

void DeleteSelectedPattern(SharedData& data, TextList& names) {
  const std::optional<std::size_t> entry = FirstSelected(names);
  if (!entry) return;
  // The entry is looked up before the format is marked, because marking shifts the mapping: with
  // format 1 of 0, 1, 2 deleted, entry 1 stands for format 2.
  if (const std::optional<std::size_t> format = PatternOfEntry(data, *entry)) {
    if (*format >= data.Patterns.PatternDeleted.size()) data.Patterns.PatternDeleted.resize(*format + 1, false);
    data.Patterns.PatternDeleted[*format] = true;
  }
  data.Patterns.PatternDirty = true;
  names.Remove(*entry);
}

bool ConfirmPatterns(SharedData& data, TextList& names, const PatternChoice& choice,
                     TextList& items, const TextList& fields, Desktop& desktop,
                     const std::function<void()>& enable_read, FileStore& files) {
  if (choice.mode == PatternMode::kRegister && !choice.typed_name) {
    desktop.ShowMessage(kPatternNameNotCp932Message, MessageIcon::kExclamation,
                        MessageButtons::kOk);
    return false;
  }
  if (data.Patterns.PatternDirty) {
    SavePatterns(data, names, choice.mode, FirstSelected(names), items, fields, desktop, files);
  }
  if (choice.mode == PatternMode::kRegister) {
    if (choice.typed_name->empty()) return true;
    std::optional<std::size_t> selected = FirstSelected(names);
    if (!selected) {
      names.Append(*choice.typed_name);
      selected = names.Count() - 1;
      names.SetSelected(*selected, true);
      // The count grows together with the name list, as SavePatterns refuses to write when names
      // and kept formats differ in number.
      ++data.Patterns.PatternCount;
    }
    // "読込" has something to load only when the format was stored.
    if (SavePatterns(data, names, PatternMode::kRegister, selected, items, fields, desktop, files)) {
      enable_read();
    }
    return true;
  }
  const std::optional<std::size_t> selected = FirstSelected(names);
  if (!selected) return true;
  const std::optional<std::size_t> format = PatternOfEntry(data, *selected);
  if (format && *format < data.Patterns.PatternItems.size()) {
    LoadFormat(data.Patterns.PatternItems[*format], fields, items);
    // Counted after LoadFormat has run, leaving out the last entry, which is no item.
    data.Recipes = StoredFormatRecipes(data.Patterns, *format, names.Text(*selected),
                                       items.Count() - 1);
  }
  return true;
}

}  // namespace mirn
