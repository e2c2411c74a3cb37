#include "core/settings/ini_file_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/platform/build_info.h"
#include "core/platform/installed_program.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

TEST(IniFileNameIn, OneSlashBeforeTheName) {
  EXPECT_EQ(IniFileNameIn("/opt/mirn"), "/opt/mirn/Mirn.ini");
  EXPECT_EQ(IniFileNameIn("/opt/mirn/"), "/opt/mirn/Mirn.ini");
  EXPECT_EQ(IniFileNameIn("/"), "/Mirn.ini");
}

TEST(UserConfigDir, FromTheEnvironment) {
  struct Case {
    const char* name;
    const char* xdg_config_home;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME", "/cfg", "/home/u", "/cfg/mirn"},
      {"XDG_CONFIG_HOME with a slash", "/cfg/", "/home/u", "/cfg/mirn"},
      {"unset: ~/.config", "", "/home/u", "/home/u/.config/mirn"},
      {"relative XDG_CONFIG_HOME is ignored", "cfg", "/home/u", "/home/u/.config/mirn"},
      {"nothing known", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UserConfigDir(c.xdg_config_home, c.home), c.expected);
  }
}

TEST(IniFileName, ProgramDirectoryWhenItCanBeWritten) {
  ScratchDir dir;
  const std::string config = dir.File("config");
  EXPECT_EQ(IniFileName(dir.path().string(), config, ""), dir.File("Mirn.ini"));
  EXPECT_FALSE(fs::exists(config)) << "no configuration directory is made";
}

TEST(IniFileName, UserConfigDirWhenTheProgramDirectoryCannotBeWritten) {
  ScratchDir dir;
  const std::string config = dir.File("config");
  const std::string a_file = dir.Write("a-file", "");
  const std::string read_only = dir.File("read-only");
  fs::create_directory(read_only);
  struct Case {
    const char* name;
    std::string app_dir;
    int refused;  // how the system refuses files in the directory; 0: its own answer
  };
  const Case cases[] = {
      {"missing directory", dir.File("gone"), 0},
      {"not a directory", a_file, 0},
      {"no permission", read_only, EACCES},
      {"read-only file system", read_only, EROFS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(config);
    testing::FaultyFileStore files(SystemFileStore());
    if (c.refused != 0) {
      files.fail_calls_starting = "MayCreateIn " + c.app_dir;
      files.fail_error = c.refused;
    }
    EXPECT_EQ(IniFileName(c.app_dir, config, "/home/nobody", files), config + "/mirn/Mirn.ini");
    ASSERT_TRUE(fs::is_directory(config + "/mirn")) << "made, with its parent";
    EXPECT_EQ(fs::status(config + "/mirn").permissions() & fs::perms::all, fs::perms::owner_all);
  }

  // ~/.config/mirn when XDG_CONFIG_HOME is unset; the program's directory
  // when no configuration directory is known.
  const std::string home = dir.File("home");
  EXPECT_EQ(IniFileName(dir.File("gone"), "", home), home + "/.config/mirn/Mirn.ini");
  EXPECT_TRUE(fs::is_directory(home + "/.config/mirn"));
  EXPECT_EQ(IniFileName(dir.File("gone"), "", ""), dir.File("gone") + "/Mirn.ini");
}

// An installed program keeps its settings with the user even where it could
// write beside itself (root may write to /usr/bin).
TEST(IniFileName, InstalledProgramUsesTheUserConfigDir) {
  ScratchDir dir;
  const std::string config = dir.File("config");
  EXPECT_TRUE(IsInstalledProgramDir(kInstalledBinDir));
  EXPECT_FALSE(IsInstalledProgramDir(dir.path().string()));
  EXPECT_FALSE(IsInstalledProgramDir(""));
  if (fs::is_directory(kInstalledBinDir)) {
    const std::string link = dir.File("bin-link");
    fs::create_directory_symlink(kInstalledBinDir, link);
    EXPECT_TRUE(IsInstalledProgramDir(link)) << "reached through a link";
  }
  EXPECT_EQ(IniFileName(kInstalledBinDir, config, "/home/nobody"), config + "/mirn/Mirn.ini");
}

// The configuration directory is made through the file store: a failure to
// make it stops the making (the file is then reported when it is written).
TEST(IniFileName, MakingTheDirectoryGoesThroughTheFileStore) {
  ScratchDir dir;
  const std::string config = dir.File("config");
  // Which call makes the directory "config": the same one fails below.
  testing::FaultyFileStore counting(SystemFileStore());
  ScratchDir other;
  IniFileName(other.File("gone"), other.File("config"), "", counting);
  std::size_t make_config = 0;
  for (std::size_t i = 0; i < counting.calls.size(); ++i) {
    if (counting.calls[i] == "MakeDirectory " + other.File("config")) make_config = i + 1;
  }
  ASSERT_NE(make_config, 0u);
  testing::FaultyFileStore files(SystemFileStore());
  files.fail_error = EACCES;
  files.fail_at = make_config;
  EXPECT_EQ(IniFileName(dir.File("gone"), config, "", files), config + "/mirn/Mirn.ini");
  EXPECT_FALSE(fs::exists(config));
  EXPECT_EQ(files.calls.size(), make_config) << "nothing made after the failure";
}

// A reader of the settings gets the name a writer gets, and no folder is
// made for it: where the program's folder cannot take the file, the
// configuration folder stays as it was.
TEST(IniFileNameForReading, TheSameNameAndNoFolderMade) {
  ScratchDir dir;
  const std::string config = dir.File("config");
  testing::FaultyFileStore files(SystemFileStore());
  files.fail_calls_starting = "MayCreateIn ";  // the program's folder cannot be written
  files.fail_error = EACCES;
  EXPECT_EQ(IniFileNameForReading(dir.path().string(), config, "", files),
            config + "/mirn/Mirn.ini");
  EXPECT_FALSE(std::filesystem::exists(config));
  for (const std::string& call : files.calls) EXPECT_FALSE(call.starts_with("MakeDirectory ")) << call;
  EXPECT_EQ(IniFileName(dir.path().string(), config, "", files), config + "/mirn/Mirn.ini");
  EXPECT_TRUE(std::filesystem::is_directory(config + "/mirn")) << "a writer's folder is made";
  // A folder the program may write: the file beside the program, for both.
  EXPECT_EQ(IniFileNameForReading(dir.path().string(), config, ""), dir.File("Mirn.ini"));
}

}  // namespace
}  // namespace mirn
