/*
 * Cuts the bytes of an initialization file into classified lines and finds sections and keys among
 * them by index. A caller splits first, looks up a section, then passes its span to FindIniKey
 * with the same vector, since the indexes mean nothing in another one. The lines are views, so the
 * bytes must outlive them. The two Append functions build the text of a rewritten file.
 */
#include "core/settings/ini_lines.h"

#include "core/text/ascii_case.h"
#include "core/text/cp932.h"

namespace mirn {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first "]" that is not the second byte of a double-byte character.
std::size_t FindClosingBracket(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(text[i]))) {
      // The second byte of a CP932 character can be 0x5D, the code of "]", so it is stepped over
      // without a look.
      ++i;
    } else if (text[i] == ']') {
      return i;
    }
  }
  // ClassifyLine passes this to substr as a length, so a header without its bracket is named by
  // the rest of the line.
  return std::string_view::npos;
}

IniLine ClassifyLine(std::string_view whole, std::string_view content) {
  IniLine line;
  line.whole = whole;
  line.content = content;
  std::string_view rest = content;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  // Tested before the "=", so "[a=b]" is a section and not a key.
  if (!rest.empty() && rest.front() == '[') {
    rest.remove_prefix(1);
    line.kind = IniLine::Kind::kSection;
    line.name = TrimIniBlanks(rest.substr(0, FindClosingBracket(rest)));
  } else if (const std::size_t eq = content.find('='); eq != std::string_view::npos) {
    line.kind = IniLine::Kind::kKey;
    line.name = TrimIniBlanks(content.substr(0, eq));
    // The value is not trimmed: "a = b" has the name "a" and the value " b".
    line.value = content.substr(eq + 1);
  }
  return line;
}

}  // namespace

std::string_view TrimIniBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameIniName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A pair must match exactly, because its second byte may have the code of an ASCII letter and
    // folding would equate two different characters. A lead byte at the very end has no partner
    // and is compared like a single byte.
    if (IsCp932LeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

std::vector<IniLine> SplitIniLines(std::string_view bytes) {
  std::vector<IniLine> lines;
  std::size_t start = 0;
  const std::size_t skip = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
  // Bytes that end in a line end give no extra empty line after it.
  while (start < bytes.size()) {
    // The mark is left out of the content so that a "[" right after it is still seen as the start
    // of a header.
    const std::size_t content_start = start == 0 ? skip : start;
    std::size_t end = bytes.find_first_of("\r\n", content_start);
    std::size_t next = bytes.size();
    if (end == std::string_view::npos) {
      end = bytes.size();
    } else {
      // CR LF is one end, but LF CR is two: "a\n\rb" gives "a", an empty line and "b".
      next = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    }
    lines.push_back(ClassifyLine(bytes.substr(start, next - start),
                                 bytes.substr(content_start, end - content_start)));
    start = next;
  }
  return lines;
}

std::optional<IniSectionSpan> FindIniSection(const std::vector<IniLine>& lines,
                                             std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != IniLine::Kind::kSection || !SameIniName(lines[i].name, section)) continue;
    // The header itself is not counted as content; a section with no lines has end equal to header
    // + 1.
    std::size_t end = i + 1;
    while (end < lines.size() && lines[end].kind != IniLine::Kind::kSection) ++end;
    return IniSectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindIniKey(const std::vector<IniLine>& lines,
                                      const IniSectionSpan& span, std::string_view key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    if (lines[i].kind == IniLine::Kind::kKey && SameIniName(lines[i].name, key)) return i;
  }
  return std::nullopt;
}

void AppendKeptIniLine(std::string& out, const IniLine& line) {
  out.append(line.whole);
  // A content never holds a CR or LF: a line that ends in one has its end.
  if (line.whole.empty() || (line.whole.back() != '\n' && line.whole.back() != '\r')) {
    out.append("\r\n");
  }
}

void AppendNewIniLine(std::string& out, std::string_view content) {
  out.append(content);
  out.append("\r\n");
}

}  // namespace mirn
