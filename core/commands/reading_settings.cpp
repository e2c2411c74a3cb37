/*
 * Reads and stores whether a source has headings, and sets up the reading options for the window.
 * A saved choice goes to the state file alone, and the ini file serves as fallback until the state
 * file holds the key.
 */
#include "core/commands/reading_settings.h"

#include "core/settings/ini_file_name.h"
#include "core/settings/profile_string.h"
#include "core/settings/state_file.h"

namespace mirn {

bool HeadingSetting(const std::string& state_file, const std::string& ini_file,
                    FileStore& files) {
  const StateFile state = StateFile::Read(files, state_file);
  // A stored "0" also counts as an answer and hides a "1" in the ini file. Any value but "1" reads
  // as false.
  if (const std::optional<std::string> value = state.Value(kOptionsSection, kHeadingKey)) {
    return *value == "1";
  }
  std::string value;
  GetPrivateProfileString(kOptionsSection, kHeadingKey, "0", &value, ini_file, files);
  return value == "1";
}

FileError SaveHeadingSetting(const std::string& state_file, bool heading, FileStore& files) {
  // The file is read first so that the key is set on top of its present content.
  StateFile state = StateFile::Read(files, state_file);
  state.Set(kOptionsSection, kHeadingKey, heading ? "1" : "0");
  return state.Save(files);
}

bool RememberedHeading(const std::string& app_dir, FileStore& files) {
  return HeadingSetting(StateFileName(), IniFileName(app_dir), files);
}

FileError RememberHeading(bool heading) { return SaveHeadingSetting(StateFileName(), heading); }

// data.AppDir must be set before this call, as the ini file is located from it.
void PrepareWindowReading(SharedData& data, FileStore& files) {
  data.SrcReading.bare_utf8 = ReadingAnswer::kAsk;
  data.SrcReading.join_quoted_lines = ReadingAnswer::kAsk;
  data.SrcReading.ask_sheet = true;
  data.SrcReading.rules = RulesChoice::kAuto;
  data.SrcReading.heading = RememberedHeading(data.AppDir, files);
}

}  // namespace mirn
