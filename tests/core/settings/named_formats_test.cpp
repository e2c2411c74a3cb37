#include "core/settings/named_formats.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <new>
#include <set>
#include <thread>
#include <utility>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/text/number_forms.h"
#include "core/formats/format_commands.h"
#include "core/formats/format_store.h"
#include "core/settings/profile_string.h"
#include "core/settings/settings_file.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sanitizers.h"

namespace mirn {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFileStore;
using testing::IsHarmlessToFail;
using testing::MemoryFileStore;
using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;

// The field assignment window's lists, with one destination item.
struct Window {
  SharedData data;
  VectorTextList names{VectorTextList::Selection::kSingle};
  VectorTextList items{{DestItemText("new", 1, "v"), std::string(kEndMarker)}};
  VectorTextList fields{{"[ 1] : v", std::string(kNoSourceEntry)}};
  RecordingDesktop desktop;
  bool read_enabled = false;  // "読込" was enabled: a format was stored

  explicit Window(const std::string& ini, FileStore& files = SystemFileStore()) : files_(files) {
    data.IniFileName = ini;
    LoadPatterns(data, names, files_);
  }
  // Registers `name` as a new format, as the dialog's OK does.
  void Register(const std::string& name) {
    for (std::size_t i = 0; i < names.Count(); ++i) names.SetSelected(i, false);
    ConfirmFormats(data, names, {FormatMode::kRegister, name}, items, fields, desktop,
                   [this] { read_enabled = true; }, files_);
  }
  // Registers the current assignment over the format of entry `entry`.
  void RegisterOver(std::size_t entry) {
    for (std::size_t i = 0; i < names.Count(); ++i) names.SetSelected(i, i == entry);
    ConfirmFormats(data, names, {FormatMode::kRegister, names.Text(entry)}, items, fields,
                   desktop, [this] { read_enabled = true; }, files_);
  }
  // Deletes entry `entry` and confirms in load mode.
  void Delete(std::size_t entry) {
    names.SetSelected(entry, true);
    DeleteSelectedFormat(data, names);
    ConfirmFormats(data, names, {FormatMode::kLoad, ""}, items, fields, desktop, [] {}, files_);
  }

