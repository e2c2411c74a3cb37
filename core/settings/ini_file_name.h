// Where the settings file "Mirn.ini" lives: in the program's directory, as it
// always has, unless that directory cannot be written (the program installed
// for the whole system, or the program run from its install directory).
// Then it lives in the user's configuration directory,
// $XDG_CONFIG_HOME/mirn, by default ~/.config/mirn, so that a user's formats
// are never dropped because the program's directory is read-only.
#pragma once

#include <string>
#include <vector>

#include "core/platform/file_store.h"

namespace mirn {

// `dir`, then "/" unless `dir` already ends with one, then "Mirn.ini".
std::string IniFileNameIn(const std::string& dir);

// $XDG_CONFIG_HOME/mirn when that is an absolute path (a relative one is
// ignored, as the base directory rules say), otherwise $HOME/.config/mirn;
// empty when neither is known. Arguments are the variables' values ("" when
// unset).
std::string UserConfigDir(const std::string& xdg_config_home, const std::string& home);

// The settings file for the program in `app_dir`: IniFileNameIn(app_dir)
// when this process may create files there and it is not the install
// directory of programs, otherwise the file in
// UserConfigDir(), whose directory is made (mode 0700) when missing. With no
// configuration directory known, the program's directory is kept.
std::string IniFileName(const std::string& app_dir, const std::string& xdg_config_home,
                        const std::string& home, FileStore& files = SystemFileStore());

// The same with the environment's XDG_CONFIG_HOME and HOME.
std::string IniFileName(const std::string& app_dir);

// The same name for a caller that only reads the file (the batch command's
// --format and --list-formats, the completion that asks them): the
// configuration directory is never made for it.
std::string IniFileNameForReading(const std::string& app_dir, const std::string& xdg_config_home,
                                  const std::string& home, FileStore& files = SystemFileStore());
std::string IniFileNameForReading(const std::string& app_dir, FileStore& files = SystemFileStore());

// Both places the settings file of the program in `app_dir` may be, as
// IniFileName chooses between them (the program's directory, then the
// user's configuration directory when known); nothing is made.
std::vector<std::string> SettingsFilePlaces(const std::string& app_dir);

}  // namespace mirn
