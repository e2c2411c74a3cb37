// The sources converted last, newest first, kept in a section of their own
// in the settings file so that the named formats' keys never see them:
//   [Recent]
//   1=0,/home/user/meibo.csv
// The value is the conversion mode (0 comma, 1 TAB) and the file name as
// the file system spells it. A key with an empty value is no entry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_store.h"

namespace mirn {

inline constexpr const char* kRecentSection = "Recent";
inline constexpr std::size_t kMaxRecentSources = 4;

struct RecentSource {
  int conv_mode = 0;
  std::string file_name;
  bool operator==(const RecentSource&) const = default;
};

// `source` first, an older entry of the same file name dropped, at most four.
std::vector<RecentSource> AddRecentSource(std::vector<RecentSource> list, RecentSource source);

// The list in the bytes of a settings file; entries that cannot be read are
// left out.
std::vector<RecentSource> RecentSourcesIn(std::string_view ini_bytes);

struct RecentList {
  int error = 0;  // of a settings file that exists and could not be read
  std::vector<RecentSource> list;
};

// The list in `ini_file` (empty when the file or the section is missing). A
// file that cannot be read is its error, never an empty list.
RecentList LoadRecentSources(const std::string& ini_file, FileStore& files = SystemFileStore());

// The list to show: LoadRecentSources' list (nothing when it failed).
std::vector<RecentSource> ReadRecentSources(const std::string& ini_file,
                                            FileStore& files = SystemFileStore());

// Puts `source` at the top of the list in `ini_file`, read and saved in one
// step under the settings file's lock: a file that cannot be read is not
// written (its error), so no entry is lost to a failed read.
int RememberRecentSource(const std::string& ini_file, RecentSource source,
                         FileStore& files = SystemFileStore());

// Writes all four keys (empty past the list's end); the rest of the file
// stays as it was. Returns 0 or the errno of the failure.
int WriteRecentSources(const std::string& ini_file, const std::vector<RecentSource>& list,
                       FileStore& files = SystemFileStore());

// The file name to keep for a source chosen as `file_name`: made absolute
// against `current_dir`, so that the entry still names the file when the
// current directory has changed.
std::string AbsoluteSourceName(const std::string& file_name, const std::string& current_dir);

// The conversion mode for a file given without a chooser (dropped, or named
// on the command line): TAB for the TAB type's "*.txt" (any case of the
// letters), comma otherwise (a comma source's lines that hold TABs are
// split at their TABs anyway).
int ModeForSourceName(std::string_view file_name);

}  // namespace mirn
