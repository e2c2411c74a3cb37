/*
 * Reads and writes single keys of a settings file made of sections and key lines, and compares the
 * results byte for byte. Most tests plant a file in a MemoryFileStore, whose map of names to bytes
 * shows everything a call left behind and which can refuse a read or fail a chosen change. The
 * last test leaves the store argument out and works in a real directory. A lookup gives the key's
 * value or the caller's default, cut to 255 bytes, while a write touches one line and keeps the
 * previous file under the same name with ".bak" added.
 */
#include "core/settings/profile_string.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/support/memory_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::MemoryFileStore;

constexpr const char* kIni = "/app/Mirn.ini";

// The default is a visible word, so a key that is not found differs from one found empty: "00="
// must give "" and a length of 0, not "default".
TEST(GetPrivateProfileString, Lookup) {
  struct Case {
    const char* name;
    std::string file;  // "" with `missing` for no file at all
    bool missing;
    std::string section;
    std::string key;
    std::string expected;
  };
  // Longer than the limit, so the cut shows: 300 bytes in the file come back as 255.
  const std::string long_value(300, 'x');
  const Case cases[] = {
      {"CR LF lines", "[Mirn]\r\ntitles=0403\r\n00=abc\r\n", false, "Mirn", "00", "abc"},
      {"LF lines", "[Mirn]\ntitles=0403\n00=abc\n", false, "Mirn", "titles", "0403"},
      {"last line without its end", "[Mirn]\r\n00=abc", false, "Mirn", "00", "abc"},
      {"names without regard to case", "[MIRN]\r\nTITLES=02\r\n", false, "Mirn", "titles", "02"},
      {"blanks around names", " [ Mirn ] \r\n titles =02\r\n", false, "Mirn", "titles", "02"},
      {"value as it stands, blanks too", "[Mirn]\r\n00= a=b  \r\n", false, "Mirn", "00", " a=b  "},
      {"empty value", "[Mirn]\r\n00=\r\n", false, "Mirn", "00", ""},
      {"the first of two keys", "[Mirn]\r\n00=one\r\n00=two\r\n", false, "Mirn", "00", "one"},
      {"key of another section", "[Other]\r\n00=x\r\n[Mirn]\r\n01=y\r\n", false, "Mirn", "00",
       "default"},
      {"key before any section", "00=x\r\n[Mirn]\r\n", false, "Mirn", "00", "default"},
      {"missing section", "[Other]\r\n00=x\r\n", false, "Mirn", "00", "default"},
      {"missing key", "[Mirn]\r\n01=x\r\n", false, "Mirn", "00", "default"},
      {"missing file", "", true, "Mirn", "00", "default"},
      {"empty file", "", false, "Mirn", "00", "default"},
      {"value cut to 255 bytes", "[Mirn]\r\n00=" + long_value + "\r\n", false, "Mirn", "00",
       long_value.substr(0, 255)},
      // The second byte of a double-byte character is never folded: "ア" is
      // 83 41 and "ヂ" 83 61, which differ only as 'A' and 'a' do. "ゾ" is 83 5D.
      {"double-byte names match exactly", "[\x83\x41]\r\n00=x\r\n", false, "\x83\x61", "00",
       "default"},
      {"']' as a second byte", "[\x83\x5D]\r\n00=x\r\n", false, "\x83\x5D", "00", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileStore files;
    if (!c.missing) files.files[kIni] = c.file;
    // Filled beforehand, so a call that leaves the output alone fails even where the expected
    // value is empty.
    std::string value = "stale";
    const std::size_t n = GetPrivateProfileString(c.section, c.key, "default", &value, kIni, files);
    EXPECT_EQ(value, c.expected);
    // The count is that of the bytes handed back after the cut, not of those in the file.
    EXPECT_EQ(n, c.expected.size());
  }
}

TEST(GetPrivateProfileString, DefaultIsCutTo255BytesAndUsedForAnUnreadableFile) {
  MemoryFileStore files;
  files.files[kIni] = "[Mirn]\r\n00=x\r\n";
  // The key is there with the value "x", so only the refused read can bring out the default.
  files.unreadable.insert(kIni);
  std::string value;
  EXPECT_EQ(GetPrivateProfileString("Mirn", "00", std::string(260, 'd'), &value, kIni, files),
            255u);
  EXPECT_EQ(value, std::string(255, 'd'));
}

// A written line takes the caller's spelling of the key, has no blanks around "=" and ends in CR
// LF: "Titles=00" becomes "titles=02" and "00 = a " becomes "00=b". The section line keeps its own
// spelling and line end.
TEST(WritePrivateProfileString, KeepsTheRestOfTheFile) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string key;
    std::string value;
    std::string after;
  };
  const Case cases[] = {
      {"missing file is created with its section", std::nullopt, "titles", "00",
       "[Mirn]\r\ntitles=00\r\n"},
      {"empty file", "", "titles", "00", "[Mirn]\r\ntitles=00\r\n"},
      {"value replaced in place", "[A]\r\nx=1\r\n[Mirn]\r\ntitles=00\r\n00=a\r\n[B]\r\ny=2\r\n",
       "titles", "0403", "[A]\r\nx=1\r\n[Mirn]\r\ntitles=0403\r\n00=a\r\n[B]\r\ny=2\r\n"},
      {"names matched without regard to case", "[MIRN]\r\nTitles=00\r\n", "titles", "02",
       "[MIRN]\r\ntitles=02\r\n"},
      {"new key after the section's last line, before its blank lines",
       "[Mirn]\r\ntitles=02\r\n\r\n[B]\r\ny=2\r\n", "00", "a",
       "[Mirn]\r\ntitles=02\r\n00=a\r\n\r\n[B]\r\ny=2\r\n"},
      {"new key in a section that has none", "[Mirn]\r\n[B]\r\n", "00", "a",
       "[Mirn]\r\n00=a\r\n[B]\r\n"},
      {"new section at the end", "[B]\r\ny=2\r\n", "titles", "00",
       "[B]\r\ny=2\r\n[Mirn]\r\ntitles=00\r\n"},
      {"a last line without its end gets one", "[B]\r\ny=2", "titles", "00",
       "[B]\r\ny=2\r\n[Mirn]\r\ntitles=00\r\n"},
      {"a replaced last line gets its end", "[Mirn]\r\ntitles=00", "titles", "02",
       "[Mirn]\r\ntitles=02\r\n"},
      {"a last line ended by a bare CR keeps its section", "[Mirn]\r", "titles", "00",
       "[Mirn]\rtitles=00\r\n"},
      {"LF lines that are not rewritten stay LF", "[Mirn]\ntitles=00\n00=a\n", "titles", "02",
       "[Mirn]\ntitles=02\r\n00=a\n"},
      {"other lines kept byte for byte", "; note\r\n[Mirn]\r\nodd line\r\n00 = a \r\n", "00", "b",
       "; note\r\n[Mirn]\r\nodd line\r\n00=b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileStore files;
    // No value leaves the store without the file, while "" plants an empty one. Only a file that
    // existed gets a backup, so the two cases expect different file counts.
    if (c.before) files.files[kIni] = *c.before;
    EXPECT_TRUE(WritePrivateProfileString("Mirn", c.key, c.value, kIni, files).ok());
    EXPECT_EQ(files.files[kIni], c.after);
    // The previous file is kept beside it; nothing else is left.
    if (c.before) {
      EXPECT_EQ(files.files[std::string(kIni) + ".bak"], *c.before);
    }
    EXPECT_EQ(files.files.size(), c.before ? 2u : 1u) << "no scratch file is left";
  }
}

