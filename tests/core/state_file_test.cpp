#include "core/settings/state_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/steps/reading_settings.h"
#include "core/settings/recent_sources.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::MemoryFileStore;

constexpr const char* kState = "/home/u/.local/state/mirn/state.ini";
constexpr const char* kIni = "/app/Mirn.ini";

TEST(StateFileTest, WhereItLives) {
  struct Case {
    const char* xdg_state_home;
    const char* home;
    const char* file;
  };
  // A relative XDG_STATE_HOME is passed over in favour of the home directory, and a slash at the
  // end is not doubled. With neither known the name is empty, which means that there is no place
  // for the file.
  const Case cases[] = {
      {"/x/state", "/home/u", "/x/state/mirn/state.ini"},
      {"/x/state/", "/home/u", "/x/state/mirn/state.ini"},
      {"relative", "/home/u", "/home/u/.local/state/mirn/state.ini"},
      {"", "/home/u/", "/home/u/.local/state/mirn/state.ini"},
      {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StateFileNameFor(c.xdg_state_home, c.home), c.file);
}

TEST(StateFileTest, SectionsKeysAndValuesAndTheRestKept) {
  MemoryFileStore files;
  // Holds what a careless rewrite would lose: a comment, a section of others, a header in lower
  // case, a value with an equals sign, and a last line without a terminator.
  files.files[kState] = "; mine\r\n[Other]\r\nk=v=w\r\n[recent]\r\n1=0,/a\r\n2=1,/b\r\n[Last]\r\nz=1";
  StateFile state = StateFile::Read(files, kState);
  EXPECT_TRUE(state.read_error().ok());
  // Names are found whatever their case, and only the first equals sign divides, so k=v=w has the
  // value v=w.
  EXPECT_EQ(state.Value("other", "K"), "v=w");
  EXPECT_EQ(state.Value("Other", "missing"), std::nullopt);
  EXPECT_TRUE(state.HasSection("Recent"));
  EXPECT_FALSE(state.HasSection("Options"));
  EXPECT_EQ(state.Section("Recent"), (StateEntries{{"1", "0,/a"}, {"2", "1,/b"}}));

  // SetSection replaces all entries, so 2 disappears, but the section keeps its place and its
  // spelling [recent]. Set with an empty value keeps the key as k=. The new section goes to the
  // end, after z=1 has been given its missing CR LF.
  ASSERT_TRUE(state.SetSection("Recent", {{"1", "1,/c"}}));
  ASSERT_TRUE(state.Set("Options", "heading", "1"));
  ASSERT_TRUE(state.Set("Other", "k", ""));
  ASSERT_TRUE(state.Save(files).ok());
  EXPECT_EQ(files.files[kState],
            "; mine\r\n[Other]\r\nk=\r\n[recent]\r\n1=1,/c\r\n[Last]\r\nz=1\r\n"
            "[Options]\r\nheading=1\r\n");
  // The directory is made when missing.
  EXPECT_TRUE(files.directories.count("/home/u/.local/state/mirn"));

  // Names and values that would not read back as they were given.
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {{"S", "a=b", "v"}, {"S", " k", "v"}, {"S", "k", "v\nw"}, {"S]", "k", "v"},
                 {"", "k", "v"},    {"S", "", "v"},   {"S", "[k", "v"},   {"S\r", "k", "v"}};
  // A refused call must leave the bytes exactly as they were, with no section header added on the
  // way.
  const std::string before = state.bytes();
  for (const auto& r : refused) {
    SCOPED_TRACE(std::string(r.section) + "|" + r.key + "|" + r.value);
    EXPECT_FALSE(state.Set(r.section, r.key, r.value));
    EXPECT_FALSE(state.SetSection(r.section, {{r.key, r.value}}));
  }
  EXPECT_EQ(state.bytes(), before);
}

TEST(StateFileTest, AFailedSaveLeavesTheOldState) {
  const std::string old_state = "[Recent]\r\n1=0,/a\r\n";
  MemoryFileStore good;
  good.files[kState] = old_state;
  // The directories exist already, so the count of changes below covers writing the file and not
  // making its directory.
  good.directories = {"/home", "/home/u", "/home/u/.local", "/home/u/.local/state",
                      "/home/u/.local/state/mirn"};
  StateFile changed = StateFile::Read(good, kState);
  ASSERT_TRUE(changed.Set("Options", "heading", "1"));
  // A run that succeeds counts the steps of a save; the loop then repeats it, failing at step 1, 2
  // and so on to the last.
  good.changes = 0;
  ASSERT_TRUE(changed.Save(good).ok());
  const int steps = good.changes;
  ASSERT_GT(steps, 2);
  for (int fail_at = 1; fail_at <= steps; ++fail_at) {
    SCOPED_TRACE(fail_at);
    MemoryFileStore files;
    files.files[kState] = old_state;
    files.directories = good.directories;
    StateFile state = StateFile::Read(files, kState);
    ASSERT_TRUE(state.Set("Options", "heading", "1"));
    // Set only after reading and changing, so that the failure falls into Save.
    files.fail_at = fail_at;
    EXPECT_FALSE(state.Save(files).ok());
    // Compares the whole map, so a temporary file left behind fails the test as well as a damaged
    // state file.
    EXPECT_EQ(files.files, (std::map<std::string, std::string>{{kState, old_state}}));
  }
}

TEST(StateFileTest, AFileThatCannotBeReadIsNeverSavedOver) {
  MemoryFileStore files;
  files.files[kState] = "[Recent]\r\n1=0,/a\r\n";
  files.unreadable.insert(kState);
  StateFile state = StateFile::Read(files, kState);
  EXPECT_FALSE(state.read_error().ok());
  ASSERT_TRUE(state.Set("Options", "heading", "1"));
  // Save gives back the read error and writes nothing. The state in memory knows none of the old
  // entries, and saving it would lose the recent list.
  EXPECT_EQ(state.Save(files), state.read_error());
  EXPECT_EQ(files.files[kState], "[Recent]\r\n1=0,/a\r\n");
  EXPECT_EQ(StateFile::Read(files, "").Save(files).errnum, ENOENT);  // no place known for it
}

// Program state moves out of the settings file: read from there while the
// state file has none, written only to the state file, so the settings file
// and its backup stay as the last register or delete left them.
TEST(StateFileTest, StateOnceKeptInTheSettingsFileMovesWithoutTouchingIt) {
  // In an entry the number before the comma is the mode, 1 for TAB and 0 for comma. The empty
  // entry 2= is no source and is left out of the list.
  const std::string old_ini =
      "[Mirn]\r\ntitles=00\r\n[Recent]\r\n1=1,/old.txt\r\n2=\r\n[Options]\r\nheading=1\r\n";
  MemoryFileStore files;
  files.files[kIni] = old_ini;
  EXPECT_EQ(ReadRecentSources(kState, kIni, files),
            (std::vector<RecentSource>{{kTabMode, "/old.txt"}}));
  EXPECT_TRUE(HeadingSetting(kState, kIni, files));

  ASSERT_TRUE(
      WriteRecentSources(kState, {{kCommaMode, "/new.csv"}, {kTabMode, "/old.txt"}}, files).ok());
  ASSERT_TRUE(SaveHeadingSetting(kState, false, files).ok());
  EXPECT_EQ(files.files[kState], "[Recent]\r\n1=0,/new.csv\r\n2=1,/old.txt\r\n[Options]\r\nheading=0\r\n");
  // Now that the state file has its own sections, they win over the settings file, which still
  // says heading=1 and lists only /old.txt.
  EXPECT_EQ(ReadRecentSources(kState, kIni, files),
            (std::vector<RecentSource>{{kCommaMode, "/new.csv"}, {kTabMode, "/old.txt"}}));
  EXPECT_FALSE(HeadingSetting(kState, kIni, files));
  // An emptied list stays empty: the old settings file's list does not come back.
  ASSERT_TRUE(WriteRecentSources(kState, {}, files).ok());
  // An empty list in the state file has to be told apart from one never written there; otherwise
  // /old.txt would return at the next start.
  EXPECT_TRUE(ReadRecentSources(kState, kIni, files).empty());

  EXPECT_EQ(files.files[kIni], old_ini);
  EXPECT_FALSE(files.files.count(std::string(kIni) + ".bak"));
}

// A shared state folder (XDG_STATE_HOME that others can write): another
// user's "mirn" folder, or a link in its place, is neither read nor written
// into; another user's link at "state.ini" is never written through, and
// the user's own folder open to others is closed. The victim's own file
// that a link names keeps its bytes. (Another user is played by root
// giving the files away.)
TEST(StateFileTest, NothingIsWrittenThroughAnotherUsersLinkOrFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  namespace fs = std::filesystem;
  constexpr uid_t kOther = 65534;
  const std::string kRecent = "[Recent]\r\n1=0,/home/u/a.csv\r\n";
  struct Case {
    const char* what;
    bool folder_of_other;  // mirn/ belongs to another user, mode 0777
    bool folder_is_link;   // mirn is another user's link to a folder
    bool saved;
  };
  const Case cases[] = {
      {"another user's folder", true, false, false},
      {"a link in place of the folder", false, true, false},
      {"the user's own folder open to others", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir dir;
    const std::string notes = dir.Write("notes.txt", "my notes\n");
    fs::create_directory(dir.path() / "shared");
    fs::permissions(dir.path() / "shared", fs::perms::all);
    const std::string mirn = dir.File("shared/mirn");
    if (c.folder_is_link) {
      fs::create_directory(dir.path() / "elsewhere");
      ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), mirn.c_str()), 0);
      ASSERT_EQ(::lchown(mirn.c_str(), kOther, kOther), 0);
    } else {
      fs::create_directory(mirn);
      ASSERT_EQ(::chmod(mirn.c_str(), 0777), 0);
      if (c.folder_of_other) {
        ASSERT_EQ(::chown(mirn.c_str(), kOther, kOther), 0);
      }
    }
    const std::string state_name = mirn + "/state.ini";
    if (!c.folder_is_link) {
      ASSERT_EQ(::symlink(notes.c_str(), state_name.c_str()), 0);
      ASSERT_EQ(::lchown(state_name.c_str(), kOther, kOther), 0);
    }

    StateFile state = StateFile::Read(SystemFileStore(), state_name);
    EXPECT_EQ(state.bytes(), "") << "nothing read through the link";
    ASSERT_TRUE(state.SetSection("Recent", {{"1", "0,/home/u/a.csv"}}));
    EXPECT_EQ(state.Save(SystemFileStore()).ok(), c.saved);
    EXPECT_EQ(testing::ReadBytes(notes), "my notes\n");
    if (c.folder_is_link) {
      EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere")) << "the link's folder is not used";
    }
    if (c.saved) {
      EXPECT_FALSE(fs::is_symlink(state_name)) << "the link is replaced";
      EXPECT_EQ(testing::ReadBytes(state_name), kRecent);
      struct stat st {};
      ASSERT_EQ(::stat(mirn.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u) << "closed to others";
      ASSERT_EQ(::stat(state_name.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    } else if (!c.folder_is_link) {
      EXPECT_TRUE(fs::is_symlink(state_name));
      std::size_t entries = 0;
      for ([[maybe_unused]] const auto& e : fs::directory_iterator(mirn)) ++entries;
      EXPECT_EQ(entries, 1u) << "nothing written into another user's folder";
    }
  }
}

// The same through the file store, as an ordinary user meets it: folders
// the store holds belong to root, and the program runs as user 1000.
TEST(StateFileTest, AnotherUsersFolderIsRefusedThroughTheStore) {
  MemoryFileStore files;
  files.process = {1000, 0};
  files.directories = {"/home", "/home/u", "/home/u/.local", "/home/u/.local/state",
                       "/home/u/.local/state/mirn"};
  files.files[kState] = "[Recent]\r\n1=0,/planted.csv\r\n";
  StateFile state = StateFile::Read(files, kState);
  EXPECT_EQ(state.read_error().code, FileErrorCode::kNotOwnFolder);
  EXPECT_EQ(state.Section("Recent"), StateEntries{}) << "nothing another user keeps is read";
  ASSERT_TRUE(state.Set("Options", "heading", "1"));
  EXPECT_EQ(state.Save(files).code, FileErrorCode::kNotOwnFolder);
  EXPECT_EQ(files.files[kState], "[Recent]\r\n1=0,/planted.csv\r\n");
  EXPECT_EQ(files.files.size(), 1u);
}

}  // namespace
}  // namespace mirn
