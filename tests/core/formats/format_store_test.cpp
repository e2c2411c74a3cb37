/*
 * Pins down the settings store for named formats, from the bytes of its values to a rewrite that
 * fails halfway. LoadPatterns fills the name list, the definitions and a file state; dialog
 * actions then change the list and the deletion marks; SavePatterns combines them into a new file.
 * Most tests use an in-memory file store that counts changes and can fail at a chosen one, while a
 * few run on a real directory. A test has to load before it saves, because the save works from the
 * loaded definitions and refuses when the file state is not whole.
 */
#include "core/formats/format_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/text/number_forms.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::MemoryFileStore;
using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;
using testing::Sjis;

constexpr const char* kIni = "/app/Mirn.ini";

// The source fields list of a record with these values.
VectorTextList Fields(const std::vector<std::string>& values) {
  VectorTextList fields(VectorTextList::Selection::kSingle);
  // Source columns count from 1. The closing entry without a source stands one past the last
  // value, and that position is what an item without source gets as its column: 04 for three
  // values.
  for (std::size_t k = 1; k <= values.size(); ++k) fields.Append(SourceItemText(k, values[k - 1]));
  fields.Append(std::string(kNoSourceEntry));
  return fields;
}

struct Item {
  std::string name;
  int column;  // 0 for an item without source ("--")
};

VectorTextList Items(const std::vector<Item>& items) {
  VectorTextList list;
  for (const Item& item : items) {
    list.Append(item.column == 0 ? UnassignedItemText(item.name)
                                 : DestItemText(item.name, item.column, "v"));
  }
  // The end marker closes the list but is no item: a list holding nothing else gives an empty
  // assignment string.
  list.Append(std::string(kEndMarker));
  return list;
}

// The assignment string of n items named I1, I2, ... with columns 1, 2, ...
std::string Definition(int n) {
  std::string def;
  // Each item takes 12 bytes, a name padded to 10 and two column digits, so Definition(1) is "I1
  // 01". The length matters where values meet the limit of 255 bytes: 21 items take 252 bytes, 22
  // take 264.
  for (int i = 1; i <= n; ++i) def += PadItemName("I" + std::to_string(i)) + FormatTwoDigits(i);
  return def;
}

std::string Ini(const std::string& titles, const std::vector<std::string>& keys) {
  std::string ini = "[Mirn]\r\ntitles=" + titles + "\r\n";
  for (std::size_t k = 0; k < keys.size(); ++k) {
    // Keys are the two-digit format numbers, 00 upwards without gaps, in the order of the names in
    // titles.
    ini += (k < 10 ? "0" : "") + std::to_string(k) + "=" + keys[k] + "\r\n";
  }
  return ini;
}

struct Store {
  SharedData data;
  VectorTextList names{VectorTextList::Selection::kSingle};
  RecordingDesktop desktop;
  MemoryFileStore files;

  explicit Store(std::optional<std::string> ini) {
    data.IniFileName = kIni;
    // Without a value no file exists under kIni.
    if (ini) files.files[kIni] = *ini;
  }
  void Load() { LoadPatterns(data, names, files); }
  bool Save(FormatMode mode, std::optional<std::size_t> selected, const TextList& items,
            const TextList& fields) {
    return SavePatterns(data, names, mode, selected, items, fields, desktop, files);
  }
  // What the dialog does to delete entry `index`, standing for format `format`.
  void Delete(std::size_t index, std::size_t format) {
    // The mark goes by the number the format was loaded with, the removal by its present place in
    // the list. They differ after an earlier deletion: once format 0 is gone, format 1 stands at
    // entry 0. PatternCount stays as it is, so the numbers of the other formats do not shift
    // before the save.
    data.Formats.PatternDeleted[format] = true;
    data.Formats.PatternDirty = true;
    names.Remove(index);
  }
  // What the dialog does to register a new name.
  std::size_t AddName(const std::string& name) {
    names.Append(name);
    // The count includes deleted formats, so a new name gets the next number after all loaded
    // ones. The value returned is the place in the list, which is what Save takes as its
    // selection.
    ++data.Formats.PatternCount;
    return names.Count() - 1;
  }
};

