/*
 * Covers the list of recently used sources from the pure list rule to the stored file, and the
 * handling of source names around it. AddRecentSource works on a list in memory;
 * RememberRecentSource has to read the stored list before it can write the longer one, so a failed
 * read must stop it. Entries are stored in a [Recent] section under keys numbered from 1, newest
 * first, each as a mode digit, a comma and the name. Reads are given both the state file and the
 * settings file, since the list may be in either. Saving named formats rewrites the settings file
 * too, so that path is checked for keeping the section.
 */
#include "core/settings/recent_sources.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/formats/format_store.h"
#include "core/settings/profile_string.h"
#include "core/convert/shared_data.h"
#include "core/choose/source_argument.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"

namespace mirn {
namespace {

using testing::MemoryFileStore;
using List = std::vector<RecentSource>;

constexpr const char* kIni = "/app/Mirn.ini";
constexpr const char* kState = "/state/state.ini";

// The name alone decides whether two entries are the same: adding "/c" in tab mode removes the
// "/c" stored in comma mode. With four entries present, adding "/e" pushes out the last one, "/d".
TEST(RecentSourcesTest, NewestFirstWithoutDoublesAtMostFour) {
  struct Case {
    List before;
    RecentSource added;
    List after;
  };
  const std::vector<Case> cases = {
      {{}, {kCommaMode, "/a.csv"}, {{kCommaMode, "/a.csv"}}},
      {{{kCommaMode, "/a.csv"}},
       {kTabMode, "/b.txt"},
       {{kTabMode, "/b.txt"}, {kCommaMode, "/a.csv"}}},
      // The same file again moves to the top, with the mode of this time.
      {{{kCommaMode, "/a"}, {kCommaMode, "/b"}, {kCommaMode, "/c"}},
       {kTabMode, "/c"},
       {{kTabMode, "/c"}, {kCommaMode, "/a"}, {kCommaMode, "/b"}}},
      {{{kCommaMode, "/a"}, {kCommaMode, "/b"}, {kCommaMode, "/c"}, {kCommaMode, "/d"}},
       {kCommaMode, "/e"},
       {{kCommaMode, "/e"}, {kCommaMode, "/a"}, {kCommaMode, "/b"}, {kCommaMode, "/c"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(AddRecentSource(c.before, c.added), c.after);
}

// A read that fails is an error, never an empty list: remembering a source
// then writes nothing, whether the list is in the state file or still in the
// settings file of an older Mirn, and no entry is dropped.
TEST(RecentSourcesTest, AFailedReadNeverDropsTheEntries) {
  // Fails by file name, not by a count of calls, so the other file stays readable. An empty name
  // switches the failure off, which the test uses before and after the failing part.
  struct FailingRead : MemoryFileStore {
    std::string failing;  // the file whose reads fail
    int ReadSome(FileHandle file, char* buffer, std::size_t size, std::size_t* got) override {
      if (!failing.empty() && NameOf(file) == failing) return EIO;
      return MemoryFileStore::ReadSome(file, buffer, size, got);
    }
  };
  const List kept = {{kCommaMode, "/a.csv"}, {kTabMode, "/b.txt"}};
  const std::string listed = "[Recent]\r\n1=0,/a.csv\r\n2=1,/b.txt\r\n";
  const struct {
    const char* name;
    const char* holder;  // the file that holds the list, and whose read fails
  } cases[] = {{"in the state file", kState}, {"in the settings file", kIni}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailingRead files;
    files.files[c.holder] = listed;
    // Shows that the list is found in this holder while reads work, so the errors below come from
    // the failing read alone.
    ASSERT_EQ(ReadRecentSources(kState, kIni, files), kept);
    files.failing = c.holder;
    EXPECT_EQ(LoadRecentSources(kState, kIni, files).error.errnum, EIO);
    // If the error passed for an empty list, this call would write "/c.csv" as the only entry and
    // lose the other two.
    EXPECT_EQ(RememberRecentSource(kState, kIni, {kCommaMode, "/c.csv"}, files).errnum, EIO);
    files.failing.clear();
    EXPECT_EQ(ReadRecentSources(kState, kIni, files), kept) << "nothing was written over it";
    ASSERT_TRUE(RememberRecentSource(kState, kIni, {kCommaMode, "/c.csv"}, files).ok());
    // Once reads work again, the entries of either holder are carried over below the new one.
    EXPECT_EQ(ReadRecentSources(kState, kIni, files),
              (List{{kCommaMode, "/c.csv"}, {kCommaMode, "/a.csv"}, {kTabMode, "/b.txt"}}));
  }
}

TEST(RecentSourcesTest, KeptInASectionOfTheirOwn) {
  MemoryFileStore files;
  files.files[kState] = "[Other]\r\nk=v\r\n";
  // The second name has a comma of its own. Only the first comma of a stored value separates, so
  // "0,/tmp/a,b.csv" reads back as mode 0 and the name "/tmp/a,b.csv".
  const List list{{kTabMode, "/home/u/\xE5\x90\x8D\xE7\xB0\xBF.txt"}, {kCommaMode, "/tmp/a,b.csv"}};
  ASSERT_TRUE(WriteRecentSources(kState, list, files).ok());
  EXPECT_EQ(files.files[kState],
            "[Other]\r\nk=v\r\n[Recent]\r\n1=1,/home/u/\xE5\x90\x8D\xE7\xB0\xBF.txt\r\n"
            "2=0,/tmp/a,b.csv\r\n");
  EXPECT_EQ(ReadRecentSources(kState, kIni, files), list);

  // A shorter list leaves no key past it; a damaged entry is left out.
  ASSERT_TRUE(WriteRecentSources(kState, {{kCommaMode, "/x"}}, files).ok());
  // Going from two entries to one has to remove key 2 as well, or "/tmp/a,b.csv" would come back
  // behind "/x".
  EXPECT_EQ(ReadRecentSources(kState, kIni, files), (List{{kCommaMode, "/x"}}));
  // Key 1 has a mode that is neither 0 nor 1, and key 2 has no mode at all. Both are passed over
  // and reading goes on to key 3, so a damaged entry does not end the list.
  files.files[kState] = "[Recent]\r\n1=7,/bad\r\n2=/no-mode\r\n3=1,/ok\r\n";
  EXPECT_EQ(ReadRecentSources(kState, kIni, files), (List{{kTabMode, "/ok"}}));
  EXPECT_TRUE(ReadRecentSources("/missing.ini", kIni, files).empty());
  // A name the file cannot hold changes nothing.
  EXPECT_EQ(WriteRecentSources(kState, {{kCommaMode, "/a\nb"}}, files).errnum, EINVAL);
  EXPECT_EQ(ReadRecentSources(kState, kIni, files), (List{{kTabMode, "/ok"}}));
  // The settings file is only read here; no write to the state file may create it.
  EXPECT_FALSE(files.files.count(kIni));
}

TEST(RecentSourcesTest, AFailedWriteLeavesTheFileAsItWas) {
  const std::string old_file = "[Recent]\r\n1=0,/a\r\n";
  for (int fail_at = 1; fail_at <= 4; ++fail_at) {
    MemoryFileStore files;
    files.files[kState] = old_file;
    files.directories.insert("/state");
    files.fail_at = fail_at;
    EXPECT_FALSE(WriteRecentSources(kState, {{kCommaMode, "/b"}, {kCommaMode, "/a"}}, files).ok());
    // The whole map is compared, so neither a scratch file nor a backup may remain. This is
    // stricter than the formats' rewrite below, where a backup of the old file is allowed.
    EXPECT_EQ(files.files, (std::map<std::string, std::string>{{kState, old_file}}));
  }
}

// The named formats' rewrite keeps the section, and a rewrite that fails at
// any change leaves the old file, recent sources and all.
TEST(RecentSourcesTest, TheFormatsRewriteKeepsThem) {
  const std::string old_file =
      "[Recent]\r\n1=0,/a.csv\r\n\r\n[Mirn]\r\ntitles=0403" "00A\r\n00=x         01\r\n"
      "[Other]\r\nk=v\r\n";
  // These two lists make up the assignment to be saved: item "y" takes source 1, which is stored
  // as "y" padded with blanks and followed by "01".
  VectorTextList fields({SourceItemText(1, "a"), std::string(kNoSourceEntry)},
                        VectorTextList::Selection::kSingle);
  VectorTextList items({DestItemText("y", 1, "a"), std::string(kEndMarker)});
  // Loads afresh from the given store on each call, so no round works with the formats of another.
  // Loading has to come before saving, because it fills `data` and `names` from the file.
  const auto save = [&](MemoryFileStore& files) {
    SharedData data;
    data.IniFileName = kIni;
    VectorTextList names(VectorTextList::Selection::kSingle);
    LoadPatterns(data, names, files);
    testing::RecordingDesktop desktop;
    // Zeroed after loading, so the count taken from the good run is that of the save alone and
    // sets the range of the failing rounds.
    files.changes = 0;
    return SavePatterns(data, names, FormatMode::kRegister, 0, items, fields, desktop, files);
  };
  MemoryFileStore good;
  good.files[kIni] = old_file;
  ASSERT_TRUE(save(good));
  // Registering over entry 0 keeps the name "A" and replaces its "00" line only. The blank line
  // after [Recent] and the [Other] section stay where they were.
  EXPECT_EQ(good.files[kIni],
            "[Recent]\r\n1=0,/a.csv\r\n\r\n[Mirn]\r\ntitles=0403" "00A\r\n"
            "00=y         01\r\n[Other]\r\nk=v\r\n");
  EXPECT_EQ(ReadRecentSources(kState, kIni, good), (List{{kCommaMode, "/a.csv"}}));
  const int steps = good.changes;
  for (int fail_at = 1; fail_at <= steps; ++fail_at) {
    SCOPED_TRACE(fail_at);
    MemoryFileStore files;
    files.files[kIni] = old_file;
    files.fail_at = fail_at;
    EXPECT_FALSE(save(files));
    EXPECT_EQ(files.files[kIni], old_file);
    // Nothing beside it but the previous file kept as the backup.
    for (const auto& [name, bytes] : files.files) {
      if (name == kIni) continue;
      EXPECT_EQ(name, std::string(kIni) + ".bak");
      EXPECT_EQ(bytes, old_file);
    }
  }
}

TEST(RecentSourcesTest, NamesAndModes) {
  // A relative name is joined with exactly one slash, whether or not the directory ends in one,
  // and a leading "./" is dropped. An absolute name ignores the directory.
  EXPECT_EQ(AbsoluteSourceName("meibo.csv", "/home/u"), "/home/u/meibo.csv");
  EXPECT_EQ(AbsoluteSourceName("./d/meibo.csv", "/home/u/"), "/home/u/d/meibo.csv");
  EXPECT_EQ(AbsoluteSourceName("/abs.csv", "/home/u"), "/abs.csv");
  struct Case {
    const char* name;
    ConvMode mode;
  };
  // Only the ending of the last path part counts, in either case. It needs something before it, so
  // "/d/.txt" is comma mode, as are "txt", which has no dot, and "/x.txt/a", where the ending
  // belongs to a directory.
  const Case cases[] = {{"a.txt", kTabMode},   {"/d/A.TXT", kTabMode}, {"a.csv", kCommaMode},
                        {"a.txt.csv", kCommaMode}, {"/d/.txt", kCommaMode}, {"txt", kCommaMode},
                        {"/x.txt/a", kCommaMode}};
  for (const Case& c : cases) EXPECT_EQ(ModeForSourceName(c.name), c.mode) << c.name;
}

TEST(RecentSourcesTest, TheSourceOnTheCommandLine) {
  using Args = std::vector<std::string>;
  using Names = std::vector<std::string>;
  // The first argument is the program's own name and never a source.
  EXPECT_EQ(SourceArguments({"mirn"}, "/w"), Names{});
  EXPECT_EQ(SourceArguments({"mirn", "a.csv"}, "/w"), Names{"/w/a.csv"});
  // An unknown option is dropped by itself; the argument after it is still taken as a source, not
  // as the option's value.
  EXPECT_EQ(SourceArguments(Args{"mirn", "--some-option", "/d/b.txt"}, "/w"), Names{"/d/b.txt"});
  EXPECT_EQ(SourceArguments({"mirn", "--", "-odd.csv"}, "/w"), Names{"/w/-odd.csv"});
  // After "--" a leading dash no longer marks an option, so "--x" is a file name. Sources keep
  // their order, and each is made absolute on its own.
  EXPECT_EQ(SourceArguments({"mirn", "/d/one.csv", "two.csv", "--", "--x"}, "/w"),
            (Names{"/d/one.csv", "/w/two.csv", "/w/--x"}));
}

}  // namespace
}  // namespace mirn
