/*
 * Turns the dialog's name list and the deletion marks into a rewritten settings file. LoadPatterns
 * or ReadFormats fills data.Formats and the name list, which SavePatterns then matches by
 * position: entry k stands for the k-th format not marked deleted. SavePatterns checks the store's
 * state and the limits, then hands Formats.Rewrite a callback that builds the new values. When the
 * callback is told that the store changed since it was read, ApplyToStore repeats the edit on the
 * formats found there, matching them by name instead of by position.
 */
#include "core/formats/format_store.h"

#include <cerrno>

#include "core/formats/format_file_texts.h"
#include "core/platform/file_error.h"
#include "core/formats/format_kind.h"
#include "core/items/item_recipe.h"
#include "core/items/item_texts.h"
#include "core/text/number_forms.h"
#include "core/settings/profile_string.h"
#include "core/platform/replace_file.h"

namespace mirn {
namespace {

std::string Key(std::size_t index) { return FormatTwoDigits(static_cast<std::int64_t>(index)); }

std::vector<std::string> Entries(const TextList& list) {
  std::vector<std::string> texts;
  texts.reserve(list.Count());
  for (std::size_t i = 0; i < list.Count(); ++i) texts.push_back(list.Text(i));
  return texts;
}

// The marks may be fewer than the formats; a format without a mark counts as kept.
bool IsDeleted(const ProgramSettings& data, std::size_t i) {
  const std::vector<bool>& deleted = data.Formats.PatternDeleted;
  return i < deleted.size() && deleted[i];
}

// The stored formats not deleted, in order: entry k of the name list stands
// for the k-th of them.
std::vector<std::size_t> KeptFormats(const ProgramSettings& data) {
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < data.Formats.PatternCount; ++i) {
    if (!IsDeleted(data, i)) kept.push_back(i);
  }
  return kept;
}

// Why the formats `names` (with the new assignment string `current`, if
// any) cannot be stored, or nothing when they can.
std::optional<std::string> LimitRefusal(const std::vector<std::string>& names,
                                        const std::string& titles,
                                        const std::optional<std::string>& current) {
  if (names.size() > kMaxFormats) return std::string("登録できる書式は１１個までです。");
  for (const std::string& name : names) {
    if (name.size() > kMaxFormatNameBytes) {
      return std::string("書式名は半角９７文字（全角４８文字）までです。");
    }
  }
  if (titles.size() > kProfileValueMax) {
    return std::string(
        "書式名の合計が長すぎるため登録できません。短い書式名にするか、書式を削除してください。");
  }
  // An item takes 12 bytes, so 21 items make 252 and fit in 255 bytes, while 22 make 264 and are
  // refused.
  if (current && current->size() > kProfileValueMax) {
    return std::string("書式に登録できる変換先項目は２１項目までです。");
  }
  return std::nullopt;
}

// The user's change, made to the formats of another program's rewrite: a
// format is found again by its name (the n-th of a name as the n-th of it).
struct ChangeAsItStands {
  std::vector<std::string> names;
  std::vector<std::string> values;
  std::vector<std::string> recipes;
  std::vector<std::string> kinds;
  std::vector<std::string> notices;  // changes that no longer apply
  bool changes_anything = false;
};

// Maps each format as read to one of the same name in the store now, then carries deletions,
// replacement and addition over to that store. Formats the other program added, and the order it
// gave them, are kept. `replaced` and `added_name` need `current` to be set, since it is
// dereferenced for them.
ChangeAsItStands ApplyToStore(const ProgramSettings& data, const StoreAsItStands& now,
                              const std::vector<std::string>& read_names,
                              std::optional<std::size_t> replaced,
                              const std::optional<std::string>& added_name,
                              const std::optional<std::string>& current,
                              const std::string& current_recipes,
                              const std::string& current_kind) {
  // Where each format as read stands now.
  std::vector<std::optional<std::size_t>> now_index(read_names.size());
  // An entry matched once is not matched again, so equal names pair off in order: read A, B, A
  // against A, A, C gives 0, none and 1.
  std::vector<bool> taken(now.names.size(), false);
  for (std::size_t i = 0; i < read_names.size(); ++i) {
    for (std::size_t j = 0; j < now.names.size(); ++j) {
      if (!taken[j] && now.names[j] == read_names[i]) {
        taken[j] = true;
        now_index[i] = j;
        break;
      }
    }
  }
  ChangeAsItStands change;
  std::vector<bool> dropped(now.names.size(), false);
  for (std::size_t i = 0; i < read_names.size(); ++i) {
    if (IsDeleted(data, i) && now_index[i]) {
      dropped[*now_index[i]] = true;
      change.changes_anything = true;
    }
  }
  std::optional<std::size_t> takes_current;
  if (replaced) {
    if (now_index[*replaced] && !dropped[*now_index[*replaced]]) {
      takes_current = now_index[*replaced];
      change.changes_anything = true;
    } else {
      change.notices.push_back("書式「" + read_names[*replaced] +
                               "」はほかのプログラムによって削除されていたため、登録しませんでした。");
    }
  }
  for (std::size_t j = 0; j < now.names.size(); ++j) {
    if (dropped[j]) continue;
    change.names.push_back(now.names[j]);
    // An empty takes_current compares unequal to every index, so without a replacement each value
    // is copied as it stands.
    change.values.push_back(j == takes_current ? *current : now.values[j]);
    // The recipe and kind lists may be shorter than the names; a format past their end gets an
    // empty value.
    change.recipes.push_back(j == takes_current ? current_recipes
                             : j < now.recipes.size() ? now.recipes[j]
                                                      : std::string());
    change.kinds.push_back(j == takes_current ? current_kind
                           : j < now.kinds.size() ? now.kinds[j]
                                                  : std::string());
  }
  // A new format goes to the end even when the store now holds one of the same name.
  if (added_name) {
    change.names.push_back(*added_name);
    change.values.push_back(*current);
    change.recipes.push_back(current_recipes);
    change.kinds.push_back(current_kind);
    change.changes_anything = true;
  }
  return change;
}

}  // namespace