TEST(TitlesValue, BuiltAndReadBack) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::string titles;
  };
  // The header is 2 plus 2 for each name, followed by one length per name, which counts the name's
  // bytes and its two index digits. For two names of 3 and 6 bytes that gives 06, 05 and 08.
  // Eleven names give 24. A name of 97 bytes gives 99, the largest length two digits can hold.
  const Case cases[] = {
      {"no formats, as rewritten", {}, "02"},
      {"one name", {"X"}, "0403" "00X"},
      {"double-byte names count 2 bytes a character", {Sjis("A社"), Sjis("得意先")},
       "060508" + Sjis("00A社01得意先")},
      {"index digits of ten formats and more",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"},
       "24" "0303030303030303030303" "00a01b02c03d04e05f06g07h08i09j10k"},
      {"a name of 97 bytes", {std::string(97, 'n')}, "0499" "00" + std::string(97, 'n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildTitlesValue(c.names), c.titles);
    const TitlesValue read = ParseTitlesValue(c.titles);
    EXPECT_TRUE(read.whole);
    EXPECT_EQ(read.names, c.names);
  }
  // "00" is what a newly created store holds. It reads as whole and empty like "02", but building
  // from no names gives "02", so it cannot stand in the round-trip table.
  const TitlesValue created = ParseTitlesValue("00");
  EXPECT_TRUE(created.whole);
  EXPECT_TRUE(created.names.empty());
}

TEST(TitlesValue, DamageEndsTheReading) {
  struct Case {
    const char* name;
    std::string titles;
    std::vector<std::string> names;  // read before the damage
  };
  // Reading keeps the names that were complete before the fault. In "060305" "00X01Y" the first
  // length, 3, covers "00X", but the second asks for 5 bytes where 3 are left, so X alone is kept.
  // An index that is not the next number also stops it, as do bytes left over after the last name.
  const Case cases[] = {
      {"empty", "", {}},
      {"one byte", "0", {}},
      {"header not digits", "x403" "00X", {}},
      {"header with a blank", " 403" "00X", {}},
      {"\"00\" followed by more", "00" "00X", {}},
      {"odd header", "0503" "00X", {}},
      {"length not digits", "04x3" "00X", {}},
      {"length below 2", "0401" "00X", {}},
      {"header past the end", "08", {}},
      {"name past the end", "0405" "00X", {}},
      {"index out of order", "0403" "01X", {}},
      {"fewer names than the header counts", "060303" "00X", {"X"}},
      {"more names than the header counts", "0403" "00X01Y", {"X"}},
      {"cut in the second name", "060305" "00X01Y", {"X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TitlesValue read = ParseTitlesValue(c.titles);
    // The flag has to be checked apart from the names: a list cut short can look like a good one,
    // and rewriting from it would lose the rest.
    EXPECT_FALSE(read.whole);
    EXPECT_EQ(read.names, c.names);
  }
}

TEST(AssignmentString, TwelveBytesPerItem) {
  const VectorTextList fields = Fields({"a", "b", "c"});
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::string expected;
  };
  // The width counts CP932 bytes, not characters: five double-byte characters fill the 10 bytes
  // without padding, while "x" gets nine blanks. Column 12 is written as it stands although the
  // list has just three values.
  const Case cases[] = {
      {"no items", {}, ""},
      {"names padded to 10 bytes, columns as two digits",
       {{Sjis("項目01"), 1}, {"x", 12}, {Sjis("得意先名称"), 3}},
       Sjis("項目01    01") + "x         12" + Sjis("得意先名称03")},
      {"an item without source takes the column past the fields",
       {{Sjis("新規項目"), 0}}, Sjis("新規項目  04")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildAssignmentString(Items(c.items), fields), c.expected);
  }
}

TEST(LoadPatterns, FirstStartCreatesAnEmptyStore) {
  ScratchDir dir;
  SharedData data;
  data.IniFileName = dir.File("Mirn.ini");
  VectorTextList names({"stale"});
  // A count and a name left from before must both be cleared, or later entries would be matched
  // with formats that do not exist.
  data.Formats.PatternCount = 3;  // left by an earlier window
  LoadPatterns(data, names);
  EXPECT_EQ(ReadBytes(data.IniFileName), "[Mirn]\r\ntitles=00\r\n");
  EXPECT_EQ(data.Formats.PatternTitles, "00");
  EXPECT_EQ(names.Count(), 0u);
  EXPECT_EQ(data.Formats.PatternCount, 0u);
  EXPECT_EQ(data.Formats.FormatFile, FormatFileState::kWhole);
  // The settings file is the one entry in the directory: creating it leaves neither a backup nor a
  // scratch file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// A file as the program writes it on Windows: CP932, CR LF, the titles and
// the numbered keys; and the same with LF ends, other sections and names in
// another case.
TEST(LoadPatterns, ReadsAWindowsSettingsFileAsItStands) {
  const std::string def0 = Sjis("氏名      02フリガナ  01郵便番号  05");
  const std::string def1 = Sjis("会社名    03新規項目  04");
  const std::string titles = "060508" + Sjis("00A社01得意先");
  const std::string windows = "[Mirn]\r\ntitles=" + titles + "\r\n00=" + def0 + "\r\n01=" + def1 +
                              "\r\n";
  const std::string unix_like = "[Other]\nx=1\n\n[MIRN]\nTITLES=" + titles + "\n00=" + def0 +
                                "\n01=" + def1 + "\n";
  // Both files must load alike, so section and key names are matched without regard to case, and
  // either line end is accepted.
  for (const std::string& file : {windows, unix_like}) {
    Store store(file);
    // Were this mark to survive the load, the next save would drop format 1 although nobody
    // deleted it in this session.
    store.data.Formats.PatternDeleted[1] = true;  // marks of an earlier dialog
    store.data.Formats.PatternDirty = true;
    store.Load();
    EXPECT_EQ(store.data.Formats.PatternTitles, titles);
    EXPECT_EQ(store.names.Texts(), (std::vector<std::string>{Sjis("A社"), Sjis("得意先")}));
    EXPECT_EQ(store.data.Formats.PatternItems, (std::vector<std::string>{def0, def1}));
    EXPECT_EQ(store.data.Formats.PatternCount, 2u);
    EXPECT_EQ(store.data.Formats.PatternDeleted, std::vector<bool>(kMaxFormats, false));
    EXPECT_FALSE(store.data.Formats.PatternDirty);
    EXPECT_EQ(store.data.Formats.FormatFile, FormatFileState::kWhole);
    EXPECT_EQ(store.files.files[kIni], file) << "reading writes nothing";
  }
}

TEST(LoadPatterns, EmptyAndMissingParts) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> names;
    std::vector<std::string> items;
  };
  // A missing definition reads as two blanks, so the definitions stay in step with the names and
  // the file still counts as whole. The last row stores 264 bytes and gets the first 255 back,
  // which cuts into the last item.
  const Case cases[] = {
      {"titles 02: rewritten with no formats", Ini("02", {}), {}, {}},
      {"titles 00 forgets what was loaded before", Ini("00", {"x"}), {}, {}},
      {"no titles key reads as 00", "[Mirn]\r\n", {}, {}},
      {"a missing numbered key reads as two blanks", Ini("060303" "00X01Y", {Definition(1)}),
       {"X", "Y"}, {Definition(1), "  "}},
      {"a value is read up to 255 bytes", Ini("0403" "00X", {Definition(22)}), {"X"},
       {Definition(22).substr(0, 255)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store(c.file);
    store.names.Append("stale");
    store.data.Formats.PatternCount = 5;
    store.Load();
    EXPECT_EQ(store.names.Texts(), c.names);
    EXPECT_EQ(store.data.Formats.PatternItems, c.items);
    EXPECT_EQ(store.data.Formats.PatternCount, c.names.size());
    EXPECT_EQ(store.data.Formats.FormatFile, FormatFileState::kWhole);
  }
}

TEST(SavePatterns, RegisteringOneFormatOnAnEmptyStore) {
  ScratchDir dir;
  SharedData data;
  data.IniFileName = dir.File("Mirn.ini");
  VectorTextList names(VectorTextList::Selection::kSingle);
  LoadPatterns(data, names);
  // The name and the count are changed by hand, as the dialog would do it. The save compares the
  // list with the formats, so leaving out either would put them out of step.
  names.Append("X");
  ++data.Formats.PatternCount;
  const VectorTextList fields = Fields({"a", "b", "c"});
  const VectorTextList items =
      Items({{Sjis("項目01"), 1}, {Sjis("項目03"), 3}, {Sjis("新規項目"), 0}});
  RecordingDesktop desktop;
  ASSERT_TRUE(SavePatterns(data, names, FormatMode::kRegister, 0, items, fields, desktop));
  EXPECT_TRUE(desktop.messages.empty());
  // The third item has no source and gets column 04, one past the three fields.
  const std::string def = Sjis("項目01    01項目03    03新規項目  04");
  EXPECT_EQ(ReadBytes(data.IniFileName), "[Mirn]\r\ntitles=0403" "00X\r\n00=" + def + "\r\n");
  EXPECT_EQ(ReadBytes(data.IniFileName + ".bak"), "[Mirn]\r\ntitles=00\r\n")
      << "the previous file is kept";
  // The settings file and its backup are all that is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2)
      << "no scratch file is left";

  // Loading again shows that the written bytes give back the same name and definition.
  LoadPatterns(data, names);
  EXPECT_EQ(names.Texts(), std::vector<std::string>{"X"});
  EXPECT_EQ(data.Formats.PatternItems, std::vector<std::string>{def});
}

TEST(SavePatterns, DeletingAndRewriting) {
  const std::string a = Definition(1), b = Definition(2), c = Definition(3);
  const std::string three = Ini("08030303" "00A01B02C", {a, b, c});
  const VectorTextList fields = Fields({"f1", "f2"});
  const VectorTextList current = Items({{"Now", 2}, {"Then", 1}});
  // The definition expected wherever the current items are stored: "Now       02Then      01".
  const std::string now = PadItemName("Now") + "02" + PadItemName("Then") + "01";

  {
    SCOPED_TRACE("load mode: the first of three deleted");
    Store store(three);
    store.Load();
    store.Delete(0, 0);
    // After the deletion entry 0 is B. Load mode must leave its stored definition alone even
    // though it is selected and other items are on screen.
    store.names.SetSelected(0, true);
    ASSERT_TRUE(store.Save(FormatMode::kLoad, 0, current, fields));
    EXPECT_EQ(store.files.files[kIni], Ini("060303" "00B01C", {b, c}));
  }
  {
    SCOPED_TRACE("register mode, an existing entry selected: its definition replaced");
    Store store(three);
    store.Load();
    // Entry 1 is B, so only its definition is replaced; the names and the numbering stay.
    ASSERT_TRUE(store.Save(FormatMode::kRegister, 1, current, fields));
    EXPECT_EQ(store.files.files[kIni], Ini("08030303" "00A01B02C", {a, now, c}));
  }
  {
    SCOPED_TRACE("register mode, a deletion and a new name");
    Store store(three);
    store.Load();
    store.Delete(1, 1);
    const std::size_t added = store.AddName(Sjis("新しい書式"));
    ASSERT_TRUE(store.Save(FormatMode::kRegister, added, current, fields));
    // C moves from 02 to 01 and the new name takes 02. Its five double-byte characters make 10
    // bytes, hence the length 12. The current items go to the new format, not to C.
    EXPECT_EQ(store.files.files[kIni],
              Ini("08030312" + Sjis("00A01C02新しい書式"), {a, c, now}));
  }
  {
    SCOPED_TRACE("register mode, nothing selected: deletions only");
    Store store(three);
    store.Load();
    store.Delete(2, 2);
    ASSERT_TRUE(store.Save(FormatMode::kRegister, std::nullopt, current, fields));
    EXPECT_EQ(store.files.files[kIni], Ini("060303" "00A01B", {a, b}));
  }
  {
    SCOPED_TRACE("every format deleted");
    Store store(three);
    store.Load();
    // The list shrinks from the front, so the entry is 0 each time while the format number goes
    // on.
    for (std::size_t i = 0; i < 3; ++i) store.Delete(0, i);
    ASSERT_TRUE(store.Save(FormatMode::kLoad, std::nullopt, current, fields));
    EXPECT_EQ(store.files.files[kIni], Ini("02", {}));
    store.Load();
    EXPECT_EQ(store.data.Formats.PatternTitles, "02");
    EXPECT_EQ(store.data.Formats.PatternCount, 0u);
  }
  {
    SCOPED_TRACE("the settings file removed meanwhile");
    Store store(three);
    store.Load();
    // The kept definitions have to come from memory, since there is no file left to copy them
    // from. The store is then written anew.
    store.files.files.erase(kIni);
    store.Delete(0, 0);
    ASSERT_TRUE(store.Save(FormatMode::kLoad, std::nullopt, current, fields));
    EXPECT_EQ(store.files.files[kIni], Ini("060303" "00B01C", {b, c}));
  }
  {
    SCOPED_TRACE("a file under an old scratch name is neither taken in nor touched");
    Store store(three);
    store.files.files[std::string(kIni) + ".new"] = "[Mirn]\r\n05=old\r\n";
    store.Load();
    store.Delete(0, 0);
    ASSERT_TRUE(store.Save(FormatMode::kLoad, std::nullopt, current, fields));
    EXPECT_EQ(store.files.files[kIni], Ini("060303" "00B01C", {b, c}));
    // The whole map is compared, so any further file would show. The backup holds the content from
    // before the save, and the foreign ".new" file still has its own.
    EXPECT_EQ(store.files.files,
              (std::map<std::string, std::string>{
                  {kIni, Ini("060303" "00B01C", {b, c})},
                  {std::string(kIni) + ".bak", three},
                  {std::string(kIni) + ".new", "[Mirn]\r\n05=old\r\n"}}));
  }
}

TEST(FormatOfEntry, EntriesKeepStandingForTheirFormats) {
  Store store(Ini("08030303" "00A01B02C", {"a", "b", "c"}));
  store.Load();
  // The format is looked up before Delete sets its mark. An entry stands for the format found by
  // counting those not deleted, so after B goes, entry 1 means C, format 2.
  store.Delete(1, *FormatOfEntry(store.data, 1));  // B
  EXPECT_EQ(FormatOfEntry(store.data, 0), 0u);
  EXPECT_EQ(FormatOfEntry(store.data, 1), 2u);      // C
  EXPECT_EQ(FormatOfEntry(store.data, 2), std::nullopt);
  store.Delete(0, *FormatOfEntry(store.data, 0));  // A
  EXPECT_EQ(FormatOfEntry(store.data, 0), 2u);
  const std::size_t added = store.AddName("D");
  // D is entry 1 in the list but format 3, because the two deleted formats keep their numbers
  // until the store is written.
  EXPECT_EQ(FormatOfEntry(store.data, added), 3u);
}

// Nothing is written and the user is told why, whenever the store written
// would not read back as it stands.
TEST(SavePatterns, RefusesAStoreItCannotWriteFaithfully) {
  const VectorTextList fields = Fields({"a"});
  std::vector<Item> many_items;
  for (int i = 1; i <= 22; ++i) many_items.push_back({"I" + std::to_string(i), 1});
  // 21 items take 252 bytes and fit in a value read up to 255 bytes; the 22nd would make 264, and
  // its end would be lost on reading.
  const VectorTextList items_21 = Items({many_items.begin(), many_items.end() - 1});
  const VectorTextList items_22 = Items(many_items);

  std::vector<std::string> eleven_names, eleven_defs;
  std::string eleven_titles;
  for (int i = 0; i < 11; ++i) {
    eleven_names.push_back(std::string(1, static_cast<char>('a' + i)));
    eleven_defs.push_back(Definition(1));
  }
  const std::string eleven = Ini(BuildTitlesValue(eleven_names), eleven_defs);
  // With three names the titles take 8 bytes of header and lengths plus 3 times 62, which is 194.
  // A fourth name of 60 bytes makes it 10 plus 248, or 258, past the 255 bytes that are read back.
  const std::string long_names =
      Ini(BuildTitlesValue({std::string(60, 'a'), std::string(60, 'b'), std::string(60, 'c')}),
          {"x", "y", "z"});

  struct Case {
    const char* name;
    std::string file;
    std::vector<std::size_t> deleted;  // formats deleted, from the last
    std::string new_name;              // registered, "" for none
    const VectorTextList* items;
    const char* message;  // nullptr when the store is written
  };
  // The limit of eleven applies to the formats kept: with one of eleven deleted, PatternCount
  // reaches 12 but eleven names remain, so the save goes through.
  const Case cases[] = {
      {"a twelfth format", eleven, {}, "l", &items_21, "登録できる書式は１１個までです。"},
      {"a twelfth after a deletion: eleven kept", eleven, {3}, "l", &items_21, nullptr},
      {"a name of 98 bytes", Ini("02", {}), {}, std::string(98, 'n'), &items_21,
       "書式名は半角９７文字（全角４８文字）までです。"},
      {"a name of 97 bytes", Ini("02", {}), {}, std::string(97, 'n'), &items_21, nullptr},
      {"a titles value past 255 bytes", long_names, {}, std::string(60, 'd'), &items_21,
       "書式名の合計が長すぎるため登録できません。短い書式名にするか、書式を削除してください。"},
      {"22 items", Ini("02", {}), {}, "x", &items_22,
       "書式に登録できる変換先項目は２１項目までです。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store(c.file);
    store.Load();
    // One number serves as entry and format here, which holds as long as no earlier entry has been
    // removed. Deleting from the last keeps it so.
    for (const std::size_t format : c.deleted) store.Delete(format, format);
    const std::size_t selected = store.AddName(c.new_name);
    const bool saved = store.Save(FormatMode::kRegister, selected, *c.items, fields);
    if (c.message == nullptr) {
      EXPECT_TRUE(saved);
      EXPECT_TRUE(store.desktop.messages.empty());
      continue;
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(store.desktop.MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(store.desktop.messages[0].icon, MessageIcon::kExclamation);
    EXPECT_EQ(store.desktop.messages[0].title, "Mirn");
    EXPECT_EQ(store.files.files[kIni], c.file);
    EXPECT_EQ(store.files.changes, 0) << "refused before anything is written";
  }

  // The name list out of step with the formats would attach names to the
  // wrong formats.
  Store store(eleven);
  store.Load();
  // Ten names now face eleven formats without a mark. Written like that, each name would get the
  // definition of the format before it.
  store.names.Remove(0);  // removed without its deletion mark
  EXPECT_FALSE(store.Save(FormatMode::kLoad, std::nullopt, items_21, fields));
  EXPECT_EQ(store.desktop.MessageTexts(),
            std::vector<std::string>{
                "書式名の一覧と書式の数が合わないため、設定ファイルを書き換えません。"});
  EXPECT_EQ(store.files.changes, 0);
}

// A settings file that describes more than can be held, or whose titles
// value is damaged, loads what is consistent and is never rewritten.
TEST(SavePatterns, DamagedFilesLoadWhatTheyCanAndAreNeverRewritten) {
  std::vector<std::string> twelve_names, twelve_defs;
  for (int i = 0; i < 12; ++i) {
    twelve_names.push_back(std::string(1, static_cast<char>('a' + i)));
    twelve_defs.push_back(Definition(i + 1));
  }
  const std::string long_name(80, 'n');
  // Four names of 80 bytes: the value is cut at 255 bytes in the third.
  const std::string past_255 =
      Ini(BuildTitlesValue({long_name, long_name, long_name, long_name}), {"a", "b", "c", "d"});

  struct Case {
    const char* name;
    std::string file;
    FormatFileState state;
    std::vector<std::string> names;  // held, each with its own format
    std::vector<std::string> items;
    std::string message;
  };
  const std::string ini = std::string("\n") + kIni;
  const std::string damaged =
      "設定ファイルの書式の一覧が壊れているため、設定ファイルを書き換えません。" + ini;
  // The rows show how far a load gets. Of twelve formats the first eleven are held, and "060309"
  // keeps X because the 9 bytes asked for the second name are not there.
  const Case cases[] = {
      {"twelve formats", Ini(BuildTitlesValue(twelve_names), twelve_defs),
       FormatFileState::kTooManyFormats, {twelve_names.begin(), twelve_names.end() - 1},
       {twelve_defs.begin(), twelve_defs.end() - 1},
       "設定ファイルに１１個を超える書式があるため、設定ファイルを書き換えません。" + ini},
      {"titles not digits", Ini("abc", {"x"}), FormatFileState::kDamaged, {}, {}, damaged},
      {"lengths past its end", Ini("060309" "00X01Y", {"x", "y"}), FormatFileState::kDamaged,
       {"X"}, {"x"}, damaged},
      {"a count that does not match", Ini("0403" "00X01Y", {"x", "y"}),
       FormatFileState::kDamaged, {"X"}, {"x"}, damaged},
      {"titles value past 255 bytes", past_255, FormatFileState::kDamaged,
       {long_name, long_name}, {"a", "b"}, damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store(c.file);
    store.Load();
    EXPECT_EQ(store.data.Formats.FormatFile, c.state);
    EXPECT_EQ(store.names.Texts(), c.names);
    EXPECT_EQ(store.data.Formats.PatternItems, c.items);
    EXPECT_EQ(store.data.Formats.PatternCount, c.names.size());
    // A pending deletion gives the save something to write, so the refusal comes from the file's
    // state and not from a lack of changes.
    if (!c.names.empty()) store.Delete(0, 0);
    EXPECT_FALSE(store.Save(FormatMode::kLoad, std::nullopt, Items({}), Fields({})));
    EXPECT_EQ(store.desktop.MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(store.files.files[kIni], c.file);
    EXPECT_EQ(store.files.changes, 0);
  }

  Store unreadable(Ini("0403" "00X", {"x"}));
  // Unlike a missing file, one that exists but cannot be read is not replaced by an empty store.
  // It loads as if it were empty, and saving is refused, since a rewrite would wipe out formats
  // the program could not see.
  unreadable.files.unreadable.insert(kIni);
  unreadable.Load();
  EXPECT_EQ(unreadable.data.Formats.FormatFile, FormatFileState::kUnreadable);
  EXPECT_EQ(unreadable.data.Formats.PatternTitles, "00");
  EXPECT_EQ(unreadable.names.Count(), 0u);
  const std::size_t added = unreadable.AddName("Y");
  EXPECT_FALSE(unreadable.Save(FormatMode::kRegister, added, Items({{"a", 1}}), Fields({"v"})));
  EXPECT_EQ(unreadable.desktop.MessageTexts(),
            std::vector<std::string>{
                "設定ファイルを読めないため、設定ファイルを書き換えません。" + ini});
  EXPECT_EQ(unreadable.files.changes, 0);
}

// The rewrite fails at each of its steps in turn: every time the old file is
// left byte for byte, one message says so, and no scratch file is left.
TEST(SavePatterns, AFailedRewriteLeavesTheOldFile) {
  const std::string old_file = Ini("060303" "00A01B", {Definition(1), Definition(2)});
  const VectorTextList fields = Fields({"a", "b"});
  const VectorTextList items = Items({{"x", 2}, {"y", 0}});

  // A run without faults supplies two things: the number of changes one save makes and the content
  // a successful save must give. Loading an existing file changes nothing, so the count belongs to
  // the save alone.
  Store counting(old_file);
  counting.Load();
  counting.AddName("C");
  ASSERT_TRUE(counting.Save(FormatMode::kRegister, 2, items, fields));
  const std::string new_file = counting.files.files[kIni];
  const int steps = counting.files.changes;
  // Guards the loop below, which would pass without testing anything if the counter stayed at 0.
  ASSERT_GT(steps, 4);

  for (int fail_at = 1; fail_at <= steps; ++fail_at) {
    SCOPED_TRACE("failing change " + std::to_string(fail_at));
    Store store(old_file);
    store.Load();
    store.AddName("C");
    // Counting starts again here, so fail_at means the nth change of the save itself.
    store.files.changes = 0;
    store.files.fail_at = fail_at;
    EXPECT_FALSE(store.Save(FormatMode::kRegister, 2, items, fields));
    EXPECT_EQ(store.files.files[kIni], old_file);
    // The backup is written first: when it is there, it holds the old file.
    const std::string backup = std::string(kIni) + ".bak";
    if (store.files.files.count(backup)) {
      EXPECT_EQ(store.files.files[backup], old_file);
    }
    // The settings file, and the backup if the save got that far, are all there may be. A scratch
    // file left behind would raise the number.
    EXPECT_EQ(store.files.files.size(), 1u + store.files.files.count(backup));
    EXPECT_EQ(store.desktop.MessageTexts(),
              std::vector<std::string>{
                  "書式を保存できませんでした。設定ファイルは元のままです。\n"
                  "ディスクの空き容量が足りません。\n/app/Mirn.ini"});
    EXPECT_EQ(store.desktop.messages[0].icon, MessageIcon::kExclamation);

    // The same rewrite goes through once the disk has room again.
    store.desktop.messages.clear();
    store.files.fail_at = 0;
    // The retry uses the same session without loading again, so a failed save must leave the list,
    // the marks and the definitions ready for another attempt.
    EXPECT_TRUE(store.Save(FormatMode::kRegister, 2, items, fields));
    EXPECT_EQ(store.files.files[kIni], new_file);
  }
}

TEST(SavePatterns, AFailedRewriteOnDisk) {
  ScratchDir dir;
  SharedData data;
  data.IniFileName = dir.File("Mirn.ini");
  const std::string old_file = Ini("0403" "00X", {Definition(1)});
  dir.Write("Mirn.ini", old_file);
  // The previous file cannot be kept: a directory stands where it would go.
  std::filesystem::create_directory(data.IniFileName + ".bak");
  VectorTextList names(VectorTextList::Selection::kSingle);
  LoadPatterns(data, names);
  names.Append("Y");
  ++data.Formats.PatternCount;
  RecordingDesktop desktop;
  EXPECT_FALSE(SavePatterns(data, names, FormatMode::kRegister, 1, Items({{"a", 1}}),
                            Fields({"v"}), desktop));
  EXPECT_EQ(ReadBytes(data.IniFileName), old_file);
  ASSERT_EQ(desktop.messages.size(), 1u);
  // Searching backwards from position 0 tests for a prefix. The reason that follows depends on the
  // error the system reports, so it is not compared.
  EXPECT_EQ(desktop.messages[0].text.rfind(
                "書式を保存できませんでした。設定ファイルは元のままです。\n", 0),
            0u);
}

}  // namespace
}  // namespace mirn
