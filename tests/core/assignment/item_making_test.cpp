// The making of one item as the window's dialog edits it, the recipes kept
// beside the items through add and delete, and the history of both.
#include "core/assignment/item_making.h"

#include <gtest/gtest.h>

#include "core/assignment/assignment_history.h"
#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"

namespace mirn {
namespace {

TEST(ItemMaking, ColumnsText) {
  struct Case {
    const char* text;
    std::optional<std::vector<std::size_t>> columns;
  };
  // Empty or blank text is valid and means no columns, while nullopt means the text cannot be
  // read, so the two must be kept apart. The order typed is the order kept: " 12 + 3 " gives 12,
  // then 3. Both 0 and 100 are out of range.
  const Case cases[] = {
      {"1+2", std::vector<std::size_t>{1, 2}}, {" 12 + 3 ", std::vector<std::size_t>{12, 3}},
      {"", std::vector<std::size_t>{}},        {"  ", std::vector<std::size_t>{}},
      {"7", std::vector<std::size_t>{7}},      {"1+", std::nullopt},
      {"+1", std::nullopt},                    {"0", std::nullopt},
      {"100", std::nullopt},                   {"1+x", std::nullopt},
      {"1,2", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseColumnsText(c.text), c.columns) << c.text;
    if (c.columns && !c.columns->empty()) {
      EXPECT_EQ(ParseColumnsText(ColumnsText(*c.columns)), c.columns);
    }
  }
  // A separator turned into a choice and back must come out unchanged. The text is passed along as
  // the second argument for separators that have no choice of their own; kNone ignores it.
  for (const std::string& separator : {std::string(), std::string(" "),
                                      std::string(kFullWidthSpace), std::string("・")}) {
    EXPECT_EQ(SeparatorOfChoice(ChoiceOfSeparator(separator), separator), separator);
  }
  EXPECT_EQ(SeparatorOfChoice(SeparatorChoice::kNone, "x"), "");
}

TEST(ItemMaking, Summary) {
  struct Case {
    ItemMaking making;
    std::string summary;
  };
  // One column without steps has an empty summary even though a separator is set, since the
  // separator is named just where columns are joined. Steps appear in a fixed order: phone and
  // narrow read "narrow, phone".
  const Case cases[] = {
      {{{1}, std::string(kFullWidthSpace), 0}, ""},
      {{{1, 2}, std::string(kFullWidthSpace), 0}, "列 1+2 (区切り: 全角スペース)"},
      {{{3, 1}, "", kStepTrim}, "列 3+1 (区切り: なし)、trim"},
      {{{3, 1}, " ", 0}, "列 3+1 (区切り: 半角スペース)"},
      {{{3, 1}, "\x81\x45", 0}, "列 3+1 (区切り: 「・」)"},
      {{{5}, "", kStepPhone | kStepNarrow}, "narrow, phone"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakingSummary(c.making), c.summary);
}

TEST(ItemMaking, SetAndReadBackAnItem) {
  VectorTextList fields({"[ 1] : a", "[ 2] : b", "[ 3] : c", std::string(kNoSourceEntry)});
  VectorTextList items({DestItemText("name", 1, "a"), UnassignedItemText("zip"),
                        std::string(kEndMarker)});
  ItemRecipes recipes;
  // With no recipes stored, the making comes from the item's own text, here column 1.
  EXPECT_EQ(MakingOfItem(items, recipes, 0).columns, std::vector<std::size_t>{1});
  EXPECT_TRUE(MakingOfItem(items, recipes, 1).columns.empty()) << "no source: no column";

  ItemMaking making;
  making.columns = {2, 1, 3};
  making.separator = "-";
  making.steps = kStepTrim;
  // A making is split between two places. The first column, 2, goes into the item's text with its
  // value "b"; the others, 1 and 3, go into the recipe at the same index, and MakingOfItem puts
  // them together again.
  SetItemMaking(items, fields, recipes, 1, making);
  EXPECT_EQ(items.Text(1), DestItemText("zip", 2, "b")) << "the name stays, the first column shows";
  EXPECT_EQ(items.Text(0), DestItemText("name", 1, "a"));
  EXPECT_EQ(MakingOfItem(items, recipes, 1), making);
  // Recipes match items by index, and the list reaches just as far as needed: setting item 1 adds
  // a plain recipe for item 0 and none for the end marker.
  ASSERT_EQ(recipes.size(), 2u);
  EXPECT_EQ(recipes[1].more_columns, (std::vector<std::size_t>{1, 3}));
  // Trim runs after the join: the spaces inside stay, the ends go.
  EXPECT_EQ(MadeValueOfRecord(" a , b ,c", Splitting{}, making), "b - a -c");

  // Added and deleted items move the recipes with them.
  InsertPlainRecipe(recipes, 0);
  EXPECT_EQ(recipes[2].more_columns, (std::vector<std::size_t>{1, 3}));
  RemoveRecipe(recipes, 0);
  EXPECT_EQ(recipes[1].more_columns, (std::vector<std::size_t>{1, 3}));
  // Plain recipes at the end are dropped, so an empty list is the form for items that are all
  // plain.
  RemoveRecipe(recipes, 1);
  EXPECT_TRUE(recipes.empty()) << "only plain items left";

  // Back to one plain column, and to none.
  SetItemMaking(items, fields, recipes, 1, making);
  // One column with no separator and no steps needs no recipe, so the one stored above must go, or
  // column 3 would still be joined with the old columns.
  SetItemMaking(items, fields, recipes, 1, ItemMaking{{3}, "", 0});
  EXPECT_TRUE(recipes.empty());
  EXPECT_EQ(items.Text(1), DestItemText("zip", 3, "c"));
  SetItemMaking(items, fields, recipes, 1, ItemMaking{});
  EXPECT_EQ(items.Text(1), UnassignedItemText("zip"));
  SetItemMaking(items, fields, recipes, 2, making);  // the end marker is no item
  EXPECT_EQ(items.Text(2), std::string(kEndMarker));
}

TEST(ItemMaking, ARecipeAloneIsAStepOfTheHistory) {
  // Both steps recorded below share these items, so a difference can come from the recipes alone.
  const AssignmentState items{DestItemText("x", 1, "a"), std::string(kEndMarker)};
  ItemRecipe joined;
  joined.more_columns = {2};
  AssignmentHistory history;
  // A missing recipe and a plain one mean the same, so lists of different length can still be
  // equal here.
  history.Record(AssignmentStep{items, {}}, AssignmentStep{items, {ItemRecipe()}});
  EXPECT_FALSE(history.CanUndo()) << "a plain recipe is no change";
  history.Record(AssignmentStep{items, {}}, AssignmentStep{items, {joined}});
  ASSERT_TRUE(history.CanUndo());
  // The step handed to Undo is what Redo later returns, so it must carry the joined recipe as well
  // as the items.
  const std::optional<AssignmentStep> back = history.Undo(AssignmentStep{items, {joined}});
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->recipes.empty());
  const std::optional<AssignmentStep> again = history.Redo(*back);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->recipes, ItemRecipes{joined});
}

}  // namespace
}  // namespace mirn
