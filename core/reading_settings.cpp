/*
 * Stores the heading option as "1" or "0" in the ini file, and sets SrcReading up so that a
 * window's reading asks the user.
 */
#include "core/reading_settings.h"

#include "core/ini_file_name.h"
#include "core/profile_string.h"

namespace mirn {

bool HeadingSetting(const std::string& ini_file_name, FileStore& files) {
  std::string value;
  GetPrivateProfileString(kOptionsSection, kHeadingKey, "0", &value, ini_file_name, files);
  // Any other value, such as "true", counts as off.
  return value == "1";
}

int SaveHeadingSetting(const std::string& ini_file_name, bool heading, FileStore& files) {
  return WritePrivateProfileString(kOptionsSection, kHeadingKey, heading ? "1" : "0",
                                   ini_file_name, files);
}

// Call before ReadSourceFile, which takes these values as what was asked.
void PrepareWindowReading(SharedData& data) {
  data.SrcReading.bare_utf8 = ReadingAnswer::kAsk;
  data.SrcReading.join_quoted_lines = ReadingAnswer::kAsk;
  data.SrcReading.ask_sheet = true;
  data.SrcReading.heading = HeadingSetting(IniFileName(data.AppDir));
}

}  // namespace mirn