std::string BuildAssignmentString(const TextList& items, const TextList& fields) {
  std::string assignment;
  // Comparing j + 1 keeps an empty list from wrapping around below zero, and leaves out the end
  // marker in the last place.
  for (std::size_t j = 0; j + 1 < items.Count(); ++j) {
    const std::string text = items.Text(j);
    assignment += PadItemName(ItemName(text));
    // Past two digits, an item without source is stored as column 0, which
    // loads as a column that writes an empty value.
    const int column = ItemSourceColumn(text, fields.Count());
    assignment += Key(column > static_cast<int>(kMaxMarkerColumn) ? 0 : static_cast<std::size_t>(column));
  }
  return assignment;
}

// With formats 0, 1 and 2 and 1 marked deleted, the kept list is {0, 2}, so entry 1 stands for
// format 2 and entry 2 for none.
std::optional<std::size_t> FormatOfEntry(const ProgramSettings& data, std::size_t entry) {
  const std::vector<std::size_t> kept = KeptFormats(data);
  if (entry >= kept.size()) return std::nullopt;
  return kept[entry];
}

void ReadFormats(ProgramSettings& data, TextList& names, FileStore& files) {
  data.Formats.Read(files, data.IniFileName, names);
}

std::optional<std::string> UnreadableStoreMessage(const ProgramSettings& data) {
  return UnreadableFormatsText(data.Formats, data.IniFileName);
}

void LoadPatterns(ProgramSettings& data, TextList& names, FileStore& files) {
  data.Formats.Read(files, data.IniFileName, names);
  if (!data.Formats.file_exists()) {
    // A store that cannot be created stays empty; registering reports it.
    if (data.Formats.Rewrite(files, data.IniFileName, "00", {}).ok()) {
      data.Formats.Read(files, data.IniFileName, names);
    }
  }
}

