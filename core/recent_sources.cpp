/*
 * Keeps a short most-recently-used list in numbered keys of one section of the settings file.
 * RecentSourcesIn turns the file's bytes into a list, AddRecentSource reorders it, and Value gives
 * the text written back, so the form Value writes and the form RecentSourcesIn accepts must stay
 * in step. RememberRecentSource does all three inside a single update, while WriteRecentSources
 * saves a finished list key by key. The last two functions work on a file name alone and touch no
 * file.
 */
#include "core/recent_sources.h"

#include <algorithm>
#include <cerrno>

#include "core/ini_lines.h"
#include "core/profile_string.h"
#include "core/settings_file.h"
#include "core/shared_data.h"

namespace mirn {
namespace {

// The list counts from 0 and the keys from 1, so list[0] is stored under "1".
std::string Key(std::size_t i) { return std::to_string(i + 1); }

// An index past the end gives an empty value, which blanks a key left over from a longer list.
std::string Value(const std::vector<RecentSource>& list, std::size_t i) {
  if (i >= list.size()) return std::string();
  return (list[i].conv_mode == kTabMode ? "1," : "0,") + list[i].file_name;
}

bool HoldsLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::vector<RecentSource> AddRecentSource(std::vector<RecentSource> list, RecentSource source) {
  // The mode is not compared, so a file converted again in the other mode replaces its old entry.
  // With a, b, c, d in the list, adding c gives c, a, b, d: erasing first keeps d from being cut
  // off.
  std::erase_if(list, [&](const RecentSource& r) { return r.file_name == source.file_name; });
  list.insert(list.begin(), std::move(source));
  if (list.size() > kMaxRecentSources) list.resize(kMaxRecentSources);
  return list;
}

std::vector<RecentSource> RecentSourcesIn(std::string_view ini_bytes) {
  std::vector<RecentSource> list;
  const std::vector<IniLine> lines = SplitIniLines(ini_bytes);
  const auto span = FindIniSection(lines, kRecentSection);
  if (!span) return list;
  for (std::size_t i = 0; i < kMaxRecentSources; ++i) {
    const auto at = FindIniKey(lines, *span, Key(i));
    // A gap does not end the list: with keys 1 and 3 alone, two entries come back.
    if (!at) continue;
    const std::string_view value = lines[*at].value.substr(0, kProfileValueMax);
    // Three bytes are the least that hold a mode digit, a comma and a name, so the blanked keys
    // drop out here.
    if (value.size() < 3 || (value[0] != '0' && value[0] != '1') || value[1] != ',') continue;
    list.push_back({value[0] - '0', std::string(value.substr(2))});
  }
  return list;
}

RecentList LoadRecentSources(const std::string& ini_file, FileStore& files) {
  RecentList recent;
  const SettingsBytes file = ReadSettingsFile(files, ini_file);
  if (file.error == ENOENT) return recent;
  recent.error = file.error;
  if (file.error == 0) recent.list = RecentSourcesIn(file.bytes);
  return recent;
}

std::vector<RecentSource> ReadRecentSources(const std::string& ini_file, FileStore& files) {
  return LoadRecentSources(ini_file, files).list;
}

int RememberRecentSource(const std::string& ini_file, RecentSource source, FileStore& files) {
  // A line break would end the value early and leave the rest of the name as a line of its own.
  if (HoldsLineBreak(source.file_name)) return EINVAL;
  return UpdateSettingsFile(
      files, ini_file, [&](const std::optional<std::string>& old_bytes, std::string* bytes) {
        // The list comes from the bytes handed in by the update, not from an earlier read, so
        // entries saved in between are kept.
        const std::vector<RecentSource> list = AddRecentSource(
            old_bytes ? RecentSourcesIn(*old_bytes) : std::vector<RecentSource>{}, source);
        *bytes = old_bytes.value_or(std::string());
        for (std::size_t i = 0; i < kMaxRecentSources; ++i) {
          *bytes = SetIniKey(*bytes, kRecentSection, Key(i), Value(list, i));
        }
        return 0;
      });
}

int WriteRecentSources(const std::string& ini_file, const std::vector<RecentSource>& list,
                       FileStore& files) {
  for (std::size_t i = 0; i < kMaxRecentSources; ++i) {
    // The first failure ends the loop, with the keys before it already written.
    if (const int error =
            WritePrivateProfileString(kRecentSection, Key(i), Value(list, i), ini_file, files)) {
      return error;
    }
  }
  return 0;
}


std::string AbsoluteSourceName(const std::string& file_name, const std::string& current_dir) {
  if (file_name.empty() || file_name[0] == '/' || current_dir.empty()) return file_name;
  // With "/home/u" as the current directory, "././a.csv" becomes "/home/u/a.csv"; a leading "../"
  // stays in the name.
  std::string name = file_name;
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  return current_dir + (current_dir.back() == '/' ? "" : "/") + name;
}

int ModeForSourceName(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  if (base.size() < 5) return kCommaMode;  // a bare ".txt" is a hidden file's name
  std::string ext(base.substr(base.size() - 4));
  // Folds ASCII letters alone, so the result does not depend on the locale.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return ext == ".txt" ? kTabMode : kCommaMode;
}

}  // namespace mirn
