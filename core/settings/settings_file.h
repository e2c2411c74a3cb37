// The settings file "Mirn.ini" as a whole: how it is read, how it is saved,
// and how code beyond the named formats keeps a key of its own in it.
//
// Reading: only a regular file is read as the settings file (a FIFO, a
// device or a directory is refused at once, never waited on), in one read.
// Saving: the present file is first kept as "Mirn.ini.bak" (one generation,
// so the last save can be undone by hand; a new file renamed over that name,
// never written through a link found there), then the new bytes replace the
// file through core/replace_file.h: a failure at any step leaves the file as
// it was.
//
// Two programs may save one settings file at once: every change reads the
// file, changes it and saves it while holding the advisory lock of
// "Mirn.ini.lock" beside it (UpdateSettingsFile), so that no change is made
// to bytes another program has replaced meanwhile.
//
// A file that is not CP932 text (it holds a NUL byte, as UTF-16 does) is
// read as far as it reads, but never rewritten: its bytes would not be
// understood.
//
// Other sections: a feature that keeps settings of its own gives them a
// section of its own ("[Recent]", "[Options]") and reads and writes them
// with ReadSettingsKey and WriteSettingsKey. Every other line of the file,
// the named formats' section included, stays byte for byte. The section
// "[Mirn]" belongs to the named formats (core/named_formats.h) and is
// refused here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/file_error.h"
#include "core/platform/file_store.h"

namespace mirn {

// The file the previous settings are kept in: `settings_file` + ".bak".
std::string SettingsBackupName(const std::string& settings_file);

struct SettingsBytes {
  FileError error;     // ok(); ENOENT for a missing file; kNotRegularFile; ENOMEM; ...
  std::string bytes;   // the whole file when error is ok()
};

SettingsBytes ReadSettingsFile(FileStore& files, const std::string& settings_file);

// The lock file beside the settings file: `settings_file` + ".lock".
std::string SettingsLockName(const std::string& settings_file);

// Whether `bytes` can be the settings file's CP932 text: no NUL byte (UTF-16
// holds one in every ASCII character) and no UTF-16 byte-order mark.
bool IsSettingsText(std::string_view bytes);

// Given the file's bytes (nothing when it does not exist), sets *bytes to
// the new ones, or leaves it empty to keep the file as it is; ok(), or an
// error that leaves the file as it is.
using SettingsChange = std::function<FileError(const std::optional<std::string>& old_bytes,
                                               std::optional<std::string>* bytes)>;

// Under the lock: reads the file, hands it to `change` and saves what it
// gives as SaveSettingsFile does. A file that exists and cannot be read, or
// is no CP932 text, is not changed (its error, kNotSettingsText). A lock
// file that cannot be used (core/platform/lock_file.h) is an error about the
// lock file. Returns ok() or the error; the file is as it was on any error.
FileError UpdateSettingsFile(FileStore& files, const std::string& settings_file,
                             const SettingsChange& change);

// Replaces the settings file with `bytes`, keeping `old_bytes` (what the
// file holds now; nothing when it does not exist) as the backup first.
// Returns ok() or the error of the step that failed.
FileError SaveSettingsFile(FileStore& files, const std::string& settings_file,
                           const std::optional<std::string>& old_bytes, std::string_view bytes);

// The value of `key` in the first section `section`, whole (not cut at 255
// bytes); nothing when the file, the section or the key is missing or the
// file cannot be read.
std::optional<std::string> ReadSettingsKey(FileStore& files, const std::string& settings_file,
                                           std::string_view section, std::string_view key);

// Sets `key` of `section` to `value` and saves the file as above. EINVAL for
// the named formats' own section or a name or value holding a line break;
// a file that exists and cannot be read is not replaced (its error).
FileError WriteSettingsKey(FileStore& files, const std::string& settings_file,
                           std::string_view section, std::string_view key,
                           std::string_view value);

}  // namespace mirn
