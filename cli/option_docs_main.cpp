// mirn-convert-docs: writes, at build time, what the table of options
// describes outside the program.
//   mirn-convert-docs man PAGE OUT   PAGE with its lines `.\" SYNOPSIS` and
//                                    `.\" OPTIONS` replaced by those sections
//   mirn-convert-docs man-ja PAGE OUT  the same, the sections in Japanese
//   mirn-convert-docs bash OUT       the bash completion script
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/option_table.h"

namespace {

constexpr const char* kSynopsisMarker = ".\\\" SYNOPSIS";
constexpr const char* kOptionsMarker = ".\\\" OPTIONS";

bool WriteFile(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "bash" && argc == 3) return WriteFile(argv[2], mirn::BashCompletionScript()) ? 0 : 1;
  if ((what == "man" || what == "man-ja") && argc == 4) {
    const mirn::Language language =
        what == "man-ja" ? mirn::Language::kJapanese : mirn::Language::kEnglish;
    std::ifstream in(argv[2], std::ios::binary);
    std::string page, line;
    bool synopsis = false, options = false;
    while (std::getline(in, line)) {
      if (line == kSynopsisMarker) {
        page += mirn::ManSynopsisSection(language);
        synopsis = true;
      } else if (line == kOptionsMarker) {
        page += mirn::ManOptionsSection(language);
        options = true;
      } else {
        page += line + '\n';
      }
    }
    if (!in.eof() || !synopsis || !options) {
      std::cerr << "mirn-convert-docs: " << argv[2] << ": lacks a line " << kSynopsisMarker
                << " and " << kOptionsMarker << '\n';
      return 1;
    }
    return WriteFile(argv[3], page) ? 0 : 1;
  }
  std::cerr << "usage: mirn-convert-docs man PAGE OUT | man-ja PAGE OUT | bash OUT\n";
  return 2;
}
