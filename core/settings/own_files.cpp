/*
 * Compares a destination with each settings file and the backup and lock names derived from it,
 * then with the state file; the first match decides the answer.
 */
#include "core/settings/own_files.h"

#include "core/platform/same_file.h"
#include "core/settings/settings_file.h"

namespace mirn {

OwnFile OwnFileAt(FileStore& files, const std::string& dest,
                  const std::vector<std::string>& settings_files, const std::string& state_file) {
  if (dest.empty()) return OwnFile::kNone;
  for (const std::string& settings : settings_files) {
    if (settings.empty()) continue;
    if (IsSameFile(files, dest, settings)) return OwnFile::kSettings;
    if (IsSameFile(files, dest, SettingsBackupName(settings))) return OwnFile::kSettingsBackup;
    if (IsSameFile(files, dest, SettingsLockName(settings))) return OwnFile::kSettingsLock;
  }
  // Reached only when no settings name matched, so a path passed as both reports kSettings.
  if (!state_file.empty() && IsSameFile(files, dest, state_file)) return OwnFile::kState;
  return OwnFile::kNone;
}

const char* OwnFileJapanese(OwnFile file) {
  switch (file) {
    case OwnFile::kSettings: return "設定ファイル";
    case OwnFile::kSettingsBackup: return "設定ファイルの控え";
    case OwnFile::kSettingsLock: return "設定ファイルのロック";
    case OwnFile::kState: return "状態ファイル";
    // Without a default label, compilers can warn here when OwnFile gains an unhandled value.
    case OwnFile::kNone: break;
  }
  return "";
}

}  // namespace mirn
