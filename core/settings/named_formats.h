// The named formats store in memory: the one owner of what the settings file
// holds of the named formats ("書式"), section "[Mirn]":
//
//   titles=<header><names>  header: 2 + 2n as two digits, then for each of
//                           the n formats 2 + the length of its name in bytes,
//                           two digits; names: for each format its index as
//                           two digits followed by its name
//   00=, 01=, ...           the assignment string of format 0, 1, ...: for
//                           each destination item 12 bytes, its 10-byte name
//                           and its source column as two digits
//
// and section "[Mirn.Items]": key NN holds what the items of format NN join
// and clean beyond their columns (core/item_recipe.h); a format with plain
// items has no key there. Section "[Mirn.Kinds]" likewise: key NN holds the
// destination kind format NN writes (core/formats/format_kind.h); a format
// that writes the design's layout has no key there.
//
// The file is read once, into memory, and parsed from those bytes; the store
// knows whether the read was whole and whether it could place every line of
// its section. A rewrite changes only the store's own lines ("titles" and the
// numbered keys of "[Mirn]"): every other line of the file, other sections
// and keys the store does not know, stays byte for byte, and a format the
// user did not touch keeps its stored bytes exactly, however long.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/file_error.h"
#include "core/platform/file_store.h"
#include "core/items/text_list.h"

namespace mirn {

// The section of the destination kinds the formats keep.
inline constexpr const char* kKindsSection = "Mirn.Kinds";

// The named formats kept in memory: at most this many.
inline constexpr std::size_t kMaxFormats = 11;

// What the last reading of the settings file found. Only a store read whole
// may be rewritten: a rewrite of anything else would lose formats.
enum class FormatFileState {
  kWhole,           // read whole and understood (or missing: an empty store)
  kTooManyFormats,  // more formats than kMaxFormats; the first ones are held
  kDamaged,         // the titles value is out of its layout; what comes before is held
  kUnplacedLines,   // lines the store cannot place: no section line, a second "[Mirn]",
                    // a NUL, a key twice, a line of "[Mirn]" that is no key
  kUnreadable,      // the file exists but cannot be read
  kNotRegular,      // a FIFO, a device or a directory stands at its name
  kOutOfMemory,     // too large to be read into memory
  kNotText,         // not CP932 text (a NUL byte, a UTF-16 mark): read as it reads
};

// The store as the settings file holds it at the moment of a change, under
// the file's lock.
struct StoreAsItStands {
  // Another program rewrote the store's lines since Read: what follows is
  // the file's, not what the dialog showed.
  bool changed = false;
  FormatFileState state = FormatFileState::kWhole;
  std::vector<std::string> names;
  std::vector<std::string> values;  // whole; "  " for a format whose key is missing
  std::vector<std::string> recipes;  // per format, its "[Mirn.Items]" value; "" for none
  std::vector<std::string> kinds;    // per format, its "[Mirn.Kinds]" value; "" for none
};

// What a rewrite writes: the titles and the numbered keys' values; an error
// (kSettingsChanged) writes nothing, and so does an edit that decided by
// itself to write nothing (its caller knows why).
struct StoreRewrite {
  FileError error;
  bool write = true;
  std::string titles;
  std::vector<std::string> values;
  std::vector<std::string> recipes;
  std::vector<std::string> kinds;
};

class NamedFormats {
 public:
  // The store as the last Read found it, under the names the whole program
  // knows it by; the named formats dialog then marks deletions and counts a
  // newly registered name. PatternItems holds each assignment string as a
  // 256-byte value buffer reads it (at most 255 bytes).
  std::string PatternTitles = "00";
  std::vector<std::string> PatternItems;
  std::vector<bool> PatternDeleted = std::vector<bool>(kMaxFormats, false);
  bool PatternDirty = false;
  std::size_t PatternCount = 0;
  FormatFileState FormatFile = FormatFileState::kWhole;

