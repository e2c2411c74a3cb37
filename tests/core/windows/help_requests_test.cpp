/*
 * Checks the help file's path and what each help request hands to the desktop. A recording desktop
 * takes the place of a real one and keeps the requests in the order they were made, so they can be
 * compared one by one with a table.
 */
#include "core/windows/help_requests.h"

#include <gtest/gtest.h>

#include "tests/support/recording_desktop.h"

namespace mirn {
namespace {

using testing::RecordingDesktop;

TEST(HelpFilePath, BackslashUnlessTheDirectoryEndsWithOne) {
  struct Case {
    const char* app_dir;
    const char* path;
  };
  // Only a backslash counts as a closing separator. A directory ending in "/" still gets one, so
  // "/" gives "/\Mirn.hlp", and an empty directory gives a path that starts with it.
  const Case cases[] = {
      {"C:\\", "C:\\Mirn.hlp"},
      {"D", "D\\Mirn.hlp"},
      {"C:\\TOOLS", "C:\\TOOLS\\Mirn.hlp"},
      {"/opt/mirn", "/opt/mirn\\Mirn.hlp"},
      {"/", "/\\Mirn.hlp"},
      {"", "\\Mirn.hlp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app_dir);
    EXPECT_EQ(HelpFilePath(c.app_dir), c.path);
  }
}

TEST(HelpRequests, CommandFileAndDataOfEachRequest) {
  RecordingDesktop desktop;
  ShowHelpContents("/opt/mirn", desktop);
  ShowHelpOnHelp(desktop);
  ShowHelpContext("/opt/mirn", kAssignmentHelpContext, desktop);
  ShowHelpContext("/opt/mirn", kItemNameHelpContext, desktop);
  QuitHelp(desktop);

  struct Expected {
    const char* file;
    HelpCommand command;
    std::uint32_t data;
  };
  // The rows follow the order of the calls above. Help on help and quit name no file, and only a
  // context request carries a number.
  const Expected expected[] = {
      {"/opt/mirn\\Mirn.hlp", HelpCommand::kIndex, 0},
      {"", HelpCommand::kHelpOnHelp, 0},
      {"/opt/mirn\\Mirn.hlp", HelpCommand::kContext, 4000},
      {"/opt/mirn\\Mirn.hlp", HelpCommand::kContext, 6000},
      {"", HelpCommand::kQuit, 0},
  };
  // Stops the test on a mismatch, since the loop indexes both lists with one counter.
  ASSERT_EQ(desktop.help.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(desktop.help[i].help_file, expected[i].file);
    EXPECT_EQ(desktop.help[i].command, expected[i].command);
    EXPECT_EQ(desktop.help[i].data, expected[i].data);
  }
  // The numbers themselves are pinned, so reordering the enumerators fails here.
  EXPECT_EQ(static_cast<int>(HelpCommand::kContext), 1);
  EXPECT_EQ(static_cast<int>(HelpCommand::kQuit), 2);
  EXPECT_EQ(static_cast<int>(HelpCommand::kIndex), 3);
  EXPECT_EQ(static_cast<int>(HelpCommand::kHelpOnHelp), 4);
}

}  // namespace
}  // namespace mirn
