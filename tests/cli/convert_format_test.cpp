// mirn-convert with the named formats of a settings file: --format and
// --list-formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/convert_command.h"
#include "core/items/item_texts.h"
#include "core/formats/format_store.h"
#include "tests/support/byte_difference.h"
#include "tests/support/command_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::CommandRun;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;
using testing::Sjis;

// Runs the convert command against settings files built in a scratch directory and compares its
// exit status, messages and written bytes with fixed expectations. Lists of this struct pass
// through SettingsFile, which lays them out as the text of Mirn.ini; cases about damaged or empty
// lists spell the ini text out by hand. Names are CP932 inside the settings file but UTF-8 on the
// command line and in messages, so the same name appears with Sjis() in one place and as a plain
// literal in the other.
struct Format {
  std::string name;  // CP932
  std::vector<std::pair<std::string, const char*>> items;  // name, two-digit column
};

// A settings file as the program writes it.
std::string SettingsFile(const std::vector<Format>& formats) {
  // The names go into one titles value, and the position of a name there is the number of the key
  // that holds its items. Both loops must therefore walk the formats in the same order.
  std::vector<std::string> names;
  for (const Format& f : formats) names.push_back(f.name);
  std::string ini = "[Mirn]\r\ntitles=" + BuildTitlesValue(names) + "\r\n";
  for (std::size_t k = 0; k < formats.size(); ++k) {
    // A fixed leading 0 makes two-digit keys for positions 0 to 9 only; an eleventh format would
    // get the key 010.
    ini += "0" + std::to_string(k) + "=";
    // Items follow each other with no separator, so the padded name and the two-digit column are
    // what keep them apart. A one-digit column would shift every item after it.
    for (const auto& [name, column] : formats[k].items) ini += PadItemName(name) + column;
    ini += "\r\n";
  }
  return ini;
}

// The expected values follow from the field count of record 1. In the first case it has four
// fields, so the item on column 05 stays empty even in record 2, whose fifth field is 9. In "six"
// record 1 has three fields: the fourth item still gets column 01, while the fifth and sixth come
// out empty although their columns exist.
TEST(ConvertFormat, WritesWhatTheWindowWritesAfterLoadingTheFormat) {
  // One file serves every case, so a case picks its format by name alone. The two formats named
  // "twice" use different columns, which makes the output tell which was taken: "1" means the
  // first, "2" would mean the second.
  const std::string settings = SettingsFile({
      {Sjis("得意先"), {{Sjis("氏名"), "02"}, {Sjis("住所"), "05"}, {Sjis("カナ"), "01"}}},
      {"six", {{"a", "01"}, {"b", "02"}, {"c", "03"}, {"d", "01"}, {"e", "01"}, {"f", "02"}}},
      {"zero", {{"z", "00"}, {"y", "02"}}},
      {"twice", {{"first", "01"}}},
      {"twice", {{"second", "02"}}},
  });
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string source;
    std::string expected;
    bool looks_like_headings = false;  // record 1 is text alone: the command says so
  };
  const Case cases[] = {
      {"a column past record 1's fields is no source in every record",
       {"--format", "得意先"}, "1,2,3,4\r\n5,6,7,8,9\r\n",
       "\"2\",\"\",\"1\"\r\n\"6\",\"\",\"5\"\r\n"},
      {"items past record 1's source entries are unassigned", {"--format", "six"},
       "1,2,3\r\n4,5,6\r\n",
       "\"1\",\"2\",\"3\",\"1\",\"\",\"\"\r\n"
       "\"4\",\"5\",\"6\",\"4\",\"\",\"\"\r\n"},
      {"column 00 writes an empty value", {"--format", "zero"}, "1,2\r\n", "\"\",\"2\"\r\n"},
      // TAB splitting keeps the quotes: "1" is then text, no number.
      {"TAB mode", {"--tab", "--format", "zero"}, "\"1\"\t\"2\"\r\n", "\"\",\"\"2\"\"\r\n", true},
      {"the first of two formats of one name", {"--format", "twice"}, "1,2\r\n", "\"1\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::vector<std::string> args = c.options;
    // The paths come after the case's own options: source first, then destination. dir.Write
    // creates its file and gives its path, while out.mrs is merely named, so the command has to
    // create it.
    for (const std::string& a : {std::string("--settings"), dir.Write("Mirn.ini", settings),
                                 dir.Write("in.csv", c.source), dir.File("out.mrs")}) {
      args.push_back(a);
    }
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, 0) << run.err;
    // The whole of stderr is compared, so an unexpected warning fails a case even when the bytes
    // are right.
    EXPECT_EQ(run.err, c.looks_like_headings ? testing::HeadingsHint(dir.File("in.csv")) : "");
    EXPECT_EQ(ReadBytes(dir.File("out.mrs")), c.expected);
    EXPECT_EQ(ReadBytes(dir.File("Mirn.ini")), settings) << "the settings file is only read";
  }
}

