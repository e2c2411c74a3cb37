/*
 * Runs the search for the help and version options over small argument lists and checks how the
 * help text opens.
 */
#include "core/about/version_text.h"

#include <gtest/gtest.h>

namespace mirn {
namespace {

// --help and --version count before "--" only: after it they are file names.
TEST(ProgramOptions, HelpAndVersionBeforeTheEndOfOptions) {
  using Args = std::vector<std::string>;
  struct Case {
    Args args;
    bool help;
    bool version;
  };
  // An option counts after a file name too, as long as no "--" comes before it. The whole word
  // must match, so "--helpful" is not a request for help.
  const Case cases[] = {
      {{}, false, false},
      {{"meibo.csv"}, false, false},
      {{"--help"}, true, false},
      {{"-h", "meibo.csv"}, true, false},
      {{"meibo.csv", "--version"}, false, true},
      {{"--", "--help", "--version"}, false, false},
      {{"--helpful"}, false, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    EXPECT_EQ(HelpRequested(c.args), c.help) << shown;
    EXPECT_EQ(VersionRequested(c.args), c.version) << shown;
  }
  EXPECT_TRUE(std::string(kMirnHelpText).starts_with("usage: mirn [FILE...]\n"));
}

}  // namespace
}  // namespace mirn
