// The batch command's form of a message box: "mirn-convert: FILE: reason",
// its sentences on one line, in the message language (cli/messages.h): the
// box's own Japanese words, or their English.
#pragma once

#include <string>
#include <vector>

namespace mirn {

// A file the command works on: the name its messages carry (a pipe's name
// for standard input) and the name to show ("標準入力", or as given).
struct NamedFile {
  std::string used;
  std::string shown;
};

// The lines for a message box's `text`. The file is the one of `files` the
// text names (on a line of its own, or at the end of its first line), else
// `current`. The lines that end a sentence follow the first on its line;
// from the first other line on (a list in the box) the lines follow as they
// stand.
// `reason`, when not empty, is added after the first sentence (a FileError's
// Japanese is shown in the message language).
std::string BatchMessageLines(const std::string& text, const std::vector<NamedFile>& files,
                              const std::string& current, const std::string& reason = {});

}  // namespace mirn
