// The sources converted last, newest first, kept in a section of the state
// file (core/state_file.h), so that the settings file is never written for
// them:
//   [Recent]
//   1=0,/home/user/meibo.csv
// The value is the conversion mode (0 comma, 1 TAB) and the file name as
// the file system spells it. A key with an empty value is no entry. An older
// Mirn kept the same section in the settings file; it is read from there
// until the state file holds the list, and never written there again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields/conv_mode.h"
#include "core/platform/file_error.h"
#include "core/platform/file_store.h"

namespace mirn {

inline constexpr const char* kRecentSection = "Recent";
inline constexpr std::size_t kMaxRecentSources = 4;

struct RecentSource {
  ConvMode conv_mode = kCommaMode;
  std::string file_name;
  bool operator==(const RecentSource&) const = default;
};

// `source` first, an older entry of the same file name dropped, at most four.
std::vector<RecentSource> AddRecentSource(std::vector<RecentSource> list, RecentSource source);

// The list in the state file `state_file`; while it holds none, the one in
// the settings file `ini_file` (empty when neither has the section);
// entries that cannot be read are left out.
std::vector<RecentSource> ReadRecentSources(const std::string& state_file,
                                            const std::string& ini_file,
                                            FileStore& files = SystemFileStore());

struct RecentList {
  FileError error;  // of a file that exists and could not be read
  std::vector<RecentSource> list;
};

// The same list, or the error of a state file, or of the settings file it
// falls back to, that exists and could not be read: a failed read is never
// taken for an empty list.
RecentList LoadRecentSources(const std::string& state_file, const std::string& ini_file,
                             FileStore& files = SystemFileStore());

// Puts `source` at the top of the list and keeps it (WriteRecentSources);
// when the list could not be read, nothing is written (its error), so no
// entry is lost to a failed read.
FileError RememberRecentSource(const std::string& state_file, const std::string& ini_file,
                               RecentSource source, FileStore& files = SystemFileStore());

// Keeps the list in the state file, in one save; the rest of the state
// stays as it was. Returns ok() or the error of the failure (the old state
// stays).
FileError WriteRecentSources(const std::string& state_file,
                             const std::vector<RecentSource>& list,
                             FileStore& files = SystemFileStore());

// The file name to keep for a source chosen as `file_name`: made absolute
// against `current_dir`, so that the entry still names the file when the
// current directory has changed.
std::string AbsoluteSourceName(const std::string& file_name, const std::string& current_dir);

// The conversion mode for a file given without a chooser (dropped, or named
// on the command line): TAB for the TAB type's "*.txt" (any case of the
// letters), comma otherwise (a comma source's lines that hold TABs are
// split at their TABs anyway).
ConvMode ModeForSourceName(std::string_view file_name);

}  // namespace mirn
