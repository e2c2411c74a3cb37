// The files the program keeps for itself: the settings file "Mirn.ini", its
// backup "Mirn.ini.bak" and lock "Mirn.ini.lock", and the state file. A
// conversion never writes its records over one of them, as it never writes
// them over its source: the named formats, the last save's backup or the
// remembered state would be lost.
#pragma once

#include <string>
#include <vector>

#include "core/platform/file_store.h"

namespace mirn {

enum class OwnFile { kNone, kSettings, kSettingsBackup, kSettingsLock, kState };

// Which of the program's own files `dest` is (core/platform/same_file.h:
// the same file, or the same path once links are followed), given every
// settings file the command may use and the state file; kNone when it is
// none of them. Empty names are skipped.
OwnFile OwnFileAt(FileStore& files, const std::string& dest,
                  const std::vector<std::string>& settings_files, const std::string& state_file);

// "設定ファイル", "設定ファイルの控え", ... for the window's messages.
const char* OwnFileJapanese(OwnFile file);

}  // namespace mirn
