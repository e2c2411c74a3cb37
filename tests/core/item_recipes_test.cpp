// Items that join columns and clean their values: the stored form of their
// recipes, the writer's and the preview's values, and a format that keeps
// them through register, load, delete and renumbering, a failed save too.
#include <gtest/gtest.h>

#include "core/convert/column_plan.h"
#include "core/convert/convert_records.h"
#include "core/text/fixed_texts.h"
#include "core/items/item_recipe.h"
#include "core/items/item_texts.h"
#include "core/formats/load_format.h"
#include "core/formats/format_commands.h"
#include "core/formats/format_store.h"
#include "core/convert/preview_line.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/format_window.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/string_sink.h"

namespace mirn {
namespace {

using testing::FaultyFileStore;
using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;
using testing::Sjis;

// A recipe that joins further columns to an item. The item's first column is not in it; that one
// stays in the item itself or in the plan's list of columns.
ItemRecipe Join(std::vector<std::size_t> more, std::string separator, StepSet steps = 0) {
  ItemRecipe recipe;
  recipe.more_columns = std::move(more);
  recipe.separator = std::move(separator);
  recipe.steps = steps;
  return recipe;
}

ItemRecipe Steps(StepSet steps) {
  ItemRecipe recipe;
  recipe.steps = steps;
  return recipe;
}

// The stored value is the format's name, then one part per item led by a semicolon: a plus sign
// before each joined column, a colon before each step, and the separator behind an equals sign.
// Signs that have a meaning in this form, and the half-width space, are written as % and two hex
// digits in the name and the separator, so the semicolon of 得意先;A=1 % becomes %3B and cannot end
// the name early.
TEST(ItemRecipes, StoredValueRoundTrips) {
  const std::string name = Sjis("得意先;A=1 %");
  struct Case {
    const char* what;
    ItemRecipes recipes;
    // Number of items in the format. The recipe list may be shorter, which adds empty parts, or
    // longer, which drops the rest.
    std::size_t count;
    std::string value;
  };
  const Case cases[] = {
      {"a join by a full-width space, then a step",
       {Join({1}, std::string(kFullWidthSpace)), Steps(kStepPostal), {}},
       3,
       Sjis("得意先%3BA%3D1%20%25") + ";+1=" + "\x81@" + ";:postal;"},
      {"steps in their fixed order, whatever was set first",
       {Steps(kStepTrim | kStepKana | kStepPhone)},
       1,
       Sjis("得意先%3BA%3D1%20%25") + ";:trim:kana:phone"},
      {"a separator of the user's with signs and none",
       {Join({12, 3}, " ; "), Join({2}, "")},
       2,
       Sjis("得意先%3BA%3D1%20%25") + ";+12+3=%20%3B%20;+2="},
      {"a list shorter than the items is padded", {Steps(kStepNarrow)}, 3,
       Sjis("得意先%3BA%3D1%20%25") + ";:narrow;;"},
      {"plain items keep no value", {ItemRecipe(), ItemRecipe()}, 2, ""},
      {"a recipe past the items is no part of the format", {ItemRecipe(), Steps(kStepKana)}, 1,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string value = RecipesValue(name, c.recipes, c.count);
    EXPECT_EQ(value, c.value);
    // An empty value means that no item has a recipe and nothing is stored, so there is nothing to
    // read back.
    if (value.empty()) continue;
    // Reading gives one recipe per item, so the expected list has to be brought to the same length
    // first.
    EXPECT_EQ(ParseRecipesValue(value, name, c.count), FitRecipes(c.recipes, c.count));
  }
}

// A value is taken when both the name and the number of items agree with the format that asks. The
// name is stored for this purpose: numbers can move to another format, and its recipes must not
// move with them.
TEST(ItemRecipes, ValuesKeptForAnotherFormatAreNotTaken) {
  const std::string value = RecipesValue("A", {Join({2}, "-"), ItemRecipe()}, 2);
  ASSERT_EQ(value, "A;+2=-;");
  EXPECT_TRUE(ParseRecipesValue(value, "A", 2));
  EXPECT_FALSE(ParseRecipesValue(value, "B", 2)) << "another format's name";
  EXPECT_FALSE(ParseRecipesValue(value, "A", 3)) << "another number of items";
  // A separator holding a line break or a NUL would break a record into
  // several lines: such a value is not taken.
  for (const char* wrong : {"A;+0;", "A;+100;", "A;+x;", "A;:tidy;", "A;2;", "A;+2=%4;",
                            "A;+2=%G0;", "", "A;+2=%0A;", "A;+2=a%0Db;", "A;+2=%00;"}) {
    // Apart from the empty string, the values carry the right name and two items, so the refusal
    // is due to the first item: column 0 or 100, a column that is no number or lacks its plus
    // sign, an unknown step, a broken % form or a control character.
    EXPECT_FALSE(ParseRecipesValue(wrong, "A", 2)) << wrong;
  }
}

// One record through the converter and the preview, which must agree.
std::string Converted(const std::string& record, const ColumnPlan& plan, ConvertReport* report) {
  testing::StringSink sink;
  const SourceLines lines = SourceLines::FromBytes(std::string_view(record));
  *report = ConvertRecords(lines, ',', plan, sink);
  return sink.bytes_;
}

TEST(ItemRecipes, WriterAndPreviewMakeTheSameValues) {
  const std::string record = Sjis("山田,太郎,ﾔﾏﾀﾞ ﾀﾛｳ ,〒１２３４５６７,０３ー１２３４ー５６７８,,x");
  const std::string space(kFullWidthSpace);
  struct Case {
    const char* what;
    // First source column of each item, counted from 1; nullopt is an item without a column, which
    // is written as an empty value in quotes.
    std::vector<std::optional<std::size_t>> columns;
    ItemRecipes recipes;
    std::string line;  // without CR LF
  };
  // Column 6 of the record is empty. The second case uses it once as the first part and once as
  // the last, and neither way may leave a separator behind.
  const Case cases[] = {
      {"氏名 from 姓 and 名", {1}, {Join({2}, space)}, Sjis("\"山田　太郎\"")},
      {"an empty part adds no separator", {6, 7}, {Join({1}, space), Join({6}, space)},
       Sjis("\"山田\",\"x\"")},
      {"kana and trim", {3}, {Steps(kStepKana | kStepTrim)}, Sjis("\"ヤマダ タロウ\"")},
      {"postal and phone", {4, 5}, {Steps(kStepPostal), Steps(kStepPhone)},
       "\"123-4567\",\"03-1234-5678\""},
      {"plain items beside made ones", {2, std::nullopt, 1}, {ItemRecipe(), ItemRecipe(),
       Join({2}, "")}, Sjis("\"太郎\",\"\",\"山田太郎\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ColumnPlan plan = PlanFromColumns(c.columns, c.recipes);
    ConvertReport report;
    EXPECT_EQ(Converted(record, plan, &report), c.line + "\r\n");
    // An empty field is still there: column 6 gives an empty part but does not make the record a
    // short one.
    EXPECT_EQ(report.short_records, 0u);
    EXPECT_EQ(BuildPreviewLine(record, ',', plan).line, c.line);
  }
}

TEST(ItemRecipes, AJoinedColumnBeyondTheRecordIsReported) {
  // The second record lacks column 4: its part is left out and reported,
  // as a plain item's missing column is.
  const ColumnPlan plan = PlanFromColumns({1}, {Join({4}, "-")});
  // The highest column takes in the joined ones, here 4, although the item's own column is 1.
  EXPECT_EQ(plan.highest, 4u);
  testing::StringSink sink;
  const SourceLines lines = SourceLines::FromBytes(std::string_view("a,b,c,d\r\na\r\n"));
  const ConvertReport report = ConvertRecords(lines, ',', plan, sink);
  // The separator goes with the missing part: the second record gives "a", not "a-".
  EXPECT_EQ(sink.bytes_, "\"a-d\"\r\n\"a\"\r\n");
  EXPECT_EQ(report.short_records, 1u);
  EXPECT_EQ(report.first_missing.record, 2u);
  EXPECT_EQ(report.first_missing.column, 4u);
  const PreviewLine preview = BuildPreviewLine("a", ',', plan);
  EXPECT_TRUE(preview.HasMissing());
  EXPECT_EQ(PreviewNote(preview), "このレコードには 4 列目がありません（空の値になります）");
  // A plain plan keeps no recipes: the converter's fast path.
  EXPECT_TRUE(PlanFromColumns({1, 2}, {ItemRecipe(), ItemRecipe()}).recipes.empty());
}

// The field assignment window's lists and the store, as the dialog uses them.
using Window = testing::FormatWindow;

// One store is carried through all the steps, so each of them builds on what the one before left.
// P, J and Q are registered in this order and get the numbers 00, 01 and 02.
TEST(ItemRecipes, AFormatKeepsThemThroughSaveLoadDeleteAndRenumbering) {
  ScratchDir dir;
  const std::string ini = (dir.path() / "Mirn.ini").string();
  Window window(ini);
  window.Assign({1, 2}, {});
  window.Register("P");  // plain
  const std::string plain_store = ReadBytes(ini);
  EXPECT_EQ(plain_store, "[Mirn]\r\ntitles=0403" "00P\r\n00=" + PadItemName("n1") + "01" +
                             PadItemName("n2") + "02\r\n")
      << "a store without recipes is what it always was";

  const ItemRecipes joined = {Join({2}, std::string(kFullWidthSpace), kStepTrim), ItemRecipe()};
  window.Assign({1, 3}, joined);
  window.Register("J");
  window.Assign({3}, {Steps(kStepPostal)});
  window.Register("Q");
  // J's first item is column 1 joined with 2, but its own key holds just 01 behind the padded
  // name. The joined column, the step and the separator stand in the second section, so the first
  // one keeps the same form with and without recipes.
  const std::string three = ReadBytes(ini);
  EXPECT_EQ(three.substr(0, three.find("[Mirn.Items]")),
            "[Mirn]\r\ntitles=08030303" "00P01J02Q\r\n00=" + PadItemName("n1") + "01" +
                PadItemName("n2") + "02\r\n01=" + PadItemName("n1") + "01" + PadItemName("n3") +
                "03\r\n02=" + PadItemName("n3") + "03\r\n")
      << "the formats' own keys hold the first columns only";
  // P is plain and gets no key here. The keys are the numbers of the formats in the first section,
  // and each value repeats the format's name so that a number that has moved is noticed.
  EXPECT_EQ(three.substr(three.find("[Mirn.Items]")),
            "[Mirn.Items]\r\n01=J;+2:trim=\x81@;\r\n02=Q;:postal\r\n");

  // Loaded back, each format with its own recipes.
  window.Load(1);
  EXPECT_EQ(window.data.Recipes, FitRecipes(joined, 2));
  // Loading a plain format has to clear the recipes that J left in data; otherwise they would be
  // applied to the items of P.
  window.Load(0);
  EXPECT_TRUE(window.data.Recipes.empty());

  // Deleting P renumbers J and Q, with their recipes.
  window.Delete(0);
  // J moves from 01 to 00 and Q from 02 to 01 in both sections. Had the recipes kept their old
  // numbers, Q would find J's value under 01 and lose its own, as the names differ.
  const std::string renumbered = ReadBytes(ini);
  EXPECT_NE(renumbered.find("[Mirn.Items]\r\n00=J;+2:trim=\x81@;\r\n01=Q;:postal\r\n"),
            std::string::npos)
      << renumbered;
  window.Load(1);
  EXPECT_EQ(window.data.Recipes, ItemRecipes{Steps(kStepPostal)});

  // Registering plain over J takes its recipes away; deleting the rest
  // leaves the sections without keys.
  window.Assign({1}, {});
  // The names are loaded again and J's line is selected before registering, so J is replaced under
  // number 00 and Q keeps 01.
  LoadPatterns(window.data, window.names, window.files);
  window.names.SetSelected(0, true);
  ConfirmFormats(window.data, window.names, {FormatMode::kRegister, "J"}, window.items,
                  window.fields, window.desktop, [] {}, window.files);
  EXPECT_NE(ReadBytes(ini).find("[Mirn.Items]\r\n01=Q;:postal\r\n"), std::string::npos);
  window.Delete(1);
  EXPECT_EQ(ReadBytes(ini).substr(ReadBytes(ini).find("[Mirn.Items]")), "[Mirn.Items]\r\n");
  EXPECT_TRUE(window.desktop.messages.empty());
}

TEST(ItemRecipes, RecipesOfAStoreRenumberedElsewhereAreNotTakenByAnotherFormat) {
  // A program that keeps "[Mirn.Items]" as a section it does not know
  // deleted format 00: the recipes of the old 01 now stand under 00's
  // number, beside another name.
  ScratchDir dir;
  const std::string ini = dir.Write(
      "Mirn.ini", "[Mirn]\r\ntitles=0403" "00K\r\n00=" + PadItemName("a") + "01\r\n"
                  "[Mirn.Items]\r\n00=J;:trim\r\n01=K;:kana\r\n");
  Window window(ini);
  window.Load(0);
  EXPECT_TRUE(window.data.Recipes.empty());
  // One item and the end marker: the format itself loads, just without recipes. Its own value, now
  // under 01, is not searched for by name.
  EXPECT_EQ(window.items.Count(), 2u);
}

TEST(ItemRecipes, EveryFailedStepOfASaveKeepsTheOldStore) {
  ScratchDir dir;
  const std::string ini = (dir.path() / "Mirn.ini").string();
  {
    Window window(ini);
    window.Assign({1, 2}, {Join({3}, "-")});
    window.Register("A");
  }
  const std::string before = ReadBytes(ini);
  ASSERT_NE(before.find("[Mirn.Items]\r\n00=A;+3=-;\r\n"), std::string::npos);

  // Builds a new window for each run, so nothing left over from a failed save reaches the next
  // one, and returns how many messages were shown.
  const auto register_second = [&](FileStore& files) {
    Window window(ini, files);
    window.Assign({2}, {Steps(kStepPhone)});
    window.Register("B");
    return window.desktop.messages.size();
  };
  // A first run without a fault records the calls that a save makes, and the loop then fails them
  // one by one. A step added to the save later is covered without a change here. The run also
  // leaves the finished store, which is read as the second allowed result.
  FaultyFileStore learn(SystemFileStore());
  register_second(learn);
  const std::size_t calls = learn.calls.size();
  const std::string after = ReadBytes(ini);
  ASSERT_NE(after.find("01=B;:phone"), std::string::npos);
  for (std::size_t fail = 1; fail <= calls; ++fail) {
    SCOPED_TRACE(learn.calls[fail - 1]);
    // Puts the old store back, since the run before may have ended with the new one in place.
    dir.Write("Mirn.ini", before);
    FaultyFileStore files(SystemFileStore());
    files.fail_at = fail;
    const std::size_t messages = register_second(files);
    const std::string now = ReadBytes(ini);
    // Both whole versions are allowed, because a call can also fail after the new store has taken
    // its place. What must not occur is a mixture of the two.
    EXPECT_TRUE(now == before || now == after) << "never a store in part";
    if (now == before) {
      // The message is required where the old store stayed, because there the user's new format
      // was not saved.
      EXPECT_GE(messages, 1u) << "a failure is told";
    }
  }
}

}  // namespace
}  // namespace mirn
