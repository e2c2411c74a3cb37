/*
 * Turns a message box's text into the command line's form in three steps: split it into lines, cut
 * out the first mention of a known file, then translate and lay out what is left. File names and
 * sentence ends are looked for in the untranslated lines, so the translation must come last.
 */
#include "cli/batch_message.h"

#include <string_view>

#include "cli/messages.h"

namespace mirn {
namespace {

constexpr std::string_view kSentenceEnd = "。";

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string BatchMessageLines(const std::string& text, const std::vector<NamedFile>& files,
                              const std::string& current, const std::string& reason) {
  std::vector<std::string> lines = NonEmptyLines(text);
  std::string file = current;
  bool found = false;
  for (auto line = lines.begin(); line != lines.end() && !found; ++line) {
    for (const NamedFile& named : files) {
      // Every text ends with an empty one, so an empty name would match the first line.
      if (named.used.empty()) continue;
      if (*line == named.used) {
        lines.erase(line);
      } else if (line == lines.begin() && EndsWith(*line, named.used)) {
        line->resize(line->size() - named.used.size());
      } else {
        continue;
      }
      file = named.shown;
      found = true;
      break;
    }
  }
  // Japanese sentences end with their own stop; English ones are joined.
  const std::string joint = MessageLanguage() == Language::kJapanese ? "" : ": ";
  const std::string reason_shown = reason.empty() ? reason : joint + InMessageLanguage(reason);
  std::string head = "mirn-convert: " + file + ": ";
  std::string rest;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = InMessageLanguage(lines[i]);
    if (i == 0) {
      head += line + reason_shown;
    } else if (rest.empty() && EndsWith(lines[i], kSentenceEnd)) {
      // Once a line has gone to `rest`, all later ones follow it there, even full sentences, which
      // keeps the box's order.
      head += joint + line;
    } else {
      rest += line + '\n';
    }
  }
  // With no line left there is nothing to join to, so the reason stands without the joint.
  if (lines.empty()) head += InMessageLanguage(reason);
  return head + '\n' + rest;
}

}  // namespace mirn
