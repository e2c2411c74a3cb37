/*
 * Keeps the short list of sources converted last. Loading takes the state file's section and turns
 * to the settings file only when that section is absent; writing goes to the state file alone.
 * Remembering a source is a load, a reorder in memory and a write, and it stops at a failed load.
 * The last two functions prepare a new entry's name and mode.
 */
#include "core/settings/recent_sources.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/settings/ini_lines.h"
#include "core/settings/profile_string.h"
#include "core/settings/settings_file.h"
#include "core/fields/conv_mode.h"
#include "core/settings/state_file.h"

namespace mirn {
namespace {

// Keys count from 1, list positions from 0: position 0 is key "1".
std::string Key(std::size_t i) { return std::to_string(i + 1); }

// Takes "0,name" or "1,name" with at least one byte of name; anything else is skipped, so later
// entries move up. Only the first comma parts the value: "0,/a,b.csv" names "/a,b.csv".
void AddEntry(std::string_view value, std::vector<RecentSource>& list) {
  if (value.size() < 3 || (value[0] != '0' && value[0] != '1') || value[1] != ',') return;
  list.push_back({value[0] == '1' ? kTabMode : kCommaMode, std::string(value.substr(2))});
}

}  // namespace

// Entries match by file name alone, so a source converted in another mode replaces its old entry.
// From a, b, c, d, adding c gives c, a, b, d; adding e gives e, a, b, c.
std::vector<RecentSource> AddRecentSource(std::vector<RecentSource> list, RecentSource source) {
  std::erase_if(list, [&](const RecentSource& r) { return r.file_name == source.file_name; });
  list.insert(list.begin(), std::move(source));
  if (list.size() > kMaxRecentSources) list.resize(kMaxRecentSources);
  return list;
}

RecentList LoadRecentSources(const std::string& state_file, const std::string& ini_file,
                             FileStore& files) {
  RecentList recent;
  const StateFile state = StateFile::Read(files, state_file);
  if (!(recent.error = state.read_error()).ok()) return recent;
  // The section's presence decides, not its entries: one without a readable entry gives an empty
  // list, not the settings file's.
  if (state.HasSection(kRecentSection)) {
    for (std::size_t i = 0; i < kMaxRecentSources; ++i) {
      AddEntry(state.Value(kRecentSection, Key(i)).value_or(""), recent.list);
    }
    return recent;
  }
  // The list an older Mirn kept in the settings file, read once, whole.
  const SettingsBytes ini = ReadSettingsFile(files, ini_file);
  // A missing settings file is an empty list, not an error; an error here would keep
  // RememberRecentSource from ever writing a first entry.
  if (ini.error.Is(ENOENT)) return recent;
  if (!(recent.error = ini.error).ok()) return recent;
  const std::vector<IniLine> lines = SplitIniLines(ini.bytes);
  const auto span = FindIniSection(lines, kRecentSection);
  if (!span) return recent;
  for (std::size_t i = 0; i < kMaxRecentSources; ++i) {
    if (const auto at = FindIniKey(lines, *span, Key(i))) {
      AddEntry(lines[*at].value.substr(0, kProfileValueMax), recent.list);
    }
  }
  return recent;
}

std::vector<RecentSource> ReadRecentSources(const std::string& state_file,
                                            const std::string& ini_file, FileStore& files) {
  return LoadRecentSources(state_file, ini_file, files).list;
}

FileError RememberRecentSource(const std::string& state_file, const std::string& ini_file,
                               RecentSource source, FileStore& files) {
  const RecentList recent = LoadRecentSources(state_file, ini_file, files);
  if (!recent.error.ok()) return recent.error;
  return WriteRecentSources(state_file, AddRecentSource(recent.list, std::move(source)), files);
}

FileError WriteRecentSources(const std::string& state_file,
                             const std::vector<RecentSource>& list, FileStore& files) {
  StateFile state = StateFile::Read(files, state_file);
  StateEntries entries;
  for (std::size_t i = 0; i < list.size() && i < kMaxRecentSources; ++i) {
    // The form AddEntry reads back: a TAB source /home/a.txt in first place becomes key "1" with
    // value "1,/home/a.txt".
    entries.push_back({Key(i), (list[i].conv_mode == kTabMode ? "1," : "0,") + list[i].file_name});
  }
  // A file name with a line break cannot be kept; the list stays as it was.
  if (!state.SetSection(kRecentSection, entries)) return FileErrorOf(EINVAL, state_file);
  return state.Save(files);
}

// Leading "./" parts go, "../" parts stay: in /home/u, "././a.csv" becomes /home/u/a.csv and
// "../a.csv" becomes /home/u/../a.csv. With no current directory the name comes back as given.
std::string AbsoluteSourceName(const std::string& file_name, const std::string& current_dir) {
  if (file_name.empty() || file_name[0] == '/' || current_dir.empty()) return file_name;
  std::string name = file_name;
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  return current_dir + (current_dir.back() == '/' ? "" : "/") + name;
}

ConvMode ModeForSourceName(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  if (base.size() < 5) return kCommaMode;  // a bare ".txt" is a hidden file's name
  std::string ext(base.substr(base.size() - 4));
  // Lowers ASCII letters by hand, so the result does not hang on the locale.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return ext == ".txt" ? kTabMode : kCommaMode;
}

}  // namespace mirn