// The same assignment given as columns and as a stored format writes the
// same file.
TEST(ConvertFormat, AgreesWithColumnsOnTheSampleAddressList) {
  ScratchDir dir;
  // Item x asks for column 15 and stands where the column list below has "-"; both must come out
  // as an empty value.
  const std::string settings = dir.Write(
      "Mirn.ini",
      SettingsFile({{Sjis("名簿"),
                     {{Sjis("氏名"), "02"}, {Sjis("フリガナ"), "01"}, {"x", "15"},
                      {Sjis("郵便番号"), "04"}, {Sjis("住所１"), "05"}}}}));
  const std::string source = MIRN_TEST_DATA_DIR "/meibo.csv";
  const CommandRun by_format =
      RunCommand({"--format", "名簿", "--settings", settings, source, dir.File("format.mrs")});
  const CommandRun by_columns =
      RunCommand({"--columns", "2,1,-,4,5", source, dir.File("columns.mrs")});
  // These stop the test before the byte comparison, since two failed runs could leave two equally
  // empty results.
  ASSERT_EQ(by_format.status, 0) << by_format.err;
  ASSERT_EQ(by_columns.status, 0) << by_columns.err;
  const std::string written = ReadBytes(dir.File("format.mrs"));
  // The +2 keeps the line break in the compared record. Without any line break npos + 2 wraps
  // round to 1, so the comparison fails rather than throws.
  EXPECT_EQ(written.substr(0, written.find("\r\n") + 2),
            Sjis("\"井上　さくら\",\"ｲﾉｳｴ ｻｸﾗ\",\"\",\"719-7766\","
                 "\"岡山県倉敷市大手町2-20-1\"\r\n"));
  // The literal above pins record 1 alone; this comparison covers the remaining records.
  EXPECT_SAME_BYTES(written, ReadBytes(dir.File("columns.mrs")));
}

// Listing needs just the names: the formats of the first case have no items and are still printed.
// A damaged list or an absent file is told on stderr but does not change the exit status.
TEST(ConvertFormat, ListFormats) {
  struct Case {
    const char* name;
    // nullopt means that the file is never created, which differs from a file with an empty list:
    // the latter gives no message.
    std::optional<std::string> settings;
    std::string out;
    // @ stands for the path of the settings file, known only once the case has its scratch
    // directory.
    std::string err;
  };
  // The damaged value has 09 where the value in AFormatWithoutItsKeyIsRefused has 03. With 03 both
  // X and Y are found, with 09 the reading stops after X.
  const Case cases[] = {
      {"names as UTF-8, one a line",
       SettingsFile({{Sjis("A社"), {}}, {Sjis("得意先ｶﾅ"), {}}, {"plain", {}}}),
       "A社\n得意先ｶﾅ\nplain\n", ""},
      {"an empty store", "[Mirn]\r\ntitles=02\r\n", "", ""},
      {"a damaged titles value", "[Mirn]\r\ntitles=060309" "00X01Y\r\n", "X\n",
       "mirn-convert: @: warning: the list of formats is damaged; only the formats before "
       "the damage are read\n"},
      {"no settings file", std::nullopt, "",
       "mirn-convert: @: no settings file here (no formats stored)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string file = c.settings ? dir.Write("Mirn.ini", *c.settings) : dir.File("Mirn.ini");
    const CommandRun run = RunCommand({"--list-formats", "--settings", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    std::string err = c.err;
    // An expected text without @ is empty here and stays as it is.
    if (const std::size_t at = err.find('@'); at != std::string::npos) err.replace(at, 1, file);
    EXPECT_EQ(run.err, err);
  }
}

TEST(ConvertFormat, UnknownNameExitsWithTwoAndListsTheStoredNames) {
  ScratchDir dir;
  const std::string settings =
      dir.Write("Mirn.ini", SettingsFile({{Sjis("A社"), {{"a", "01"}}}, {"B", {{"b", "01"}}}}));
  const std::string source = dir.Write("in.csv", "1\r\n");
  // "a社" differs from the stored "A社" in case alone, so names must match exactly. A name that
  // CP932 cannot express gets the same answer as any unknown one, quoted back in the UTF-8 it was
  // typed in.
  for (const char* name : {"C", "a社", "\xF0\x9F\x98\x80" /* no CP932 form */}) {
    SCOPED_TRACE(name);
    const CommandRun run =
        RunCommand({"--format", name, "--settings", settings, source, dir.File("out.mrs")});
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.err, "mirn-convert: " + settings + ": no format named \"" + std::string(name) +
                           "\"\nstored formats:\n  A社\n  B\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.mrs")));
  }

  // With nothing stored, the list of names is replaced by the word "none" on the same line.
  const std::string empty = dir.Write("empty.ini", "[Mirn]\r\ntitles=00\r\n");
  const CommandRun run =
      RunCommand({"--format", "A", "--settings", empty, source, dir.File("out.mrs")});
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_EQ(run.err,
            "mirn-convert: " + empty + ": no format named \"A\"\nstored formats: none\n");
}

