/*
 * Checks that the heading choice survives saving and reading back through Mirn.ini, first byte for
 * byte in a memory store, then from a scratch directory on disk when a window's reading is
 * prepared.
 */
#include "core/reading_settings.h"

#include <gtest/gtest.h>

#include "tests/support/memory_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::MemoryFileStore;
using testing::ScratchDir;

TEST(ReadingSettings, TheHeadingChoiceLivesInASectionOfItsOwn) {
  MemoryFileStore files;
  const std::string ini = "/app/Mirn.ini";
  EXPECT_FALSE(HeadingSetting(ini, files));  // no file: off
  files.files[ini] = "[Mirn]\r\ntitles=00\r\n";
  EXPECT_FALSE(HeadingSetting(ini, files));
  ASSERT_EQ(SaveHeadingSetting(ini, true, files), 0);
  // The whole file is compared, so a save that disturbed the [Mirn] section or its CRLF line ends
  // fails here.
  EXPECT_EQ(files.files[ini], "[Mirn]\r\ntitles=00\r\n[Options]\r\nheading=1\r\n");
  EXPECT_TRUE(HeadingSetting(ini, files));
  ASSERT_EQ(SaveHeadingSetting(ini, false, files), 0);
  // The second save changes 1 to 0 in place, adding no second key or section.
  EXPECT_EQ(files.files[ini], "[Mirn]\r\ntitles=00\r\n[Options]\r\nheading=0\r\n");
  EXPECT_FALSE(HeadingSetting(ini, files));
  files.files[ini] = "[options]\r\nHEADING=yes\r\n";
  EXPECT_FALSE(HeadingSetting(ini, files));  // only "1" turns it on
}

TEST(ReadingSettings, TheWindowsAskAndTakeTheRememberedHeading) {
  ScratchDir dir;
  SharedData data;
  data.AppDir = dir.path().string();
  PrepareWindowReading(data);
  EXPECT_EQ(data.SrcReading.bare_utf8, ReadingAnswer::kAsk);
  EXPECT_EQ(data.SrcReading.join_quoted_lines, ReadingAnswer::kAsk);
  EXPECT_FALSE(data.SrcReading.heading);
  dir.Write("Mirn.ini", "[Options]\r\nheading=1\r\n");
  // Preparing the same data again must pick up the file written since the first call.
  PrepareWindowReading(data);
  EXPECT_TRUE(data.SrcReading.heading);
}

}  // namespace
}  // namespace mirn
