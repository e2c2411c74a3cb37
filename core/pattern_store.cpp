/*
 * Converts the format names and the field assignment to the strings kept in the settings file, and
 * reads the names back. Entry k of the name list always stands for the k-th format not marked
 * deleted, and saving relies on that pairing. SavePatterns builds the new strings, lets Refusal
 * check them against the limits and the state the file was read in, and only then rewrites the
 * whole store. LoadPatterns reads the store, creating an empty one when there is no file.
 */
#include "core/pattern_store.h"

#include <cerrno>

#include "core/file_errors.h"
#include "core/item_recipe.h"
#include "core/item_texts.h"
#include "core/number_forms.h"
#include "core/profile_string.h"
#include "core/replace_file.h"

namespace mirn {
namespace {

// Takes exactly two digits, so a blank or a sign fails; `*value` is untouched on failure.
bool ReadTwoDigits(std::string_view text, std::size_t at, std::size_t* value) {
  if (at + 2 > text.size()) return false;
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  *value = static_cast<std::size_t>((a - '0') * 10 + (b - '0'));
  return true;
}

std::string Key(std::size_t index) { return FormatTwoDigits(static_cast<std::int64_t>(index)); }

std::vector<std::string> Entries(const TextList& list) {
  std::vector<std::string> texts;
  texts.reserve(list.Count());
  for (std::size_t i = 0; i < list.Count(); ++i) texts.push_back(list.Text(i));
  return texts;
}

bool IsDeleted(const SharedData& data, std::size_t i) {
  const std::vector<bool>& deleted = data.Patterns.PatternDeleted;
  // PatternDeleted may be shorter than PatternCount; a format past its end counts as not deleted.
  return i < deleted.size() && deleted[i];
}

// The stored formats not deleted, in order: entry k of the name list stands
// for the k-th of them.
std::vector<std::size_t> KeptPatterns(const SharedData& data) {
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < data.Patterns.PatternCount; ++i) {
    if (!IsDeleted(data, i)) kept.push_back(i);
  }
  return kept;
}

// Why the store cannot be rewritten as it stands, or nothing when it can.
std::optional<std::string> Refusal(const SharedData& data,
                                   const std::vector<std::string>& names,
                                   std::size_t kept_count, const std::string& titles,
                                   const std::optional<std::string>& current) {
  const std::string file = "\n" + data.IniFileName;
  // The file state is checked before the names: a store that was not read whole is not rewritten,
  // whatever the lists hold.
  switch (data.Patterns.PatternFile) {
    case PatternFileState::kWhole: break;
    case PatternFileState::kUnplacedLines:
      return "設定ファイルに読み取れない行があるため、設定ファイルを書き換えません。" + file;
    case PatternFileState::kNotRegular:
      return "設定ファイルが通常のファイルではないため、読み書きしません。" + file;
    case PatternFileState::kOutOfMemory:
      return "メモリが足りません。設定ファイルを読み込めないため、書き換えません。" + file;
    case PatternFileState::kTooManyFormats:
      return "設定ファイルに１１個を超える書式があるため、設定ファイルを書き換えません。" + file;
    case PatternFileState::kDamaged:
      return "設定ファイルの書式の一覧が壊れているため、設定ファイルを書き換えません。" + file;
    case PatternFileState::kUnreadable:
      return "設定ファイルを読めないため、設定ファイルを書き換えません。" + file;
  }
  if (names.size() != kept_count) {
    return std::string("書式名の一覧と書式の数が合わないため、設定ファイルを書き換えません。");
  }
  if (kept_count > kMaxPatterns) return std::string("登録できる書式は１１個までです。");
  for (const std::string& name : names) {
    // The stored length covers the name and its two key digits and has two digits itself, so 97
    // bytes give 99, the most that fits.
    if (name.size() > kMaxPatternNameBytes) {
      return std::string("書式名は半角９７文字（全角４８文字）までです。");
    }
  }
  if (titles.size() > kProfileValueMax) {
    return std::string(
        "書式名の合計が長すぎるため登録できません。短い書式名にするか、書式を削除してください。");
  }
  // Each item takes 12 bytes, 10 of name and 2 of column, so 21 items make 252.
  if (current && current->size() > kProfileValueMax) {
    return std::string("書式に登録できる変換先項目は２１項目までです。");
  }
  return std::nullopt;
}

}  // namespace

// The header holds its own length and then each entry's length; the entries follow, each a key and
// a name. "AB" and "C" give "06" "04" "03" "00AB" "01C". The result is well formed only within the
// limits Refusal checks.
std::string BuildTitlesValue(const std::vector<std::string>& names) {
  std::string header = Key(2 + 2 * names.size());
  std::string entries;
  for (std::size_t i = 0; i < names.size(); ++i) {
    header += Key(2 + names[i].size());
    entries += Key(i);
    entries += names[i];
  }
  return header + entries;
}