// A first save that succeeds counts its changes. The save is then repeated with the first change
// failing, then the second, up to the last, so a step added to the save is covered without editing
// the test.
TEST(WritePrivateProfileString, FailureLeavesTheFileAsItWas) {
  const std::string before = "[Mirn]\r\ntitles=0403" "00X\r\n00=abc\r\n";
  MemoryFileStore counting;
  counting.files[kIni] = before;
  ASSERT_TRUE(WritePrivateProfileString("Mirn", "00", "xyz", kIni, counting).ok());
  // Without a lower bound, a store that counted nothing would let the loop below pass without a
  // single round.
  ASSERT_GE(counting.changes, 8);  // the backup's steps, then the file's
  for (int fail_at = 1; fail_at <= counting.changes; ++fail_at) {
    SCOPED_TRACE(fail_at);
    // A new store for each round, so a backup from an earlier round cannot be taken for one of
    // this round.
    MemoryFileStore files;
    files.files[kIni] = before;
    files.fail_at = fail_at;
    // The failed step's own error has to reach the caller, whichever step it was.
    EXPECT_EQ(WritePrivateProfileString("Mirn", "00", "xyz", kIni, files).errnum, ENOSPC);
    EXPECT_EQ(files.files[kIni], before);
    // A backup, once made, holds the old file; nothing else is left.
    const std::string backup = std::string(kIni) + ".bak";
    // Asked with count first, because operator[] would add an empty entry and upset the size check
    // below.
    if (files.files.count(backup)) {
      EXPECT_EQ(files.files[backup], before);
    }
    EXPECT_EQ(files.files.size(), 1u + files.files.count(backup));
  }

  MemoryFileStore files;
  files.files[kIni] = before;
  // A line break would let one value write two lines: "a\r\nb=c" would end up as "00=a" followed
  // by a key "b". A break in the key name is refused for the same reason.
  EXPECT_EQ(WritePrivateProfileString("Mirn", "00", "a\r\nb=c", kIni, files).errnum, EINVAL);
  EXPECT_EQ(WritePrivateProfileString("Mirn", "0\n0", "a", kIni, files).errnum, EINVAL);
  files.unreadable.insert(kIni);
  // A file that exists but cannot be read must not pass for a missing one, or the write would
  // start a new file and lose the "titles" line.
  EXPECT_EQ(WritePrivateProfileString("Mirn", "00", "a", kIni, files).errnum, EACCES);
  EXPECT_EQ(files.files[kIni], before);
  // Covers the three refused calls together: each has to stop before its first change, so not even
  // a backup is made.
  EXPECT_EQ(files.changes, 0);
}

TEST(ProfileString, RealFilesRoundTrip) {
  testing::ScratchDir dir;
  const std::string ini = dir.File("Mirn.ini");
  // The three writes take different paths: the first creates the file and its section, the second
  // adds a key after the last line, and the third replaces a line in place.
  ASSERT_TRUE(WritePrivateProfileString("Mirn", "titles", "0403" "00X", ini).ok());
  ASSERT_TRUE(WritePrivateProfileString("Mirn", "00", "name      01", ini).ok());
  ASSERT_TRUE(WritePrivateProfileString("Mirn", "titles", "02", ini).ok());
  EXPECT_EQ(testing::ReadBytes(ini), "[Mirn]\r\ntitles=02\r\n00=name      01\r\n");
  std::string value;
  GetPrivateProfileString("Mirn", "00", "", &value, ini);
  EXPECT_EQ(value, "name      01");
  // The backup is one save deep. It still has the longer "titles" value that the third write
  // replaced, and nothing of the state after the first write.
  EXPECT_EQ(testing::ReadBytes(ini + ".bak"), "[Mirn]\r\ntitles=0403" "00X\r\n00=name      01\r\n")
      << "the file before the last write";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);
}

}  // namespace
}  // namespace mirn
