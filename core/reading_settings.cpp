#include "core/reading_settings.h"

#include "core/profile_string.h"

namespace mirn {

bool HeadingSetting(const std::string& ini_file_name, FileStore& files) {
  std::string value;
  GetPrivateProfileString(kOptionsSection, kHeadingKey, "0", &value, ini_file_name, files);
  return value == "1";
}

int SaveHeadingSetting(const std::string& ini_file_name, bool heading, FileStore& files) {
  return WritePrivateProfileString(kOptionsSection, kHeadingKey, heading ? "1" : "0",
                                   ini_file_name, files);
}

}  // namespace mirn
