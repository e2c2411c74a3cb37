/*
 * Answers the two informational options of the main program and supplies their texts. Each scan
 * looks at its own option only, so when both are given the caller's order of asking decides which
 * one wins.
 */
#include "core/about/version_text.h"

#include "core/platform/build_info.h"

namespace mirn {

// "--" ends the options, so in "mirn -- --version" the last word is a file name and this returns
// false; "mirn a.csv --version" still returns true.
bool VersionRequested(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--version") return true;
  }
  return false;
}

bool HelpRequested(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

const char* const kMirnHelpText =
    "usage: mirn [FILE...]\n"
    "       mirn --help | --version\n"
    "\n"
    "Opens Mirn's main window (ファイル変換), which converts a CSV or TAB-separated\n"
    "address list into a file laid out for an address book.\n"
    "\n"
    "Each FILE is converted as a file dropped on the window is: it is read as the\n"
    "source (a *.txt file as TAB-separated, any other as comma-separated), then\n"
    "the destination is chosen. When Mirn already runs, the files go to that\n"
    "window, which converts them one after the other; without a FILE a second\n"
    "start is refused.\n"
    "\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "\n"
    "The options of Qt programs (for example -platform offscreen) are understood\n"
    "as well. mirn-convert converts without windows (mirn-convert --help).\n";

// `program` goes in front unchanged, so that different programs can share the text. The line end
// is included.
std::string VersionText(const std::string& program) {
  return program + " (Mirn) " + kMirnVersion + "\n";
}

}  // namespace mirn
