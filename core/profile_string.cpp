#include "core/profile_string.h"

#include <cerrno>
#include <optional>
#include <vector>

namespace mirn {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case of ASCII letters aside; the second byte of a double-byte character
// may look like a letter and is compared as it is.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// The first "]" that is not the second byte of a double-byte character.
std::size_t FindClosingBracket(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (text[i] == ']') {
      return i;
    }
  }
  return std::string_view::npos;
}

struct Line {
  enum class Kind { kOther, kSection, kKey };
  std::string_view whole;    // with its line end
  std::string_view content;  // without it
  Kind kind = Kind::kOther;
  std::string_view name;   // section or key name, blanks trimmed
  std::string_view value;  // of a key line
};

Line ClassifyLine(std::string_view whole) {
  Line line;
  line.whole = whole;
  std::string_view content = whole;
  if (!content.empty() && content.back() == '\n') content.remove_suffix(1);
  if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
  line.content = content;
  std::string_view rest = content;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '[') {
    rest.remove_prefix(1);
    line.kind = Line::Kind::kSection;
    line.name = TrimBlanks(rest.substr(0, FindClosingBracket(rest)));
  } else if (const std::size_t eq = content.find('='); eq != std::string_view::npos) {
    line.kind = Line::Kind::kKey;
    line.name = TrimBlanks(content.substr(0, eq));
    line.value = content.substr(eq + 1);
  }
  return line;
}

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    lines.push_back(ClassifyLine(bytes.substr(start, end - start)));
    start = end;
  }
  return lines;
}

// Where a section's lines are: its header line and the line after its last
// line (the next section's header, or the end).
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != Line::Kind::kSection || !SameName(lines[i].name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && lines[end].kind != Line::Kind::kSection) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, const SectionSpan& span,
                                   std::string_view key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    if (lines[i].kind == Line::Kind::kKey && SameName(lines[i].name, key)) return i;
  }
  return std::nullopt;
}

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

void AppendLine(std::string& out, std::string_view content) {
  out.append(content);
  out.append("\r\n");
}

// A kept line as it was; the last line of a file may lack its end, and gets
// one when a line follows it. A last line ending in a bare CR gets only the
// LF: a second CR would become part of the line ("[Mirn]\r" is no longer
// the section "Mirn").
void AppendKeptLine(std::string& out, const Line& line) {
  out.append(line.whole);
  if (line.whole.empty()) {
    out.append("\r\n");
  } else if (line.whole.back() == '\r') {
    out.push_back('\n');
  } else if (line.whole.back() != '\n') {
    out.append("\r\n");
  }
}

}  // namespace

std::size_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, std::string* returned,
                                    const std::string& file_name, FileStore& files) {
  std::string bytes;
  std::string_view value = default_value;
  if (files.Read(file_name, &bytes) == 0) {
    const std::vector<Line> lines = SplitLines(bytes);
    if (const auto span = FindSection(lines, section)) {
      if (const auto at = FindKey(lines, *span, key)) value = lines[*at].value;
    }
  }
  *returned = std::string(value.substr(0, kProfileValueMax));
  return returned->size();
}

int WritePrivateProfileString(std::string_view section, std::string_view key,
                              std::string_view value, const std::string& file_name,
                              FileStore& files) {
  if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) return EINVAL;
  std::string bytes;
  if (const int error = files.Read(file_name, &bytes); error != 0 && error != ENOENT) {
    return error;
  }
  const std::vector<Line> lines = SplitLines(bytes);
  std::string key_line(key);
  key_line += '=';
  key_line.append(value);

  std::string out;
  out.reserve(bytes.size() + key_line.size() + section.size() + 8);
  const auto span = FindSection(lines, section);
  if (!span) {
    for (const Line& line : lines) AppendKeptLine(out, line);
    out += '[';
    out.append(section);
    AppendLine(out, "]");
    AppendLine(out, key_line);
  } else if (const auto at = FindKey(lines, *span, key)) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == *at) {
        AppendLine(out, key_line);
      } else {
        out.append(lines[i].whole);
      }
    }
  } else {
    std::size_t last = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
      if (!TrimBlanks(lines[i].content).empty()) last = i;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == last) {
        AppendKeptLine(out, lines[i]);
        AppendLine(out, key_line);
      } else {
        out.append(lines[i].whole);
      }
    }
  }

  const std::string scratch = file_name + ".tmp";
  if (const int error = files.Write(scratch, out); error != 0) {
    files.Remove(scratch);
    return error;
  }
  if (const int error = files.Rename(scratch, file_name); error != 0) {
    files.Remove(scratch);
    return error;
  }
  return 0;
}

}  // namespace mirn