// Unlike an absent file, which --list-formats accepts with status 0, a path that exists but cannot
// be read as a file is an error for both options.
TEST(ConvertFormat, UnreadableSettingsFileWritesNothing) {
  ScratchDir dir;  // a directory stands where the file is looked for
  const CommandRun list = RunCommand({"--list-formats", "--settings", dir.path().string()});
  EXPECT_EQ(list.status, kExitNotWritten);
  EXPECT_EQ(list.err, "mirn-convert: " + dir.path().string() + ": cannot read the settings file\n");
  const CommandRun convert = RunCommand({"--format", "A", "--settings", dir.path().string(),
                                  dir.Write("in.csv", "1\r\n"), dir.File("out.mrs")});
  EXPECT_EQ(convert.status, kExitNotWritten);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.mrs")));
}

TEST(ConvertFormat, WrongCommandLines) {
  // The groups are: an option lacking its value, --format together with --columns, --settings with
  // nothing that uses it, --format with one path instead of two, and --list-formats with a path or
  // a conversion option.
  const std::vector<std::vector<std::string>> cases = {
      {"--format"},
      {"a", "b", "--format"},
      {"--settings"},
      {"--format", "X", "--columns", "1", "a", "b"},
      {"--settings", "s.ini", "a", "b"},
      {"--format", "X", "a"},
      {"--list-formats", "a"},
      {"--list-formats", "--format", "X"},
      {"--list-formats", "--tab"},
      {"--list-formats", "--columns", "1"},
  };
  for (const auto& args : cases) {
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, kExitUsage);
    // Only the closing pointer to the help is pinned, so the wording of each reason may change
    // freely.
    EXPECT_TRUE(run.err.ends_with("\nsee mirn-convert --help\n")) << run.err;
  }
}

// Without --settings the program reads Mirn.ini in its own directory.
TEST(ConvertFormat, DefaultSettingsFileBesideTheProgram) {
  ScratchDir dir;
  const std::string program = dir.File("mirn-convert");
  // The program has to be a real copy in the scratch directory, because its own location decides
  // which Mirn.ini is read. copy_file carries the permissions over, so the copy can be run.
  std::filesystem::copy_file(MIRN_CONVERT_PATH, program);
  dir.Write("Mirn.ini", SettingsFile({{Sjis("得意先"), {{"b", "02"}, {"a", "01"}}}}));
  const std::string source = dir.Write("in.csv", "1,2\r\n");
  // Both variables name directories that do not exist, which keeps the settings of whoever runs
  // the tests out of the result. The trailing space separates these assignments from the command
  // they are put before.
  const std::string env = "HOME='" + dir.File("home") + "' XDG_CONFIG_HOME='" +
                          dir.File("config") + "' ";
  ASSERT_EQ(std::system((env + "'" + program + "' --list-formats >'" + dir.File("list") + "'")
                            .c_str()),
            0);
  EXPECT_EQ(ReadBytes(dir.File("list")), "得意先\n");
  ASSERT_EQ(std::system((env + "'" + program + "' --format 得意先 '" + source + "' '" +
                         dir.File("out.mrs") + "'")
                            .c_str()),
            0);
  // Item b comes first with column 02, so "1,2" is written in reverse order.
  EXPECT_EQ(ReadBytes(dir.File("out.mrs")), "\"2\",\"1\"\r\n");
  // Neither run may have created the configuration directory it was pointed to.
  EXPECT_FALSE(std::filesystem::exists(dir.File("config")));
}

}  // namespace
}  // namespace mirn

namespace mirn {
namespace {

// A format whose numbered key is missing (a damaged file, the key in another
// section) has no items: it is refused by name, nothing is written.
TEST(ConvertFormat, AFormatWithoutItsKeyIsRefused) {
  ScratchDir dir;
  // Key 01 exists, but under [Other]; a key counts only inside [Mirn], so Y is listed without
  // items.
  const std::string settings = dir.Write(
      "Mirn.ini", "[Mirn]\r\ntitles=060303" "00X01Y\r\n00=x         01\r\n[Other]\r\n01=y         02\r\n");
  const std::string source = dir.Write("in.csv", "a,b\r\n");
  const std::string dest = dir.File("out.mrs");
  const CommandRun run =
      RunCommand({"--format", "Y", "--settings", settings, source, dest});
  EXPECT_EQ(run.status, kExitNotWritten);
  EXPECT_EQ(run.err, "mirn-convert: " + settings +
                         ": the format \"Y\" has no items (its key 01 is missing); nothing was written\n");
  EXPECT_FALSE(std::filesystem::exists(dest));
  // X in the same file still converts, so the refusal concerns the chosen format, not the store.
  // This run comes after the check that dest is absent, because it creates it.
  EXPECT_EQ(RunCommand({"--format", "X", "--settings", settings, source, dest}).status, kExitOk);
  EXPECT_EQ(ReadBytes(dest), "\"a\"\r\n");
}

}  // namespace
}  // namespace mirn
