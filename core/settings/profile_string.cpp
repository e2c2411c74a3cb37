/*
 * Reads and sets one key of an initialization file. A read splits the whole file into lines and
 * falls back to the default at each step that finds nothing. A write passes SetIniKey to
 * UpdateSettingsFile as the change to make, so the new text is built from what the file holds
 * under its lock. SetIniKey touches no file itself.
 */
#include "core/settings/profile_string.h"

#include <cerrno>
#include <optional>

#include "core/settings/ini_lines.h"
#include "core/settings/settings_file.h"

namespace mirn {
namespace {

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::size_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, std::string* returned,
                                    const std::string& file_name, FileStore& files) {
  // May come to view data of `file` and `lines` below, so the result is copied into *returned
  // before they go.
  std::string_view value = default_value;
  const SettingsBytes file = ReadSettingsFile(files, file_name);
  if (file.error.ok()) {
    const std::vector<IniLine> lines = SplitIniLines(file.bytes);
    if (const auto span = FindIniSection(lines, section)) {
      if (const auto at = FindIniKey(lines, *span, key)) value = lines[*at].value;
    }
  }
  *returned = std::string(value.substr(0, kProfileValueMax));
  return returned->size();
}

std::string SetIniKey(std::string_view bytes, std::string_view section, std::string_view key,
                      std::string_view value) {
  const std::vector<IniLine> lines = SplitIniLines(bytes);
  std::string key_line(key);
  key_line += '=';
  key_line.append(value);

  std::string out;
  out.reserve(bytes.size() + key_line.size() + section.size() + 8);
  const auto span = FindIniSection(lines, section);
  if (!span) {
    for (const IniLine& line : lines) AppendKeptIniLine(out, line);
    out += '[';
    out.append(section);
    AppendNewIniLine(out, "]");
    AppendNewIniLine(out, key_line);
  } else if (const auto at = FindIniKey(lines, *span, key)) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == *at) {
        AppendNewIniLine(out, key_line);  // in the place of the old line
      } else {
        out.append(lines[i].whole);
      }
    }
  } else {
    // Starts at the header, so a section of blank lines alone gets its key right under the header.
    // With the header at 0, "a=1" at 1, a blank at 2 and the next section at 3, `last` is 1 and
    // the blank still parts the sections.
    std::size_t last = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
      if (!TrimIniBlanks(lines[i].content).empty()) last = i;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == last) {
        AppendKeptIniLine(out, lines[i]);
        AppendNewIniLine(out, key_line);
      } else {
        out.append(lines[i].whole);
      }
    }
  }
  return out;
}

FileError WritePrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view value, const std::string& file_name,
                                    FileStore& files) {
  // A break would turn one value into several lines: "a\r\n[X]" would open a section. SetIniKey
  // does not check this.
  if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) {
    return FileErrorOf(EINVAL, file_name);
  }
  return UpdateSettingsFile(files, file_name,
                            [&](const std::optional<std::string>& old_bytes,
                                std::optional<std::string>* bytes) {
                              *bytes = SetIniKey(old_bytes.value_or(std::string()), section,
                                                 key, value);
                              return FileError();
                            });
}

}  // namespace mirn
