/*
 * Drives the format dialog's actions from a stored settings file through to the rewritten one. The
 * fixture writes a store to a scratch directory and loads it, a test selects, deletes or names a
 * format, and ConfirmFormats then carries out the dialog's mode. Results are read from the file's
 * bytes, the recorded messages and a flag set by the callback. A deletion only reaches the file
 * when the dialog is confirmed.
 */
#include "core/formats/format_commands.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/text/number_forms.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;

// A settings file holding `count` formats named F00, F01, ... of one item each.
std::string Store(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back("F" + FormatTwoDigits(i));
  std::string ini = "[Mirn]\r\ntitles=" + BuildTitlesValue(names) + "\r\n";
  // Every format gets the same definition: a name padded to ten bytes, then column 01. After a
  // load the item therefore takes the first source field.
  for (std::size_t i = 0; i < count; ++i) ini += FormatTwoDigits(i) + "=item      01\r\n";
  return ini;
}

// The state behind one dialog: a single source field "v" and a destination list with one item,
// "x", taken from column 1. Registering from it stores "x         01", which differs from the
// "item      01" of the stored formats, so a test can tell them apart.
struct Fixture {
  ScratchDir dir;
  SharedData data;
  VectorTextList names{VectorTextList::Selection::kSingle};
  VectorTextList items{{DestItemText("x", 1, "v"), std::string(kEndMarker)}};
  VectorTextList fields{{"[ 1] : v", std::string(kNoSourceEntry)}};
  RecordingDesktop desktop;
  bool read_enabled = false;

  explicit Fixture(std::size_t formats) {
    // The path has to be set before the load, since LoadPatterns takes the file's name from data.
    data.IniFileName = dir.Write("Mirn.ini", Store(formats));
    LoadPatterns(data, names);
  }
  bool Confirm(FormatMode mode, std::string typed) {
    return ConfirmFormats(data, names, {mode, typed}, items, fields, desktop,
                           [this] { read_enabled = true; });
  }
};

TEST(ConfirmFormats, ATwelfthFormatIsRefusedAndNothingIsLost) {
  Fixture f(11);
  const std::string before = ReadBytes(f.data.IniFileName);
  // The call returns true although the registration was refused, so the refusal shows only in the
  // message, the unchanged file and the flag.
  EXPECT_TRUE(f.Confirm(FormatMode::kRegister, "new"));
  EXPECT_EQ(ReadBytes(f.data.IniFileName), before);
  EXPECT_EQ(f.desktop.MessageTexts(), (std::vector<std::string>{"登録できる書式は１１個までです。"}));
  EXPECT_FALSE(f.read_enabled);
}

TEST(ConfirmFormats, AfterADeletionATwelfthNameFits) {
  Fixture f(11);
  f.names.SetSelected(3, true);
  DeleteSelectedFormat(f.data, f.names);
  EXPECT_TRUE(f.Confirm(FormatMode::kRegister, "new"));
  EXPECT_TRUE(f.desktop.messages.empty());
  EXPECT_TRUE(f.read_enabled);
  // A fresh SharedData makes sure the checks see what was written, not what the first one still
  // held.
  SharedData reread;
  reread.IniFileName = f.data.IniFileName;
  VectorTextList names;
  LoadPatterns(reread, names);
  ASSERT_EQ(names.Count(), 11u);
  // F03 was removed, so F04 moves from 04 to 03 and its definition moves with it. The new format
  // takes the last number, 10.
  EXPECT_EQ(names.Text(3), "F04");
  EXPECT_EQ(names.Text(10), "new");
  EXPECT_EQ(reread.Formats.PatternItems[3], "item      01");
  EXPECT_EQ(reread.Formats.PatternItems[10], "x         01");
}

TEST(ConfirmFormats, LoadModeOnlyCarriesOutDeletions) {
  Fixture f(3);
  f.names.SetSelected(0, true);
  DeleteSelectedFormat(f.data, f.names);
  EXPECT_TRUE(f.Confirm(FormatMode::kLoad, ""));  // nothing selected: nothing loaded
  // Both kept names are three bytes long, which gives the length 05 with the two index digits. F01
  // and F02 are renumbered to 00 and 01.
  EXPECT_EQ(ReadBytes(f.data.IniFileName),
            "[Mirn]\r\ntitles=060505" "00F01" "01F02\r\n00=item      01\r\n01=item      01\r\n");
  EXPECT_EQ(f.items.Text(0), DestItemText("x", 1, "v"));
  EXPECT_FALSE(f.read_enabled);
}

TEST(ConfirmFormats, AnEmptyNameRegistersNothing) {
  Fixture f(1);
  const std::string before = ReadBytes(f.data.IniFileName);
  EXPECT_TRUE(f.Confirm(FormatMode::kRegister, ""));
  EXPECT_EQ(ReadBytes(f.data.IniFileName), before);
  EXPECT_FALSE(f.read_enabled);
}

// A format whose joins and steps cannot be read loads its columns, and the
// user is told, naming the format, before converting without them; joins
// kept for another format's name are not this one's, and load nothing.
TEST(ConfirmFormats, LoadingAFormatWhoseRecipesCannotBeReadSaysSo) {
  const struct {
    const char* recipes;
    bool told;
  } cases[] = {
      {"F00;+2=%0A;", true},   // a separator that breaks the line
      {"F00;+x;", true},
      {"F00;+2;;", true},      // made for two items
      {";+2;", true},
      {"F01;+2;", false},      // another format's
      {"F00;+1=-", false},     // readable: taken
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recipes);
    Fixture f(2);
    f.dir.Write("Mirn.ini", Store(2) + "[Mirn.Items]\r\n00=" + c.recipes + "\r\n");
    // The fixture has already loaded the file without recipes, so it has to be read again after
    // the rewrite.
    LoadPatterns(f.data, f.names);
    f.names.SetSelected(0, true);
    EXPECT_TRUE(f.Confirm(FormatMode::kLoad, ""));
    EXPECT_EQ(f.items.Text(0), DestItemText("item", 1, "v"));
    if (c.told) {
      ASSERT_EQ(f.desktop.MessageTexts(),
                (std::vector<std::string>{
                    "書式「F00」の項目の作り方（列の連結と整形）が設定ファイルで読めないため、"
                    "列だけを読み込みました。\n" + f.data.IniFileName}));
      EXPECT_EQ(f.desktop.messages[0].icon, MessageIcon::kExclamation);
    } else {
      EXPECT_TRUE(f.desktop.messages.empty());
    }
    // Recipes are held for the one readable row alone. A refused or foreign value must leave none
    // behind, or the conversion would apply joins that do not belong to the format.
    EXPECT_EQ(HasRecipes(f.data.Recipes), std::string(c.recipes) == "F00;+1=-");
  }
}

}  // namespace
}  // namespace mirn
