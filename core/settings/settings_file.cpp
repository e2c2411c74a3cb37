/*
 * Reads, checks and rewrites the settings file as one block of bytes, with access to single keys
 * on top. A change runs through UpdateSettingsFile, which takes the lock, reads the bytes, hands
 * them to the caller's function and passes what it gives to SaveSettingsFile. The file itself is
 * the only state between calls, and failures travel as FileError values.
 */
#include "core/settings/settings_file.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/settings/ini_lines.h"
#include "core/settings/profile_string.h"
#include "core/read/read_whole_file.h"
#include "core/platform/replace_file.h"
#include "core/platform/program_name.h"

namespace mirn {

std::string SettingsBackupName(const std::string& settings_file) { return settings_file + ".bak"; }

SettingsBytes ReadSettingsFile(FileStore& files, const std::string& settings_file) {
  SettingsBytes result;
  ReadFileResult file = ReadWholeFile(files, settings_file, true);
  result.error = std::move(file.error);
  if (!result.error.ok()) return result;
  try {
    result.bytes.assign(file.bytes.data(), file.bytes.size());
  } catch (const std::bad_alloc&) {
    result.error = OutOfMemoryError(settings_file);
  }
  return result;
}

std::string SettingsLockName(const std::string& settings_file) { return settings_file + ".lock"; }

bool IsSettingsText(std::string_view bytes) {
  // UTF-16 text without a single ASCII character may hold no NUL byte, so the byte-order mark is
  // tested as well. An empty file passes both tests.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return false;
  return bytes.find('\0') == std::string_view::npos;
}

FileError SaveSettingsFile(FileStore& files, const std::string& settings_file,
                           const std::optional<std::string>& old_bytes, std::string_view bytes) {
  // The order matters: when the backup fails, the settings file has not been touched yet. Without
  // old bytes this step is skipped and an earlier backup stays; an empty but existing file is
  // still backed up.
  if (old_bytes) {
    if (FileError error = ReplaceFileWith(files, SettingsBackupName(settings_file), *old_bytes,
                                          LinkHandling::kReplaceName);
        !error.ok()) {
      return error;
    }
  }
  return ReplaceFileWith(files, settings_file, bytes);
}

FileError UpdateSettingsFile(FileStore& files, const std::string& settings_file,
                             const SettingsChange& change) {
  const std::string lock_name = SettingsLockName(settings_file);
  FileHandle lock = -1;
  if (const int error = files.Lock(lock_name, &lock); error != 0) {
    // A lock held names the file being rewritten; a lock file that cannot
    // be used (a FIFO, a link, no access) names itself.
    return FileErrorOf(error, error == kLockHeld ? settings_file : lock_name);
  }
  FileError error;
  // The two exceptions a string throws when it cannot grow become an error value here, so that
  // control still reaches Unlock below.
  try {
    const SettingsBytes file = ReadSettingsFile(files, settings_file);
    if (!file.error.ok() && !file.error.Is(ENOENT)) {
      error = file.error;
    } else if (file.error.ok() && !IsSettingsText(file.bytes)) {
      error = OwnFileError(FileErrorCode::kNotSettingsText, settings_file);
    } else {
      // ENOENT gets this far too and becomes nullopt, so the change can tell a missing file from
      // an empty one.
      const std::optional<std::string> old_bytes =
          file.error.ok() ? std::optional<std::string>(file.bytes) : std::nullopt;
      std::optional<std::string> bytes;
      error = change(old_bytes, &bytes);
      // While bytes stays unset nothing is written and the backup is not replaced either; an empty
      // string that was set does get saved.
      if (error.ok() && bytes) error = SaveSettingsFile(files, settings_file, old_bytes, *bytes);
    }
  } catch (const std::bad_alloc&) {
    error = OutOfMemoryError(settings_file);
  } catch (const std::length_error&) {
    error = OutOfMemoryError(settings_file);
  }
  files.Unlock(lock_name, lock);
  return error;
}

std::optional<std::string> ReadSettingsKey(FileStore& files, const std::string& settings_file,
                                           std::string_view section, std::string_view key) {
  const SettingsBytes file = ReadSettingsFile(files, settings_file);
  if (!file.error.ok()) return std::nullopt;
  const std::vector<IniLine> lines = SplitIniLines(file.bytes);
  const auto span = FindIniSection(lines, section);
  if (!span) return std::nullopt;
  const auto at = FindIniKey(lines, *span, key);
  if (!at) return std::nullopt;
  return std::string(lines[*at].value);
}

FileError WriteSettingsKey(FileStore& files, const std::string& settings_file,
                           std::string_view section, std::string_view key,
                           std::string_view value) {
  const auto breaks = [](std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
  };
  // Blanks are trimmed before the comparison, so " Mirn " is refused like "Mirn". A line break
  // would split the entry and let the rest of a value stand as a line of its own, even as a
  // section header.
  if (SameIniName(TrimIniBlanks(section), kIniSection) || breaks(section) || breaks(key) ||
      breaks(value)) {
    return FileErrorOf(EINVAL, settings_file);
  }
  return WritePrivateProfileString(section, key, value, settings_file, files);
}

}  // namespace mirn
