// What the program remembers between runs that is no setting of the user's:
// the recent sources, the heading choice, window places, answers given about
// a source. It lives apart from the named formats' file, in
// $XDG_STATE_HOME/mirn/state.ini (by default ~/.local/state/mirn/state.ini),
// so that Mirn.ini, and the backup kept beside it, change only when a format
// is registered or deleted.
//
// The layout is that of Mirn.ini: "[section]" lines, each followed by its
// "key=value" lines, CR LF ends; names match without regard to the case of
// their ASCII letters. Each feature keeps a section of its own. A change is
// made in memory and saved in one go, through core/replace_file.h: the new
// file is renamed over the old one only when it was written whole, so a
// failed save leaves the old state as it was.
//
//   StateFile state = StateFile::Read(files, StateFileName());
//   state.Set("Options", "heading", "1");
//   state.SetSection("Recent", {{"1", "0,/home/u/meibo.csv"}});
//   if (!state.Save(files).ok()) { /* the old state stays */ }
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/file_error.h"
#include "core/platform/file_store.h"

namespace mirn {

struct StateEntry {
  std::string key;
  std::string value;
  bool operator==(const StateEntry&) const = default;
};
using StateEntries = std::vector<StateEntry>;

// $XDG_STATE_HOME/mirn/state.ini when that is an absolute path (a relative
// one is ignored, as the base directory rules say), otherwise
// $HOME/.local/state/mirn/state.ini; empty when neither is known. Arguments
// are the variables' values ("" when unset).
std::string StateFileNameFor(const std::string& xdg_state_home, const std::string& home);

// The same with the environment's XDG_STATE_HOME and HOME.
std::string StateFileName();

class StateFile {
 public:
  // The state kept in `file_name`. A missing file is an empty state; a file
  // that cannot be read is an empty state that is never saved over it (see
  // Save), so that nothing in it is lost to a passing failure. Its folder
  // must be a directory of the user's own (core/platform/private_dir.h):
  // another user's folder, or a link in its place, is neither read nor
  // saved into (kNotOwnFolder, ENOTDIR); a link at the file's name that
  // another user may have planted is not followed (an empty state).
  static StateFile Read(FileStore& files, const std::string& file_name);

  const std::string& file_name() const { return file_name_; }
  // ok(), or the error that reading met (ENOENT never: a missing file is empty).
  const FileError& read_error() const { return read_error_; }

  bool HasSection(std::string_view section) const;
  // The value of `key` in the first section `section`, whole.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  // Every key of the first section `section`, in the file's order.
  StateEntries Section(std::string_view section) const;

  // Whether a name or value can be kept: no line break anywhere, no "]" in a
  // section name and no "=" in a key, names not empty and without blanks
  // at either end (they would be trimmed when read back). Keys match
  // without regard to ASCII case, so a file name belongs in a value, under
  // a numbered key, as the recent sources keep theirs.
  static bool CanKeep(std::string_view section, std::string_view key, std::string_view value);

  // Sets `key` of `section` (the section added at the end when missing);
  // every other line stays. False, with nothing changed, when it cannot be
  // kept (CanKeep).
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Replaces every key of `section` with `entries`, in their order; other
  // sections stay byte for byte. False, with nothing changed, when an entry
  // cannot be kept.
  bool SetSection(std::string_view section, const StateEntries& entries);

  // Writes the state to its file (a new file of mode 0600 renamed over its
  // name: a link there is replaced, never written through), making its
  // directory (mode 0700) when missing and closing one of the user's own
  // to others. Returns ok() or the error of the failure; a state whose file
  // could not be read, or that has no file name, is not saved (that error,
  // or ENOENT).
  FileError Save(FileStore& files) const;

  // The bytes Save writes.
  const std::string& bytes() const { return bytes_; }

 private:
  std::string file_name_;
  std::string bytes_;
  FileError read_error_;
};

}  // namespace mirn