  // Reads `file_name` once and fills the store and the dialog's name list
  // `names` (cleared first); every mark is cleared. Shows nothing, writes
  // nothing.
  void Read(FileStore& files, const std::string& file_name, TextList& names);

  // A file stood at the name when it was read.
  bool file_exists() const { return file_exists_; }
  // Why the last read failed (ok() when read or missing).
  const FileError& read_error() const { return read_error_; }

  // Format i's value as it stands in the file, whole; "  " (what a missing
  // key reads as) for a format whose key is missing.
  const std::string& StoredItems(std::size_t i) const;
  // The names of the formats as Read found them, in stored order.
  const std::vector<std::string>& StoredNames() const { return stored_names_; }
  // Whether format i has its numbered key in the file.
  bool HasStoredItems(std::size_t i) const;
  // The value of format i's key in "[Mirn.Items]" (its items' recipes, see
  // core/item_recipe.h), whole; "" when it has none.
  std::string StoredRecipes(std::size_t i) const;
  // The value of format i's key in "[Mirn.Kinds]", whole; "" when it has none.
  std::string StoredKind(std::size_t i) const;

  // Rewrites the store's own lines: "titles" = `titles`, then the numbered
  // keys "00", "01", ... = `values`, in this order, in the place of the old
  // ones, and key k of "[Mirn.Items]" = `recipes`[k] and of "[Mirn.Kinds]" =
  // `kinds`[k] where that is not empty (a section is added at the end when
  // the file has none), through a save that keeps the previous file as "Mirn.ini.bak" and
  // replaces the file only when all was written. The file is read again
  // first: if the store's lines there are not what Read found (another
  // program changed them), nothing is written (kSettingsChanged); a file
  // removed meanwhile is written anew. Returns ok() or the error of the
  // failure; the file is as it was on any failure.
  FileError Rewrite(FileStore& files, const std::string& file_name, const std::string& titles,
                    const std::vector<std::string>& values,
                    const std::vector<std::string>& recipes = {},
                    const std::vector<std::string>& kinds = {});

  // The same, with what to write decided under the settings file's lock
  // from the store as it stands then (`edit`): the formats Read found, or
  // the file's own when another program rewrote them meanwhile. Returns
  // ok() (written, or nothing written by the edit's choice), the edit's
  // error (nothing written), or the error of the failure.
  FileError Rewrite(FileStore& files, const std::string& file_name,
                    const std::function<StoreRewrite(const StoreAsItStands&)>& edit);

 private:
  std::string owned_lines_;  // the store's own lines as read, to see a change
  std::vector<std::string> stored_names_;
  std::vector<std::string> stored_items_;
  std::vector<bool> has_items_;
  std::vector<std::string> stored_recipes_;
  std::vector<std::string> stored_kinds_;
  bool file_exists_ = false;
  FileError read_error_;
};

// The bytes of `file` with the store's lines replaced as Rewrite does it.
std::string ReplaceStoreLines(const std::string& file, const std::string& titles,
                              const std::vector<std::string>& values,
                              const std::vector<std::string>& recipes = {},
                              const std::vector<std::string>& kinds = {});

// The longest name a titles value can hold (its length entry is 2 + the
// name's length, in two digits).
inline constexpr std::size_t kMaxFormatNameBytes = 97;

// The titles value of `names`, in their order. REQUIRES: at most 48 names of
// at most 97 bytes, or the numbers do not fit their two digits.
std::string BuildTitlesValue(const std::vector<std::string>& names);

struct TitlesValue {
  std::vector<std::string> names;  // those read before any damage
  bool whole = false;              // the value is exactly in its layout
};

// Reads a titles value back. Damage (a header or length that is not two
// digits, an odd header, a name running past the end, an index out of
// order, bytes left over or missing for the count) ends the reading: the
// names before it are kept and `whole` is false. "00" and "02" are whole and
// empty.
TitlesValue ParseTitlesValue(std::string_view titles);

}  // namespace mirn