// Stops at the first piece that does not fit and returns the names read so far, without setting
// `whole`.
TitlesValue ParseTitlesValue(std::string_view titles) {
  TitlesValue result;
  std::size_t header = 0;
  if (!ReadTwoDigits(titles, 0, &header)) return result;
  // "00" is the empty list, whole only when nothing follows it.
  if (header == 0) {
    result.whole = titles.size() == 2;
    return result;
  }
  if (header % 2 != 0) return result;
  // The header is even and at least 2 here, so the subtraction cannot wrap. A header of 6 gives 2
  // names, the first entry starting at byte 6.
  const std::size_t count = (header - 2) / 2;
  std::size_t p = header;  // the next name entry
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t length = 0;
    // The length includes the two key digits; one below 2 would wrap `length - 2` further down.
    if (!ReadTwoDigits(titles, 2 + 2 * i, &length) || length < 2) return result;
    // The length is checked first, which keeps `p` within the text for substr. Keys must run 00,
    // 01, 02 in order.
    if (p + length > titles.size() || titles.substr(p, 2) != Key(i)) return result;
    result.names.emplace_back(titles.substr(p + 2, length - 2));
    p += length;
  }
  // Bytes left over after the last entry keep the names but make the value not whole.
  result.whole = p == titles.size();
  return result;
}

std::string BuildAssignmentString(const TextList& items, const TextList& fields) {
  std::string assignment;
  // The last entry is the one for a new item and is left out; `j + 1` also copes with an empty
  // list, where Count() - 1 would wrap.
  for (std::size_t j = 0; j + 1 < items.Count(); ++j) {
    const std::string text = items.Text(j);
    assignment += PadItemName(ItemName(text));
    // Name "ABC" with column 5 gives "ABC", seven blanks and "05". An item without source stores
    // the entry count of the fields list: 4 when three fields are shown.
    assignment += Key(static_cast<std::size_t>(ItemSourceColumn(text, fields.Count())));
  }
  return assignment;
}

std::optional<std::size_t> PatternOfEntry(const SharedData& data, std::size_t entry) {
  const std::vector<std::size_t> kept = KeptPatterns(data);
  if (entry >= kept.size()) return std::nullopt;
  return kept[entry];
}

void ReadPatterns(SharedData& data, TextList& names, FileStore& files) {
  data.Patterns.Read(files, data.IniFileName, names);
}

std::optional<std::string> UnreadableStoreMessage(const SharedData& data) {
  const std::string file = "\n" + data.IniFileName;
  switch (data.Patterns.PatternFile) {
    case PatternFileState::kNotRegular:
      return "設定ファイルが通常のファイルではないため、書式を読み込めません。" + file;
    case PatternFileState::kUnreadable:
      return "設定ファイルを読めないため、書式を読み込めません。\n" +
             DescribeFileError(data.Patterns.read_error()) + file;
    case PatternFileState::kOutOfMemory:
      return "メモリが足りません。設定ファイルの書式を読み込めません。" + file;
    // The remaining states give no message here; those other than kWhole are reported by Refusal
    // on saving.
    default:
      return std::nullopt;
  }
}

void LoadPatterns(SharedData& data, TextList& names, FileStore& files) {
  data.Patterns.Read(files, data.IniFileName, names);
  if (!data.Patterns.file_exists()) {
    // A store that cannot be created stays empty; registering reports it.
    if (data.Patterns.Rewrite(files, data.IniFileName, "00", {}) == 0) {
      // Read again so that the shared data reflects the file just created.
      data.Patterns.Read(files, data.IniFileName, names);
    }
  }
}

bool SavePatterns(SharedData& data, const TextList& names, PatternMode mode,
                  std::optional<std::size_t> selected, const TextList& items,
                  const TextList& fields, Desktop& desktop, FileStore& files) {
  const std::vector<std::size_t> kept = KeptPatterns(data);
  const std::vector<std::string> name_list = Entries(names);
  const std::string titles = BuildTitlesValue(name_list);
  std::optional<std::size_t> takes_current;
  std::optional<std::string> current;
  // Only registering on an entry that has a format replaces one; otherwise the kept formats are
  // written back as stored. A deleted format vanishes because `kept` leaves it out.
  if (mode == PatternMode::kRegister && selected && *selected < kept.size()) {
    takes_current = selected;
    current = BuildAssignmentString(items, fields);
  }
  if (const auto refusal = Refusal(data, name_list, kept.size(), titles, current)) {
    desktop.ShowMessage(*refusal, MessageIcon::kExclamation, MessageButtons::kOk);
    return false;
  }

  std::vector<std::string> values;
  std::vector<std::string> recipes;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    // An empty `takes_current` equals no `k`. `k` is the position in the new store and kept[k] the
    // one in the store as read, so formats after a deleted one move up.
    values.push_back(k == takes_current ? *current : data.Patterns.StoredItems(kept[k]));
    recipes.push_back(k == takes_current
                          ? RecipesValue(name_list[k], data.Recipes,
                                         items.Count() > 0 ? items.Count() - 1 : 0)
                          : data.Patterns.StoredRecipes(kept[k]));
  }
  // The settings file is replaced only when every byte was written, so a
  // failure half-way loses nothing; the store is kept as it was read.
  const int error = data.Patterns.Rewrite(files, data.IniFileName, titles, values, recipes);
  if (error == 0) return true;

  std::string reason = DescribeFileError(error);
  if (error == kSettingsChanged) {
    reason = "設定ファイルが読み込んだ後で書き換えられています。書式の画面を開き直してください。";
  }
  desktop.ShowMessage("書式を保存できませんでした。設定ファイルは元のままです。\n" + reason +
                          "\n" + data.IniFileName,
                      MessageIcon::kExclamation, MessageButtons::kOk);
  return false;
}

}  // namespace mirn