 private:
  FileStore& files_;
};

std::set<std::string> Names(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

const std::string kDefX = "x         01";
const std::string kDefY = "y         02";

// Files the store cannot wholly place: they load what can be placed, each
// name with its own format, and no register or delete rewrites them.
TEST(NamedFormats, FilesWithLinesItCannotPlaceAreNeverRewritten) {
  const std::string two = "titles=060303" "00X01Y\r\n00=" + kDefX + "\r\n01=" + kDefY + "\r\n";
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> names;  // loaded
    std::vector<std::string> items;  // their formats
  };
  const Case cases[] = {
      {"no section line", two, {}, {}},
      {"binary garbage", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\xFE", 18), {}, {}},
      {"a NUL inside the section", "[Mirn]\r\n" + two + std::string("02=z\0z\r\n", 8),
       {"X", "Y"}, {kDefX, kDefY}},
      {"a second [Mirn] section", "[Mirn]\r\n" + two + "[Other]\r\na=1\r\n[Mirn]\r\n02=z\r\n",
       {"X", "Y"}, {kDefX, kDefY}},
      {"a bare CR inside a value",
       "[Mirn]\r\ntitles=060303" "00X01Y\r\n00=x   \r      01\r\n01=" + kDefY + "\r\n",
       {"X", "Y"}, {"x   ", kDefY}},
      {"a key twice", "[Mirn]\r\n" + two + "01=" + kDefX + "\r\n", {"X", "Y"}, {kDefX, kDefY}},
      {"a line of the section that is no key", "[Mirn]\r\n" + two + "stray text\r\n", {"X", "Y"},
       {kDefX, kDefY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string ini = dir.Write("Mirn.ini", c.file);
    Window window(ini);
    EXPECT_EQ(window.data.Formats.FormatFile, FormatFileState::kUnplacedLines);
    EXPECT_EQ(window.names.Texts(), c.names);
    EXPECT_EQ(window.data.Formats.PatternItems, c.items);

    window.Register("NEW");
    if (!c.names.empty()) window.Delete(0);
    const std::string refusal =
        "設定ファイルに読み取れない行があるため、設定ファイルを書き換えません。\n" + ini;
    EXPECT_EQ(window.desktop.MessageTexts(),
              std::vector<std::string>(c.names.empty() ? 1 : 2, refusal));
    EXPECT_TRUE(ReadBytes(ini) == c.file);
    EXPECT_EQ(Names(dir), std::set<std::string>{"Mirn.ini"});
  }
}

// A byte-order mark and CR-only line ends are what they plainly are: the
// file reads whole, and a register keeps them and every format.
TEST(NamedFormats, ByteOrderMarkAndCrLineEndsReadAsTheyStand) {
  const std::string bom = "\xEF\xBB\xBF[Mirn]\r\ntitles=0403" "00X\r\n00=" + kDefX + "\r\n";
  const std::string cr = "[Mirn]\rtitles=0403" "00X\r00=" + kDefX + "\r";
  for (const std::string& file : {bom, cr}) {
    ScratchDir dir;
    const std::string ini = dir.Write("Mirn.ini", file);
    Window window(ini);
    EXPECT_EQ(window.data.Formats.FormatFile, FormatFileState::kWhole);
    EXPECT_EQ(UnreadableStoreMessage(window.data), std::nullopt);
    EXPECT_EQ(window.names.Texts(), std::vector<std::string>{"X"});
    EXPECT_EQ(window.data.Formats.PatternItems, std::vector<std::string>{kDefX});

    window.Register("N");
    EXPECT_TRUE(window.desktop.messages.empty());
    Window reread(ini);
    EXPECT_EQ(reread.data.Formats.FormatFile, FormatFileState::kWhole);
    EXPECT_EQ(reread.names.Texts(), (std::vector<std::string>{"X", "N"}));
    EXPECT_EQ(reread.data.Formats.PatternItems,
              (std::vector<std::string>{kDefX, PadItemName("new") + "01"}));
    EXPECT_EQ(ReadBytes(ini).substr(0, 3), file.substr(0, 3)) << "the start stays as it was";
    EXPECT_EQ(ReadBytes(ini + ".bak"), file);
  }
}

// A rewrite changes the store's own lines only: other sections, comments,
// unknown keys, line ends, a missing last line end and a format longer than
// 255 bytes stay byte for byte.
TEST(NamedFormats, ARewriteKeepsEveryLineItDoesNotOwn) {
  std::string long_def;
  for (int i = 1; i <= 25; ++i) long_def += PadItemName("I" + std::to_string(i)) + "01";
  ASSERT_GT(long_def.size(), 255u);
  const std::string before = "[Recent]\r\nfile1=a.csv\r\n\r\n[Mirn]\r\n; kept\r\ntitles=08030303" "00A01B02C\r\n"
                             "00=" + long_def + "\r\n01=" + kDefX + "\r\nextra=keep\n02=" + kDefY +
                             "\r\n\r\n[Options]\nheading=1";
  ScratchDir dir;
  const std::string ini = dir.Write("Mirn.ini", before);
  Window window(ini);
  ASSERT_EQ(window.data.Formats.FormatFile, FormatFileState::kWhole);
  EXPECT_EQ(window.data.Formats.PatternItems[0], long_def.substr(0, 255))
      << "a format is loaded as the design reads it";
  window.Delete(1);  // B
  EXPECT_TRUE(window.desktop.messages.empty());
  const std::string after = "[Recent]\r\nfile1=a.csv\r\n\r\n[Mirn]\r\ntitles=060303" "00A01C\r\n"
                            "00=" + long_def + "\r\n01=" + kDefY + "\r\n; kept\r\nextra=keep\n"
                            "\r\n[Options]\nheading=1";
  EXPECT_EQ(ReadBytes(ini), after);
  EXPECT_EQ(ReadBytes(ini + ".bak"), before);

  // A store that has no section of its own yet gets one at the end.
  const std::string others = "[Recent]\r\nfile1=a.csv";
  dir.Write("Mirn.ini", others);
  Window fresh(ini);
  EXPECT_EQ(fresh.data.Formats.FormatFile, FormatFileState::kWhole);
  fresh.Register("N");
  EXPECT_EQ(ReadBytes(ini), others + "\r\n[Mirn]\r\ntitles=0403" "00N\r\n00=" +
                                PadItemName("new") + "01\r\n");
}

TEST(NamedFormats, KeysOfOtherSectionsGoThroughTheSameSave) {
  ScratchDir dir;
  const std::string damaged = "[Mirn]\r\ntitles=0403" "00X\r\n00=x\rstray\r\n";
  const std::string ini = dir.Write("Mirn.ini", damaged);
  FileStore& files = SystemFileStore();
  EXPECT_TRUE(WriteSettingsKey(files, ini, "Recent", "file1", "a.csv").ok());
  EXPECT_EQ(ReadBytes(ini), damaged + "[Recent]\r\nfile1=a.csv\r\n") << "[Mirn] as it was";
  EXPECT_EQ(ReadBytes(ini + ".bak"), damaged);
  EXPECT_EQ(ReadSettingsKey(files, ini, "recent", "FILE1"), "a.csv");
  EXPECT_EQ(ReadSettingsKey(files, ini, "Recent", "file2"), std::nullopt);
  EXPECT_EQ(WriteSettingsKey(files, ini, "Mirn", "titles", "02").errnum, EINVAL);
  EXPECT_EQ(WriteSettingsKey(files, ini, "Recent", "file1", "a\r\nb").errnum, EINVAL);

  // Written while the formats are loaded, the key survives their rewrite,
  // and a change to the formats' own lines stops it.
  dir.Write("Mirn.ini", "[Mirn]\r\ntitles=0403" "00X\r\n00=" + kDefX + "\r\n");
  Window window(ini);
  EXPECT_TRUE(WriteSettingsKey(files, ini, "Options", "heading", "1").ok());
  window.Register("N");
  EXPECT_TRUE(window.desktop.messages.empty());
  EXPECT_EQ(ReadSettingsKey(files, ini, "Options", "heading"), "1");
  EXPECT_EQ(window.names.Texts(), (std::vector<std::string>{"X", "N"}));

  // A store another program rewrote since it was read takes the register
  // as it stands now: its formats are kept, and the new one is added.
  Window stale(ini);
  dir.Write("Mirn.ini", "[Mirn]\r\ntitles=0403" "00Z\r\n00=" + kDefY + "\r\n");
  stale.Register("M");
  EXPECT_TRUE(stale.desktop.messages.empty());
  EXPECT_EQ(ReadBytes(ini), "[Mirn]\r\ntitles=060303" "00Z01M\r\n00=" + kDefY + "\r\n01=" +
                                PadItemName("new") + "01\r\n");
}

// Only a regular file is the settings file: anything else is refused at
// once, never waited on, and never written.
TEST(NamedFormats, WhatIsNoRegularFileIsRefused) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder");
  for (const std::string& ini : {dir.File("fifo"), dir.File("folder"), std::string("/dev/zero")}) {
    SCOPED_TRACE(ini);
    Window window(ini);
    EXPECT_EQ(window.data.Formats.FormatFile, ini == dir.File("folder")
                                                    ? FormatFileState::kUnreadable
                                                    : FormatFileState::kNotRegular);
    EXPECT_EQ(window.names.Count(), 0u);
    // Said when the formats dialog opens, and again when a save is refused.
    const std::optional<std::string> trouble = UnreadableStoreMessage(window.data);
    ASSERT_TRUE(trouble.has_value());
    EXPECT_NE(trouble->find("書式を読み込めません"), std::string::npos);
    EXPECT_NE(trouble->find(ini), std::string::npos);
    window.Register("N");
    ASSERT_EQ(window.desktop.messages.size(), 1u);
    EXPECT_NE(window.desktop.messages[0].text.find(ini), std::string::npos);
  }
  EXPECT_EQ(Names(dir), (std::set<std::string>{"fifo", "folder"}));
  EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo"));
}

TEST(NamedFormats, MemoryRunningOutIsAStateNotACrash) {
  MIRN_SKIP_WITHOUT_SOFT_ALLOCATION_FAILURE();
  // A settings file larger than the memory: its size cannot be allocated.
  struct Huge : MemoryFileStore {
    int Status(const std::string& name, FileStatus* status) override {
      const int error = MemoryFileStore::Status(name, status);
      status->size = std::uint64_t{1} << 62;
      return error;
    }
  } files;
  files.files["/app/Mirn.ini"] = "[Mirn]\r\ntitles=0403" "00X\r\n00=x\r\n";
  Window window("/app/Mirn.ini", files);
  EXPECT_EQ(window.data.Formats.FormatFile, FormatFileState::kOutOfMemory);
  EXPECT_EQ(window.data.Formats.read_error().errnum, ENOMEM);
  window.Register("N");
  EXPECT_EQ(window.desktop.MessageTexts(),
            std::vector<std::string>{
                "メモリが足りません。設定ファイルを読み込めないため、書き換えません。\n/app/Mirn.ini"});
  EXPECT_EQ(files.changes, 0);
}

// A save keeps the mode of the settings file and writes a link through.
TEST(NamedFormats, ASaveKeepsModeAndLink) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "real");
  const std::string target = dir.Write("real/Mirn.ini", "[Mirn]\r\ntitles=00\r\n");
  ::chmod(target.c_str(), 0600);
  fs::create_symlink("real/Mirn.ini", dir.path() / "Mirn.ini");
  Window window(dir.File("Mirn.ini"));
  window.Register("N");
  EXPECT_TRUE(window.desktop.messages.empty());
  EXPECT_TRUE(fs::is_symlink(dir.path() / "Mirn.ini"));
  EXPECT_EQ(ReadBytes(target).substr(0, 26), "[Mirn]\r\ntitles=0403" "00N\r\n00");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(Names(dir), (std::set<std::string>{"Mirn.ini", "Mirn.ini.bak", "real"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "real"), fs::directory_iterator()), 1);
}

// Every call of a save on disk fails in turn: the settings file stays byte
// for byte, one message, no new file left (a backup, when made, is the old
// file).
TEST(NamedFormats, EveryFailedStepOfASaveLeavesTheOldFile) {
  const std::string old_file = "[Other]\r\nk=v\r\n[Mirn]\r\ntitles=0403" "00X\r\n00=" + kDefX + "\r\n";
  ScratchDir dir;
  const std::string ini = dir.Write("Mirn.ini", old_file);
  FaultyFileStore counting(SystemFileStore());
  {
    Window window(ini, counting);
    counting.calls.clear();
    window.Register("N");
    ASSERT_TRUE(window.desktop.messages.empty());
  }
  const std::vector<std::string> calls = counting.calls;
  const std::string new_file = ReadBytes(ini);
  ASSERT_NE(new_file, old_file);

  for (std::size_t fail_at = 1; fail_at <= calls.size(); ++fail_at) {
    const std::string& call = calls[fail_at - 1];
    // Calls whose failure cannot harm the file: the directory sync after a
    // rename, the size of a file being read (it only sizes the buffer),
    // closing a file that was read, and the clean-up of a killed run's files.
    if (IsHarmlessToFail(call, ini) ||
        (call.rfind("Status", 0) == 0 && fail_at >= 2 &&
         calls[fail_at - 2].rfind("OpenForReading", 0) == 0)) {
      continue;
    }
    SCOPED_TRACE("failing " + calls[fail_at - 1]);
    fs::remove(ini + ".bak");
    dir.Write("Mirn.ini", old_file);
    FaultyFileStore failing(SystemFileStore());
    Window window(ini, failing);
    failing.calls.clear();
    failing.fail_at = fail_at;
    window.Register("N");
    EXPECT_EQ(ReadBytes(ini), old_file);
    ASSERT_EQ(window.desktop.messages.size(), 1u);
    EXPECT_EQ(window.desktop.messages[0].text.rfind(
                  "書式を保存できませんでした。設定ファイルは元のままです。\n", 0),
              0u);
    const std::set<std::string> left = Names(dir);
    EXPECT_TRUE(left == std::set<std::string>{"Mirn.ini"} ||
                left == (std::set<std::string>{"Mirn.ini", "Mirn.ini.bak"}));
    if (left.count("Mirn.ini.bak")) {
      EXPECT_EQ(ReadBytes(ini + ".bak"), old_file);
    }
  }
}

// A settings file that is not CP932 text (UTF-16, with or without its mark)
// is never rewritten, neither by a register nor by another key.
TEST(NamedFormats, ASettingsFileThatIsNoCp932TextIsNeverRewritten) {
  const std::string ascii = "[Mirn]\r\ntitles=0403" "00X\r\n00=" + kDefX + "\r\n";
  std::string utf16;
  for (const char c : ascii) {
    utf16 += c;
    utf16 += '\0';
  }
  for (const std::string& file : {utf16, "\xFF\xFE" + utf16}) {
    ScratchDir dir;
    const std::string ini = dir.Write("Mirn.ini", file);
    Window window(ini);
    EXPECT_NE(window.data.Formats.FormatFile, FormatFileState::kWhole);
    window.Register("N");
    ASSERT_EQ(window.desktop.messages.size(), 1u);
    EXPECT_NE(window.desktop.messages[0].text.find("設定ファイルを書き換えません。\n" + ini),
              std::string::npos);
    EXPECT_EQ(WritePrivateProfileString("Recent", "1", "0,/a.csv", ini).code,
              FileErrorCode::kNotSettingsText);
    EXPECT_TRUE(ReadBytes(ini) == file);
    EXPECT_EQ(Names(dir), std::set<std::string>{"Mirn.ini"});
  }
}

// A link found at the backup's name is replaced, never written through.
TEST(NamedFormats, TheBackupNeverWritesThroughALink) {
  ScratchDir dir;
  const std::string victim = dir.Write("victim", "keep");
  const std::string old_file = "[Mirn]\r\ntitles=02\r\n";
  const std::string ini = dir.Write("Mirn.ini", old_file);
  fs::create_symlink(victim, dir.path() / "Mirn.ini.bak");
  Window window(ini);
  window.Register("N");
  EXPECT_TRUE(window.desktop.messages.empty());
  EXPECT_EQ(ReadBytes(victim), "keep");
  EXPECT_FALSE(fs::is_symlink(dir.path() / "Mirn.ini.bak"));
  EXPECT_EQ(ReadBytes(ini + ".bak"), old_file);
}

// Two programs with one settings file: what the other saved meanwhile stays,
// and each change is made to the store as it stands when it is saved.
TEST(SharedStore, AChangeIsMadeToTheStoreAsItStands) {
  const std::string two = "[Mirn]\r\ntitles=060303" "00X01Y\r\n00=" + kDefX + "\r\n01=" + kDefY +
                          "\r\n";
  const std::string kDefNew = PadItemName("new") + "01";
  struct Case {
    const char* name;
    std::string other_saved;  // what the other program left in the file
    std::function<void(Window&)> change;
    std::string expected;
    std::vector<std::string> messages;
    bool stored = false;  // the register stored a format, so "読込" is enabled
  };
  const Case cases[] = {
      {"a delete keeps what the other registered",
       "[Mirn]\r\ntitles=08030303" "00X01Y02Z\r\n00=" + kDefX + "\r\n01=" + kDefY +
           "\r\n02=z         03\r\n",
       [](Window& w) { w.Delete(0); },
       "[Mirn]\r\ntitles=060303" "00Y01Z\r\n00=" + kDefY + "\r\n01=z         03\r\n", {}},
      {"a register keeps what the other changed",
       "[Mirn]\r\ntitles=0403" "00Y\r\n00=y         09\r\n",
       [](Window& w) { w.Register("N"); },
       "[Mirn]\r\ntitles=060303" "00Y01N\r\n00=y         09\r\n01=" + kDefNew + "\r\n", {},
       true},
      {"a replace finds its format by name",
       "[Mirn]\r\ntitles=060303" "00Y01X\r\n00=" + kDefY + "\r\n01=" + kDefX + "\r\n",
       [](Window& w) { w.RegisterOver(0); },
       "[Mirn]\r\ntitles=060303" "00Y01X\r\n00=" + kDefY + "\r\n01=" + kDefNew + "\r\n", {},
       true},
      {"a replace of a format deleted meanwhile is told and not made",
       "[Mirn]\r\ntitles=0403" "00Y\r\n00=" + kDefY + "\r\n",
       [](Window& w) { w.RegisterOver(0); },
       "[Mirn]\r\ntitles=0403" "00Y\r\n00=" + kDefY + "\r\n",
       {"書式「X」はほかのプログラムによって削除されていたため、登録しませんでした。"}},
      {"a store the other damaged is refused",
       "[Mirn]\r\ntitles=0603\r\n",
       [](Window& w) { w.Register("N"); },
       "[Mirn]\r\ntitles=0603\r\n",
       {"設定ファイルの書式の一覧が壊れているため、設定ファイルを書き換えません。\n"}},
      {"twelve formats are refused",
       [] {
         std::string titles = "24";
         std::string names, keys;
         for (int i = 0; i < 11; ++i) {
           titles += "03";
           names += FormatTwoDigits(i) + std::string(1, static_cast<char>('a' + i));
           keys += FormatTwoDigits(i) + "=" + kDefX + "\r\n";
         }
         return "[Mirn]\r\ntitles=" + titles + names + "\r\n" + keys;
       }(),
       [](Window& w) { w.Register("N"); }, "", {"登録できる書式は１１個までです。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string ini = dir.Write("Mirn.ini", two);
    Window window(ini);
    dir.Write("Mirn.ini", c.other_saved);
    c.change(window);
    const std::string expected = c.expected.empty() ? c.other_saved : c.expected;
    EXPECT_EQ(ReadBytes(ini), expected);
    std::vector<std::string> messages = window.desktop.MessageTexts();
    for (std::string& text : messages) text = text.substr(0, text.find('\n') + 1);
    std::vector<std::string> wanted = c.messages;
    for (std::string& text : wanted) text = text.substr(0, text.find('\n') + 1);
    EXPECT_EQ(messages, wanted);
    EXPECT_EQ(window.read_enabled, c.stored);
    EXPECT_EQ(Names(dir).count("Mirn.ini.lock"), 0u) << "the lock file goes with the lock";
  }
}

// A lock another program holds past the wait: nothing is written, and the
// user is told why.
TEST(SharedStore, ALockHeldElsewhereWritesNothing) {
  MemoryFileStore files;
  const std::string ini = "/cfg/Mirn.ini";
  files.files[ini] = "[Mirn]\r\ntitles=0403" "00X\r\n00=" + kDefX + "\r\n";
  const std::string before = files.files[ini];
  Window window(ini, files);
  files.held_by_others.insert(SettingsLockName(ini));
  window.Register("N");
  EXPECT_EQ(files.files[ini], before);
  EXPECT_EQ(files.files.count(ini + ".bak"), 0u);
  ASSERT_EQ(window.desktop.messages.size(), 1u);
  EXPECT_NE(window.desktop.messages[0].text.find("ほかのプログラムが設定ファイルを書き換え中です"),
            std::string::npos);
  EXPECT_EQ(WritePrivateProfileString("Recent", "1", "0,a.csv", ini, files).code,
            FileErrorCode::kLockHeld);
  EXPECT_EQ(files.files[ini], before);
}

// Two saves at once on disk: the second waits for the first's lock, then
// finds the first's format and keeps it. Without the lock the second would
// read the old file and one of the two formats would be lost.
TEST(SharedStore, TwoSavesAtOnceKeepBothFormats) {
  // Runs `other` just before the settings file is renamed into place, and
  // gives it time to finish if nothing holds it back.
  class RenameHook : public FaultyFileStore {
   public:
    RenameHook(const std::string& ini, std::function<void()> other)
        : FaultyFileStore(SystemFileStore()), ini_(ini), other_(std::move(other)) {}
    int Rename(const std::string& from, const std::string& to) override {
      if (to == ini_ && other_) {
        std::exchange(other_, nullptr)();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
      return FaultyFileStore::Rename(from, to);
    }

   private:
    std::string ini_;
    std::function<void()> other_;
  };
  ScratchDir dir;
  const std::string ini = dir.Write("Mirn.ini", "[Mirn]\r\ntitles=02\r\n");
  Window second(ini);
  std::thread other;
  RenameHook hook(ini, [&] { other = std::thread([&] { second.Register("B"); }); });
  Window first(ini, hook);
  first.Register("A");
  other.join();
  EXPECT_TRUE(first.desktop.messages.empty());
  EXPECT_TRUE(second.desktop.messages.empty());
  Window reread(ini);
  EXPECT_EQ(reread.names.Texts(), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace mirn
