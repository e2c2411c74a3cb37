/*
 * Reads the formats kept in the settings file and writes them back among lines that belong to
 * others. FindStoreLines tells the store's own lines from the rest in one pass; ParseStore makes
 * names and values of them, and ReplaceStoreLines puts new ones in their place. Read keeps the
 * parsed store and the text of its own lines in owned_lines_. Rewrite compares that text with the
 * file as it stands, to learn whether the store was changed since, so Read has to come first.
 * BuildTitlesValue and ParseTitlesValue are the two directions of the "titles" value.
 */
#include "core/settings/named_formats.h"

#include <array>
#include <cerrno>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>

#include "core/settings/ini_lines.h"
#include "core/items/item_recipe.h"
#include "core/text/number_forms.h"
#include "core/settings/profile_string.h"
#include "core/settings/settings_file.h"
#include "core/platform/program_name.h"

namespace mirn {
namespace {

// Leaves *value alone when it returns false. The size test comes before the two reads, which would
// otherwise run past the end of a value cut short.
bool ReadTwoDigits(std::string_view text, std::size_t at, std::size_t* value) {
  if (at + 2 > text.size()) return false;
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  *value = static_cast<std::size_t>((a - '0') * 10 + (b - '0'));
  return true;
}

std::string TwoDigits(std::size_t n) { return FormatTwoDigits(static_cast<std::int64_t>(n)); }

constexpr std::string_view kTitlesKey = "titles";
// ParseTitlesValue takes this as a whole value with no names.
constexpr const char* kEmptyTitles = "00";
// A string object and not a literal, because StoredItems returns a reference to it.
const std::string kMissingItems = "  ";  // what a missing numbered key reads as

bool IsIndexKey(std::string_view name) {
  return name.size() == 2 && name[0] >= '0' && name[0] <= '9' && name[1] >= '0' && name[1] <= '9';
}

// Such lines may stand in "[Mirn]" or before the first section without making the store unplaced.
bool IsBlankOrComment(std::string_view content) {
  const std::string_view text = TrimIniBlanks(content);
  return text.empty() || text.front() == ';';
}

// What the file holds of the store, found in one pass over its lines.
struct StoreLines {
  // Views into the bytes given to FindStoreLines, as are the titles and values below: a StoreLines
  // must not outlive those bytes.
  std::vector<IniLine> lines;
  std::optional<std::size_t> header;  // the line "[Mirn]"
  std::size_t end = 0;                // the line after the section
  std::vector<bool> owned;            // per line: "titles" or a numbered key of the section
  std::optional<std::string_view> titles;
  std::map<std::size_t, std::string_view> items;  // by index, the first of each
  // Set when a line leaves in doubt what the store holds: a second "[Mirn]", a repeated key in it,
  // a NUL byte, or a stray line that is neither key, blank nor comment. ParseStore reports it as
  // kUnplacedLines.
  bool unplaced = false;
  // The sections beside "[Mirn]" that keep a value per format under key NN:
  // "[Mirn.Items]" (the recipes) and "[Mirn.Kinds]" (the destination kinds).
  struct SideSection {
    std::optional<std::size_t> header;
    std::map<std::size_t, std::string_view> values;  // by index, the first of each
  };
  std::array<SideSection, 2> sides;
  std::vector<unsigned char> side_of;  // per owned line: 0 for "[Mirn]", else 1 + its side
};

// The order is shared by StoreLines::sides, side_of, the two constants below and side_values in
// ReplaceStoreLines; they have to change together.
constexpr std::array<const char*, 2> kSideSections = {kItemsSection, kKindsSection};
constexpr std::size_t kRecipesSide = 0;
constexpr std::size_t kKindsSide = 1;

// Only for a name IsIndexKey has accepted, since both characters are read unchecked: "07" gives 7.
std::size_t IndexOfKey(std::string_view name) {
  return static_cast<std::size_t>((name[0] - '0') * 10 + (name[1] - '0'));
}

// Carries three things from line to line: whether a section has begun, which side section the line
// is in, and the span of "[Mirn]", which is measured as soon as its header is met. A line becomes
// owned only as a key the store knows; section headers never do, so a rewrite keeps them.
StoreLines FindStoreLines(std::string_view bytes) {
  StoreLines store;
  store.lines = SplitIniLines(bytes);
  const std::vector<IniLine>& lines = store.lines;
  store.owned.assign(lines.size(), false);
  store.side_of.assign(lines.size(), 0);
  bool in_any_section = false;
  std::optional<std::size_t> in_side;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const IniLine& line = lines[i];
    if (line.kind == IniLine::Kind::kSection) {
      // Only the first "[Mirn.Items]" is the recipes' (and the first
      // "[Mirn.Kinds]" the kinds'); a second one is kept as any other
      // section is.
      in_side.reset();
      for (std::size_t side = 0; side < kSideSections.size(); ++side) {
        if (!store.sides[side].header && SameIniName(line.name, kSideSections[side])) {
          store.sides[side].header = i;
          in_side = side;
        }
      }
    }
    // Other keys of a side section fall through to the tests below, lie outside the span of
    // "[Mirn]" and are kept like another section's lines.
    if (in_side && line.kind == IniLine::Kind::kKey && IsIndexKey(line.name)) {
      store.owned[i] = true;
      store.side_of[i] = static_cast<unsigned char>(1 + *in_side);
      // emplace keeps the first value of a repeated key. Unlike in "[Mirn]", a repeat here does
      // not make the store unplaced.
      store.sides[*in_side].values.emplace(IndexOfKey(line.name), line.value);
      continue;
    }
    if (line.kind == IniLine::Kind::kSection) {
      in_any_section = true;
      if (SameIniName(line.name, kIniSection)) {
        if (store.header) {
          store.unplaced = true;  // a second "[Mirn]": which one holds the formats?
        } else {
          store.header = i;
          store.end = i + 1;
          while (store.end < lines.size() && lines[store.end].kind != IniLine::Kind::kSection) {
            ++store.end;
          }
          if (line.whole.find('\0') != std::string_view::npos) store.unplaced = true;
        }
      }
      continue;
    }
    // Before the first section a line belongs to no section at all.
    if (!in_any_section) {
      if (!IsBlankOrComment(line.content)) store.unplaced = true;
      continue;
    }
    if (!store.header || i >= store.end) continue;  // another section's line: not ours
    if (line.whole.find('\0') != std::string_view::npos) store.unplaced = true;
    if (line.kind != IniLine::Kind::kKey) {
      if (!IsBlankOrComment(line.content)) store.unplaced = true;
      continue;
    }
    if (SameIniName(line.name, kTitlesKey)) {
      // Owned even when it is a repeat, though only the first line's value is kept.
      store.owned[i] = true;
      if (store.titles) {
        store.unplaced = true;
      } else {
        store.titles = line.value;
      }
    } else if (IsIndexKey(line.name)) {
      store.owned[i] = true;
      if (!store.items.emplace(IndexOfKey(line.name), line.value).second) store.unplaced = true;
    }
  }
  return store;
}

// The store's own lines, to tell whether another program changed them.
std::string OwnedText(const StoreLines& store) {
  // The header counts too, so that a file without the section differs from one whose section is
  // empty. Lines go in without their ends, so a change of line ends or of a comment is not taken
  // for a change of the store.
  std::string text = store.header ? "[section]\n" : "";
  for (std::size_t i = 0; i < store.lines.size(); ++i) {
    if (!store.owned[i]) continue;
    // A side's keys are told from "[Mirn]"'s of the same name.
    text.append(store.side_of[i], '+');
    text.append(store.lines[i].content);
    text += '\n';
  }
  return text;
}

bool HoldsLineBreakOrNul(std::string_view text) {
  // The length 3 is given because the literal holds a NUL, at which a view made from the pointer
  // alone would end.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

// Leaves out every owned line, wherever it stands, and writes the new ones directly after their
// section's header, so that the sections keep their order. What the arguments lack is therefore
// gone from the result. The values must hold no line break; Rewrite checks that before it calls.
std::string ReplaceStoreLines(const std::string& file, const std::string& titles,
                              const std::vector<std::string>& values,
                              const std::vector<std::string>& recipes,
                              const std::vector<std::string>& kinds) {
  const StoreLines store = FindStoreLines(file);
  std::string own;
  AppendNewIniLine(own, std::string(kTitlesKey) + "=" + titles);
  for (std::size_t k = 0; k < values.size(); ++k) {
    AppendNewIniLine(own, FormatTwoDigits(static_cast<std::int64_t>(k)) + "=" + values[k]);
  }
  // A format without recipes has no key of "[Mirn.Items]", one that writes
  // the design's layout none of "[Mirn.Kinds]".
  std::array<std::string, 2> own_sides;
  const std::array<const std::vector<std::string>*, 2> side_values = {&recipes, &kinds};
  for (std::size_t side = 0; side < own_sides.size(); ++side) {
    const std::vector<std::string>& keys = *side_values[side];
    // Entries past the number of formats are not written, and a list shorter than `values` leaves
    // the remaining formats without a key.
    for (std::size_t k = 0; k < keys.size() && k < values.size(); ++k) {
      // ParseStore reads a missing key as "", so leaving it out reads back the same.
      if (keys[k].empty()) continue;
      AppendNewIniLine(own_sides[side],
                       FormatTwoDigits(static_cast<std::int64_t>(k)) + "=" + keys[k]);
    }
  }

  std::string out;
  out.reserve(file.size() + own.size() + 16);
  const std::vector<IniLine>& lines = store.lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (store.owned[i]) continue;
    if (store.header && i == *store.header) {
      // A header that is the file's last line may lack a line end; without the one added here the
      // first key would run into it.
      AppendKeptIniLine(out, lines[i]);
      out += own;
      continue;
    }
    bool side_header = false;
    for (std::size_t side = 0; side < own_sides.size(); ++side) {
      if (store.sides[side].header && i == *store.sides[side].header) {
        AppendKeptIniLine(out, lines[i]);
        out += own_sides[side];
        side_header = true;
      }
    }
    if (side_header) continue;
    out.append(lines[i].whole);
  }
  const auto add_section = [&out](std::string_view name, const std::string& keys) {
    // Ends a last line that has no end, or the new header would become part of it.
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\r\n";
    out += "[";
    out += name;
    out += "]\r\n";
    out += keys;
  };
  // Added even when there are no formats, since `own` holds at least the "titles" line.
  if (!store.header) add_section(kIniSection, own);
  for (std::size_t side = 0; side < own_sides.size(); ++side) {
    // A side section is begun only when it has a key to hold; one already in the file keeps its
    // header even when its last key goes.
    if (!store.sides[side].header && !own_sides[side].empty()) {
      add_section(kSideSections[side], own_sides[side]);
    }
  }
  return out;
}

namespace {

// The store in `bytes`: its state and the formats it holds, as Read holds
// them (at most kMaxFormats, none past damage).
struct ParsedStore {
  // The first trouble found stays: the later tests in ParseStore replace only kWhole.
  FormatFileState state = FormatFileState::kWhole;
  std::string titles = kEmptyTitles;  // as a 256-byte buffer reads it
  std::vector<std::string> names;
  std::vector<std::string> values;  // whole
  // Tells a missing key from one that holds two blanks, as both read the same in `values`.
  std::vector<bool> has_values;
  std::vector<std::string> recipes;  // "" for a format without
  std::vector<std::string> kinds;    // "" for a format without
  std::string owned;
};

// Copies what it keeps out of the views, so that the result may outlive `bytes`. Names, values,
// has_values, recipes and kinds end up equally long, with index i meaning the same format in each.
ParsedStore ParseStore(std::string_view bytes) {
  ParsedStore parsed;
  const StoreLines store = FindStoreLines(bytes);
  parsed.owned = OwnedText(store);
  if (store.unplaced) parsed.state = FormatFileState::kUnplacedLines;
  if (parsed.state == FormatFileState::kWhole && !IsSettingsText(bytes)) {
    parsed.state = FormatFileState::kNotText;
  }
  // The titles are read as the 256-byte buffer of the design reads them:
  // a longer value does not parse, and the store is then not rewritten.
  parsed.titles = std::string(store.titles.value_or(kEmptyTitles).substr(0, kProfileValueMax));
  TitlesValue titles = ParseTitlesValue(parsed.titles);
  if (!titles.whole && parsed.state == FormatFileState::kWhole) {
    parsed.state = FormatFileState::kDamaged;
  }
  if (titles.names.size() > kMaxFormats) {
    titles.names.resize(kMaxFormats);
    if (parsed.state == FormatFileState::kWhole) parsed.state = FormatFileState::kTooManyFormats;
  }
  // The names decide how many formats there are: with three names, a key 05 is passed over.
  for (std::size_t i = 0; i < titles.names.size(); ++i) {
    const auto it = store.items.find(i);
    const bool has = it != store.items.end();
    parsed.values.push_back(has ? std::string(it->second) : kMissingItems);
    parsed.has_values.push_back(has);
    const auto side_value = [&store, i](std::size_t side) {
      const auto& values = store.sides[side].values;
      const auto it = values.find(i);
      return it == values.end() ? std::string() : std::string(it->second);
    };
    parsed.recipes.push_back(side_value(kRecipesSide));
    parsed.kinds.push_back(side_value(kKindsSide));
  }
  // Moved only now, because the loop above still counts by titles.names.
  parsed.names = std::move(titles.names);
  return parsed;
}

}  // namespace

// Empties everything first, so that each early return leaves a store without formats, with
// FormatFile and read_error_ telling why. What a later Rewrite compares and hands to its edit is
// set here.
void NamedFormats::Read(FileStore& files, const std::string& file_name, TextList& names) {
  names.Clear();
  PatternTitles = kEmptyTitles;
  PatternItems.clear();
  PatternDeleted.assign(kMaxFormats, false);
  PatternDirty = false;
  PatternCount = 0;
  FormatFile = FormatFileState::kWhole;
  stored_names_.clear();
  stored_items_.clear();
  has_items_.clear();
  stored_recipes_.clear();
  stored_kinds_.clear();
  owned_lines_.clear();
  file_exists_ = false;
  read_error_ = FileError();

  const SettingsBytes file = ReadSettingsFile(files, file_name);
  // FormatFile stays kWhole and read_error_ stays clear: a missing file is not a failure.
  if (file.error.Is(ENOENT)) return;  // an empty store
  // Set before the error is looked at, so a file that is there but cannot be read still counts as
  // existing.
  file_exists_ = true;
  if (!file.error.ok()) {
    read_error_ = file.error;
    FormatFile = file.error.code == FileErrorCode::kNotRegularFile ? FormatFileState::kNotRegular
                 : file.error.Is(ENOMEM)                          ? FormatFileState::kOutOfMemory
                                                                  : FormatFileState::kUnreadable;
    return;
  }
  try {
    ParsedStore store = ParseStore(file.bytes);
    owned_lines_ = std::move(store.owned);
    FormatFile = store.state;
    PatternTitles = std::move(store.titles);
    for (std::size_t i = 0; i < store.names.size(); ++i) {
      // PatternItems holds the value cut to kProfileValueMax bytes, while stored_items_ below
      // takes it whole.
      PatternItems.push_back(store.values[i].substr(0, kProfileValueMax));
      names.Append(store.names[i]);
    }
    stored_names_ = std::move(store.names);
    stored_items_ = std::move(store.values);
    has_items_ = std::move(store.has_values);
    stored_recipes_ = std::move(store.recipes);
    stored_kinds_ = std::move(store.kinds);
    PatternCount = stored_names_.size();
  } catch (const std::bad_alloc&) {
    // Memory may run out halfway through the loop, with some formats already appended. The lists
    // are emptied together so that none is longer than another.
    names.Clear();
    PatternItems.clear();
    stored_names_.clear();
    stored_items_.clear();
    has_items_.clear();
    stored_recipes_.clear();
    stored_kinds_.clear();
    PatternCount = 0;
    PatternTitles = kEmptyTitles;
    read_error_ = OutOfMemoryError(file_name);
    FormatFile = FormatFileState::kOutOfMemory;
  }
}

// An index past the end gives the two blanks of a missing key. Read replaces the list the
// reference points into, so it must not be kept across a Read.
const std::string& NamedFormats::StoredItems(std::size_t i) const {
  return i < stored_items_.size() ? stored_items_[i] : kMissingItems;
}

std::string NamedFormats::StoredRecipes(std::size_t i) const {
  return i < stored_recipes_.size() ? stored_recipes_[i] : std::string();
}

std::string NamedFormats::StoredKind(std::size_t i) const {
  return i < stored_kinds_.size() ? stored_kinds_[i] : std::string();
}

// StoredItems gives two blanks for a missing key and for a key that holds just those; this tells
// them apart.
bool NamedFormats::HasStoredItems(std::size_t i) const {
  return i < has_items_.size() && has_items_[i];
}

// Writes lists that were worked out from what Read found. If the store has changed since, they
// would wipe out the other change, so the edit returns kSettingsChanged and nothing is written.
FileError NamedFormats::Rewrite(FileStore& files, const std::string& file_name,
                                const std::string& titles, const std::vector<std::string>& values,
                                const std::vector<std::string>& recipes,
                                const std::vector<std::string>& kinds) {
  return Rewrite(files, file_name, [&](const StoreAsItStands& now) {
    StoreRewrite rewrite;
    if (now.changed) rewrite.error = OwnFileError(FileErrorCode::kSettingsChanged, file_name);
    rewrite.titles = titles;
    rewrite.values = values;
    rewrite.recipes = recipes;
    rewrite.kinds = kinds;
    return rewrite;
  });
}

// Comparing, editing and building the new bytes all happen inside one UpdateSettingsFile call, on
// the bytes it hands over. `edit` gets the store as Read found it, or as the file now has it when
// that differs. It has to return the complete lists, not just the formats it changed.
FileError NamedFormats::Rewrite(FileStore& files, const std::string& file_name,
                                const std::function<StoreRewrite(const StoreAsItStands&)>& edit) {
  // Both carry results out of the callback. `written` stays empty when the edit fails, declines to
  // write or gives a value that cannot be stored.
  bool changed = false;
  std::optional<std::string> written;
  FileError error = UpdateSettingsFile(
      files, file_name,
      [&](const std::optional<std::string>& old_bytes, std::optional<std::string>* bytes) {
        StoreAsItStands now;
        // A file removed meanwhile loses nothing: the store is all in memory.
        ParsedStore store;
        if (old_bytes) store = ParseStore(*old_bytes);
        // When Read found no file, owned_lines_ is empty: a file made since counts as changed if
        // it has a "[Mirn]" section, but not if it holds other sections alone.
        now.changed = changed = old_bytes && store.owned != owned_lines_;
        if (now.changed) {
          now.state = store.state;
          now.names = std::move(store.names);
          now.values = std::move(store.values);
          now.recipes = std::move(store.recipes);
          now.kinds = std::move(store.kinds);
        } else {
          now.state = FormatFile;
          now.names = stored_names_;
          now.values = stored_items_;
          now.recipes = stored_recipes_;
          now.kinds = stored_kinds_;
        }
        const StoreRewrite rewrite = edit(now);
        // With `write` false and no error, *bytes stays unset and success is returned, which ends
        // the call below before the members are touched.
        if (!rewrite.error.ok() || !rewrite.write) return rewrite.error;
        const FileError wrong = FileErrorOf(EINVAL, file_name);
        // A line break inside a value would begin a new line of the file and be read back as
        // something else. All the values are tested before the new bytes are built.
        if (HoldsLineBreakOrNul(rewrite.titles)) return wrong;
        for (const std::string& value : rewrite.values) {
          if (HoldsLineBreakOrNul(value)) return wrong;
        }
        for (const std::string& value : rewrite.recipes) {
          if (HoldsLineBreakOrNul(value)) return wrong;
        }
        for (const std::string& value : rewrite.kinds) {
          if (HoldsLineBreakOrNul(value)) return wrong;
        }
        *bytes = ReplaceStoreLines(old_bytes.value_or(std::string()), rewrite.titles,
                                   rewrite.values, rewrite.recipes, rewrite.kinds);
        written = *bytes;
        return FileError();
      });
  if (!error.ok() || !written) return error;
  // After a change made to another program's store, what Read found is no
  // longer the file's: a later rewrite sees it changed again and applies
  // itself to the file as it stands.
  if (!changed) owned_lines_ = OwnedText(FindStoreLines(*written));
  file_exists_ = true;
  return error;
}

// The value begins with the length of its header, then the length of each entry, then the entries,
// each an index and a name. The names "ab" and "c" give 06, 04 03, 00ab and 01c, joined as
// "06040300ab01c".
std::string BuildTitlesValue(const std::vector<std::string>& names) {
  std::string header = TwoDigits(2 + 2 * names.size());
  std::string entries;
  for (std::size_t i = 0; i < names.size(); ++i) {
    header += TwoDigits(2 + names[i].size());
    entries += TwoDigits(i);
    entries += names[i];
  }
  return header + entries;
}

// Stops at the first entry that does not fit and returns the names found so far with `whole` not
// set. In "06040300ab01c" the header 6 means two names; the entries start at 6 and 10, and the
// last ends at 13, the size of the value.
TitlesValue ParseTitlesValue(std::string_view titles) {
  TitlesValue result;
  std::size_t header = 0;
  if (!ReadTwoDigits(titles, 0, &header)) return result;
  if (header == 0) {
    result.whole = titles.size() == 2;
    return result;
  }
  // Two digits for the header itself and two per name always make an even number. This also turns
  // away 1, so the subtraction below cannot wrap.
  if (header % 2 != 0) return result;
  const std::size_t count = (header - 2) / 2;
  std::size_t p = header;  // the next name entry
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t length = 0;
    // An entry's length counts its two index digits, so 2 is an empty name and less is damage.
    if (!ReadTwoDigits(titles, 2 + 2 * i, &length) || length < 2) return result;
    // The bound is tested first, as substr throws when its start lies past the end. The index has
    // to match the entry's place, so entries out of order are refused.
    if (p + length > titles.size() || titles.substr(p, 2) != TwoDigits(i)) return result;
    result.names.emplace_back(titles.substr(p + 2, length - 2));
    p += length;
  }
  // Bytes left after the last entry make the value not whole, though all its names are returned.
  result.whole = p == titles.size();
  return result;
}

}  // namespace mirn
