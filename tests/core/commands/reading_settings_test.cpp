/*
 * Follows the heading choice from its saving to the reading options the windows use. The first
 * test passes paths and an in-memory store to the setting functions; the second goes through
 * RememberHeading and PrepareWindowReading, which find the file themselves, so the environment
 * must point at the scratch directory before anything is saved.
 */
#include "core/commands/reading_settings.h"

#include <gtest/gtest.h>

#include "core/settings/state_file.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::MemoryFileStore;
using testing::ScratchDir;

TEST(ReadingSettings, TheHeadingChoiceLivesInTheStateFile) {
  MemoryFileStore files;
  const std::string ini = "/app/Mirn.ini";
  const std::string state = "/state/mirn/state.ini";
  EXPECT_FALSE(HeadingSetting(state, ini, files));  // no file: off
  files.files[ini] = "[Mirn]\r\ntitles=00\r\n";
  EXPECT_FALSE(HeadingSetting(state, ini, files));
  ASSERT_TRUE(SaveHeadingSetting(state, true, files).ok());
  EXPECT_EQ(files.files[state], "[Options]\r\nheading=1\r\n");
  EXPECT_TRUE(HeadingSetting(state, ini, files));
  ASSERT_TRUE(SaveHeadingSetting(state, false, files).ok());
  EXPECT_EQ(files.files[state], "[Options]\r\nheading=0\r\n");
  EXPECT_FALSE(HeadingSetting(state, ini, files));
  // Neither save touched the ini: its bytes are those put in before the first one.
  EXPECT_EQ(files.files[ini], "[Mirn]\r\ntitles=00\r\n");
  files.files[state] = "[options]\r\nHEADING=yes\r\n";
  EXPECT_FALSE(HeadingSetting(state, ini, files));  // only "1" turns it on
}

TEST(ReadingSettings, TheWindowsAskAndTakeTheRememberedHeading) {
  ScratchDir dir;
  SharedData data;
  data.AppDir = dir.path().string();
  PrepareWindowReading(data);
  EXPECT_EQ(data.SrcReading.bare_utf8, ReadingAnswer::kAsk);
  EXPECT_EQ(data.SrcReading.join_quoted_lines, ReadingAnswer::kAsk);
  EXPECT_FALSE(data.SrcReading.heading);
  ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
  ASSERT_TRUE(RememberHeading(true).ok());
  EXPECT_EQ(StateFileName(), dir.File("mirn/state.ini"));
  PrepareWindowReading(data);
  EXPECT_TRUE(data.SrcReading.heading);
  // RememberHeading is given no SharedData, so the new choice reaches SrcReading when
  // PrepareWindowReading next runs.
  ASSERT_TRUE(RememberHeading(false).ok());
  PrepareWindowReading(data);
  EXPECT_FALSE(data.SrcReading.heading);
}

}  // namespace
}  // namespace mirn
