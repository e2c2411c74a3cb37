/*
 * Settles the settings file's path with one decision, UserSettingsDir, whose empty answer stands
 * for the program's own directory. IniFileName and IniFileNameForReading both go through it, so
 * that a writer and a reader given the same directories and the same state of the disk arrive at
 * the same name. The short overloads fetch the two environment variables and hand them to the long
 * ones. SettingsFilePlaces makes no choice and asks nothing of the disk.
 */
#include "core/settings/ini_file_name.h"

#include <cerrno>
#include <cstdlib>

#include "core/platform/installed_program.h"
#include "core/platform/program_name.h"

namespace mirn {
namespace {

// An empty name, a failed status and anything but a directory all count as no; MayCreateIn is
// asked last, about a directory known to be there.
bool CanCreateFilesIn(const std::string& dir, FileStore& files) {
  FileStatus status;
  if (dir.empty() || files.Status(dir, &status) != 0 || status.kind != FileKind::kDirectory) {
    return false;
  }
  return files.MayCreateIn(dir) == 0;
}

// getenv gives null for an unset variable, and a std::string must not be built from null. Unset
// and empty look alike from here on.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string IniFileNameIn(const std::string& dir) {
  std::string name = dir;
  // An empty `dir` gets the slash too, which makes the name one in the root directory.
  if (name.empty() || name.back() != '/') name += '/';
  name += kHelpBaseName;
  name += ".ini";
  return name;
}

std::string UserConfigDir(const std::string& xdg_config_home, const std::string& home) {
  // Both "/home/u/cfg" and "/home/u/cfg/" give "/home/u/cfg/mirn".
  if (!xdg_config_home.empty() && xdg_config_home.front() == '/') {
    return xdg_config_home + (xdg_config_home.back() == '/' ? "" : "/") + "mirn";
  }
  if (home.empty()) return "";
  return home + (home.back() == '/' ? "" : "/") + ".config/mirn";
}

namespace {

// The directory the settings file lives in; "" for the program's own.
std::string UserSettingsDir(const std::string& app_dir, const std::string& xdg_config_home,
                            const std::string& home, FileStore& files) {
  // The install directory is ruled out even when this process could create files in it.
  // UserConfigDir may give "" as well, and the callers then fall back to the program's directory
  // in the same way.
  if (!IsInstalledProgramDir(app_dir, files) && CanCreateFilesIn(app_dir, files)) return "";
  return UserConfigDir(xdg_config_home, home);
}

}  // namespace

std::string IniFileName(const std::string& app_dir, const std::string& xdg_config_home,
                        const std::string& home, FileStore& files) {
  const std::string config_dir = UserSettingsDir(app_dir, xdg_config_home, home, files);
  if (config_dir.empty()) return IniFileNameIn(app_dir);
  MakeDirectories(files, config_dir, 0700);
  return IniFileNameIn(config_dir);
}

std::string IniFileName(const std::string& app_dir) {
  return IniFileName(app_dir, Environment("XDG_CONFIG_HOME"), Environment("HOME"));
}

std::string IniFileNameForReading(const std::string& app_dir, const std::string& xdg_config_home,
                                  const std::string& home, FileStore& files) {
  const std::string config_dir = UserSettingsDir(app_dir, xdg_config_home, home, files);
  return IniFileNameIn(config_dir.empty() ? app_dir : config_dir);
}

std::string IniFileNameForReading(const std::string& app_dir, FileStore& files) {
  return IniFileNameForReading(app_dir, Environment("XDG_CONFIG_HOME"), Environment("HOME"),
                               files);
}

std::vector<std::string> SettingsFilePlaces(const std::string& app_dir) {
  std::vector<std::string> places{IniFileNameIn(app_dir)};
  const std::string config_dir = UserConfigDir(Environment("XDG_CONFIG_HOME"), Environment("HOME"));
  if (!config_dir.empty()) places.push_back(IniFileNameIn(config_dir));
  return places;
}

}  // namespace mirn