// Refusals found before Rewrite return at once. Those found inside its callback are left in
// `message` and shown after Rewrite has returned.
bool SavePatterns(SharedData& data, const TextList& names, FormatMode mode,
                  std::optional<std::size_t> selected, const TextList& items,
                  const TextList& fields, Desktop& desktop, FileStore& files) {
  const std::vector<std::size_t> kept = KeptFormats(data);
  const std::vector<std::string> name_list = Entries(names);
  std::optional<std::size_t> takes_current;
  std::optional<std::string> current;
  // A selection past the kept formats registers nothing: the call then carries out only the
  // deletions, as in load mode.
  if (mode == FormatMode::kRegister && selected && *selected < kept.size()) {
    takes_current = selected;
    current = BuildAssignmentString(items, fields);
  }
  const auto refuse = [&](const std::string& message) {
    desktop.ShowMessage(message, MessageIcon::kExclamation, MessageButtons::kOk);
    return false;
  };
  if (const auto refusal = RewriteRefusalText(data.Formats.FormatFile, data.IniFileName)) {
    return refuse(*refusal);
  }
  // From here on name_list[k] and kept[k] are used as a pair, so unequal lengths would give a
  // format another's name or index past the end.
  if (name_list.size() != kept.size()) {
    return refuse("書式名の一覧と書式の数が合わないため、設定ファイルを書き換えません。");
  }
  if (const auto refusal = LimitRefusal(name_list, BuildTitlesValue(name_list), current)) {
    return refuse(*refusal);
  }

  // The change in terms of the formats as read, for a store that another
  // program rewrote meanwhile.
  const std::size_t read_count = data.Formats.PatternItems.size();
  std::optional<std::size_t> replaced;
  std::optional<std::string> added_name;
  // PatternItems holds just the formats read from the file. With 3 read and a fourth registered
  // since, index 3 is not below 3, so the name is an addition; index 1 would be a replacement.
  if (takes_current && kept[*takes_current] < read_count) replaced = kept[*takes_current];
  if (takes_current && kept[*takes_current] >= read_count) added_name = name_list[*takes_current];
  // What the format that takes the current assignment keeps beside it.
  const std::string current_recipes =
      takes_current ? RecipesValue(name_list[*takes_current], data.Recipes,
                                   items.Count() > 0 ? items.Count() - 1 : 0)
                    : std::string();
  const std::string current_kind =
      takes_current ? KindValue(name_list[*takes_current], data.DstKind) : std::string();
  // The edit's own reasons to write nothing: a refusal with its message, or
  // nothing left to change.
  std::optional<std::string> message;
  bool nothing_left = false;
  std::vector<std::string> notices;

  // The settings file is replaced only when every byte was written, so a
  // failure half-way loses nothing; the store is kept as it was read.
  const FileError error = data.Formats.Rewrite(
      files, data.IniFileName, [&](const StoreAsItStands& now) {
        StoreRewrite rewrite;
        // The store is as it was read, so positions still hold and each kept format is written
        // with its stored bytes under its new number k.
        if (!now.changed) {
          rewrite.titles = BuildTitlesValue(name_list);
          for (std::size_t k = 0; k < kept.size(); ++k) {
            rewrite.values.push_back(k == takes_current ? *current
                                                        : data.Formats.StoredItems(kept[k]));
            rewrite.recipes.push_back(k == takes_current ? current_recipes
                                                         : data.Formats.StoredRecipes(kept[k]));
            rewrite.kinds.push_back(k == takes_current ? current_kind
                                                       : data.Formats.StoredKind(kept[k]));
          }
          return rewrite;
        }
        // The store found now may be in a state that cannot be rewritten even though the one first
        // read could. The assignment in the condition passes the reason out of the callback.
        if ((message = RewriteRefusalText(now.state, data.IniFileName))) {
          rewrite.write = false;
          return rewrite;
        }
        ChangeAsItStands change = ApplyToStore(data, now, data.Formats.StoredNames(), replaced,
                                               added_name, current, current_recipes,
                                               current_kind);
        notices = change.notices;
        rewrite.titles = BuildTitlesValue(change.names);
        // The limits are tested again because the other program's formats count too: 11 names
        // could pass above, but merged with one it added they make 12.
        if ((message = LimitRefusal(change.names, rewrite.titles, current))) {
          rewrite.write = false;
          return rewrite;
        }
        nothing_left = !change.changes_anything;
        rewrite.write = change.changes_anything;
        rewrite.values = std::move(change.values);
        rewrite.recipes = std::move(change.recipes);
        rewrite.kinds = std::move(change.kinds);
        return rewrite;
      });
  for (const std::string& notice : notices) {
    desktop.ShowMessage(notice, MessageIcon::kExclamation, MessageButtons::kOk);
  }
  // No file error does not mean the store was written: the callback may have declined, either with
  // a message or because nothing was left to change.
  if (error.ok()) {
    if (message) return refuse(*message);
    return !nothing_left;
  }
  FileError shown = error;
  shown.file = data.IniFileName;
  desktop.ShowMessage(
      FileFailedMessage("書式を保存できませんでした。設定ファイルは元のままです。", shown),
      MessageIcon::kExclamation, MessageButtons::kOk);
  return false;
}

}  // namespace mirn
