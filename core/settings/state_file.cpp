/*
 * Finds, reads, edits and saves the program's remembered state, held in memory as the raw text of
 * an INI file. Read fills bytes_ or records why it could not; the lookups split that text afresh
 * on each call, so they see an edit at once. Set and SetSection replace the text in memory, and
 * only Save touches the disk. An error recorded by Read makes Save refuse.
 */
#include "core/settings/state_file.h"

#include <cerrno>
#include <cstdlib>

#include "core/settings/ini_lines.h"
#include "core/settings/profile_string.h"
#include "core/read/read_whole_file.h"
#include "core/platform/private_dir.h"
#include "core/platform/replace_file.h"

namespace mirn {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string KeyLine(const StateEntry& entry) { return entry.key + "=" + entry.value; }

}  // namespace

// The slash is added only when missing: "/s" and "/s/" both give "/s/mirn/state.ini", and a home
// of "/home/u" gives "/home/u/.local/state/mirn/state.ini". Only the first argument has to be
// absolute.
std::string StateFileNameFor(const std::string& xdg_state_home, const std::string& home) {
  std::string dir;
  if (!xdg_state_home.empty() && xdg_state_home.front() == '/') {
    dir = xdg_state_home + (xdg_state_home.back() == '/' ? "" : "/");
  } else if (!home.empty()) {
    dir = home + (home.back() == '/' ? "" : "/") + ".local/state/";
  } else {
    return "";
  }
  return dir + "mirn/state.ini";
}

std::string StateFileName() {
  return StateFileNameFor(Environment("XDG_STATE_HOME"), Environment("HOME"));
}

StateFile StateFile::Read(FileStore& files, const std::string& file_name) {
  StateFile state;
  state.file_name_ = file_name;
  if (file_name.empty()) return state;
  // Nothing another user keeps is read, nor ever saved over.
  const std::string dir = DirectoryOf(file_name);
  // A missing folder is no error here, since Save makes it. Any other unusable folder is recorded,
  // which also blocks a later Save.
  if (const PrivateDir found = CheckPrivateDirectory(files, dir, files.Process().user);
      !found.usable() && found.state != PrivateDirState::kMissing) {
    state.read_error_ = FileErrorOf(found.StoreResult(), dir);
    return state;
  }
  // A link another user planted is not followed: the state is empty, and
  // saving it replaces the link.
  std::string target;
  if (files.ResolveLinks(file_name, &target) == kUntrustedLink) return state;
  ReadFileResult file = ReadWholeFile(files, file_name, true);
  // Returns before read_error_ is set, so a state that has no file yet can be saved; every other
  // read error is kept by the next line.
  if (file.error.Is(ENOENT)) return state;
  state.read_error_ = file.error;
  if (file.ok()) state.bytes_.assign(file.bytes.data(), file.bytes.size());
  return state;
}

bool StateFile::HasSection(std::string_view section) const {
  return FindIniSection(SplitIniLines(bytes_), section).has_value();
}

std::optional<std::string> StateFile::Value(std::string_view section, std::string_view key) const {
  const std::vector<IniLine> lines = SplitIniLines(bytes_);
  const auto span = FindIniSection(lines, section);
  if (!span) return std::nullopt;
  const auto at = FindIniKey(lines, *span, key);
  if (!at) return std::nullopt;
  return std::string(lines[*at].value);
}

StateEntries StateFile::Section(std::string_view section) const {
  const std::vector<IniLine> lines = SplitIniLines(bytes_);
  StateEntries entries;
  const auto span = FindIniSection(lines, section);
  // A missing section and one without keys both give an empty list; HasSection tells them apart.
  if (!span) return entries;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    if (lines[i].kind != IniLine::Kind::kKey) continue;
    entries.push_back({std::string(lines[i].name), std::string(lines[i].value)});
  }
  return entries;
}

bool StateFile::CanKeep(std::string_view section, std::string_view key, std::string_view value) {
  const auto breaks = [](std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
  };
  const auto trimmed = [](std::string_view name) {
    return !name.empty() && TrimIniBlanks(name) == name;
  };
  // The order counts: trimmed(key) refuses an empty key, so key.front() below has a character to
  // look at. A key starting with "[" would look like a section header in the file.
  return trimmed(section) && trimmed(key) && !breaks(section) && !breaks(key) && !breaks(value) &&
         section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos &&
         key.front() != '[';
}

bool StateFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (!CanKeep(section, key, value)) return false;
  bytes_ = SetIniKey(bytes_, section, key, value);
  return true;
}

bool StateFile::SetSection(std::string_view section, const StateEntries& entries) {
  for (const StateEntry& entry : entries) {
    if (!CanKeep(section, entry.key, entry.value)) return false;
  }
  // With no entries the loop above tests nothing, so the section name is tested here with a
  // harmless key and value.
  if (!CanKeep(section, "k", "")) return false;
  const std::vector<IniLine> lines = SplitIniLines(bytes_);
  const auto span = FindIniSection(lines, section);
  std::string out;
  const auto append_entries = [&] {
    for (const StateEntry& entry : entries) AppendNewIniLine(out, KeyLine(entry));
  };
  if (!span) {
    for (const IniLine& line : lines) AppendKeptIniLine(out, line);
    out += '[';
    out.append(section);
    AppendNewIniLine(out, "]");
    append_entries();
  } else {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == span->header) {
        AppendKeptIniLine(out, lines[i]);
        append_entries();
      } else if (i < span->header || i >= span->end) {
        out.append(lines[i].whole);
      }
    }
  }
  bytes_ = std::move(out);
  return true;
}

FileError StateFile::Save(FileStore& files) const {
  if (file_name_.empty()) return FileErrorOf(ENOENT);
  // Save never clears this error, so a state that failed to read stays unsaveable until a new Read
  // succeeds.
  if (!read_error_.ok()) return read_error_;
  const std::string dir = DirectoryOf(file_name_);
  // For an absolute name the folders above the state's own are made first, because the next step
  // is given only the last one.
  if (dir.front() == '/') {
    if (const int error = MakeDirectories(files, DirectoryOf(dir), 0700); error != 0) {
      return FileErrorOf(error, DirectoryOf(dir));
    }
  }
  // Its folder is the user's own and closed to others, so that no one else
  // can plant anything there; a link at its name is replaced, never written
  // through.
  if (const PrivateDir made = MakePrivateDirectory(files, dir, files.Process().user);
      !made.usable()) {
    return FileErrorOf(made.StoreResult(), dir);
  }
  return ReplaceFileWith(files, file_name_, bytes_, LinkHandling::kReplaceName);
}

}  // namespace mirn
