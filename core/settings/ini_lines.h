// The lines of a Windows-style initialization file, as the settings file
// functions and the named formats store both read them: "[section]" lines,
// "key=value" lines and anything else, each kept with its own line end so
// that a rewrite can give back every line it does not change byte for byte.
// A line ends at CR LF, at a lone LF or at a lone CR.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirn {

struct IniLine {
  enum class Kind { kOther, kSection, kKey };
  std::string_view whole;    // with its line end
  std::string_view content;  // without it
  Kind kind = Kind::kOther;
  std::string_view name;   // section or key name, blanks trimmed
  std::string_view value;  // of a key line: every byte after the first "="
};

// The lines of `bytes` (views into it). A UTF-8 byte-order mark at the very
// start is not part of the first line's content (it stays in its `whole`).
std::vector<IniLine> SplitIniLines(std::string_view bytes);

// Names match without regard to the case of ASCII letters; the second byte
// of a double-byte character is compared as it is.
bool SameIniName(std::string_view a, std::string_view b);

std::string_view TrimIniBlanks(std::string_view text);

// Where a section's lines are: its header line and the line after its last
// line (the next section's header, or the end).
struct IniSectionSpan {
  std::size_t header;
  std::size_t end;
};

// The first section named `section`.
std::optional<IniSectionSpan> FindIniSection(const std::vector<IniLine>& lines,
                                             std::string_view section);

// The first line of `key` in the section.
std::optional<std::size_t> FindIniKey(const std::vector<IniLine>& lines,
                                      const IniSectionSpan& span, std::string_view key);

// `line` as it was, with a CR LF added when it has no end (the last line of
// a file may lack one).
void AppendKeptIniLine(std::string& out, const IniLine& line);

// `content` and CR LF.
void AppendNewIniLine(std::string& out, std::string_view content);

}  // namespace mirn
