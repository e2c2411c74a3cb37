/*
 * Checks where the ini file is placed: in the program's directory if that can be written,
 * otherwise in a per-user configuration directory that is made on demand. The first two tests
 * cover pure path building, and the others run IniFileName against real scratch directories and
 * look at what it left on disk. The last one injects a failure through a file store that records
 * its calls.
 */
#include "core/ini_file_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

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
  // An empty string stands for an unset variable. With neither value known the result is empty,
  // which IniFileName takes as having no configuration directory to use.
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
  struct Case {
    const char* name;
    std::string app_dir;
  };
  std::vector<Case> cases = {{"missing directory", dir.File("gone")},
                             {"not a directory", a_file}};
  // Read and search permission without write leaves a directory that exists but cannot take the
  // file. Root bypasses these bits, so the case is added only for other users.
  const std::string read_only = dir.File("read-only");
  fs::create_directory(read_only);
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) cases.push_back({"read-only directory", read_only});  // root writes anyway

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the directory made for one case would satisfy the existence check of the next.
    fs::remove_all(config);
    EXPECT_EQ(IniFileName(c.app_dir, config, "/home/nobody"), config + "/mirn/Mirn.ini");
    // Neither "config" nor "mirn" exists beforehand, so both levels have to be made. The check is
    // fatal because the permissions below mean nothing without the directory.
    ASSERT_TRUE(fs::is_directory(config + "/mirn")) << "made, with its parent";
    // The mask drops the set-id and sticky bits, leaving the nine access bits to equal 0700: the
    // owner alone may enter.
    EXPECT_EQ(fs::status(config + "/mirn").permissions() & fs::perms::all, fs::perms::owner_all);
  }

  // ~/.config/mirn when XDG_CONFIG_HOME is unset; the program's directory
  // when no configuration directory is known.
  const std::string home = dir.File("home");
  EXPECT_EQ(IniFileName(dir.File("gone"), "", home), home + "/.config/mirn/Mirn.ini");
  EXPECT_TRUE(fs::is_directory(home + "/.config/mirn"));
  // With nowhere else to go, the name falls back to the program's directory even though that
  // directory is missing.
  EXPECT_EQ(IniFileName(dir.File("gone"), "", ""), dir.File("gone") + "/Mirn.ini");
}

// The configuration directory is made through the file store: a failure to
// make it stops the making (the file is then reported when it is written).
TEST(IniFileName, MakingTheDirectoryGoesThroughTheFileStore) {
  ScratchDir dir;
  const std::string config = dir.File("config");
  // Which call makes the directory "config": the same one fails below.
  testing::FaultyFileStore counting(SystemFileStore());
  // The rehearsal runs in a scratch directory of its own, so that "config" is still absent from
  // the first one when the failing run starts.
  ScratchDir other;
  IniFileName(other.File("gone"), other.File("config"), "", counting);
  // Counted from 1, as fail_at expects, which leaves 0 to mean that the call was not found.
  std::size_t make_config = 0;
  for (std::size_t i = 0; i < counting.calls.size(); ++i) {
    if (counting.calls[i] == "MakeDirectory " + other.File("config")) make_config = i + 1;
  }
  ASSERT_NE(make_config, 0u);
  testing::FaultyFileStore files(SystemFileStore());
  files.fail_error = EACCES;
  files.fail_at = make_config;
  // The name is still returned although its directory could not be made. The failed call is itself
  // recorded, so a total equal to its number shows that "mirn" was not attempted afterwards.
  EXPECT_EQ(IniFileName(dir.File("gone"), config, "", files), config + "/mirn/Mirn.ini");
  EXPECT_FALSE(fs::exists(config));
  EXPECT_EQ(files.calls.size(), make_config) << "nothing made after the failure";
}

}  // namespace
}  // namespace mirn
