// The list of destination items by their source columns: the column numbers
// every reader of a column takes, the headings named instead of numbers, and
// the list's items, joins and steps.
#include "core/items/column_list.h"

#include <gtest/gtest.h>

#include "core/assignment/item_making.h"
#include "core/items/item_recipe.h"
#include "core/text/fixed_texts.h"

namespace mirn {
namespace {

using Column = std::optional<std::size_t>;

TEST(ColumnList, ColumnNumbersGoFrom1To99) {
  struct Case {
    const char* text;
    Column column;
  };
  const Case cases[] = {
      {"1", 1},  {"9", 9},   {"04", 4}, {"10", 10}, {"99", 99},
      {"0", {}}, {"00", {}}, {"100", {}}, {"007", {}}, {"", {}},
      {"-", {}}, {"1a", {}}, {"+1", {}}, {"\x82\x50", {}},  // a full-width 1
  };
  ItemRecipe five;
  five.more_columns = {5};
  const std::string stored_five = RecipesValue("f", {five}, 1);
  ASSERT_NE(stored_five.find("+5"), std::string::npos) << stored_five;
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnNumberOf(c.text), c.column) << c.text;
    // The same numbers in the window's joined columns and in a stored recipe.
    const std::optional<std::vector<std::size_t>> joined =
        ParseColumnsText(std::string("1+") + c.text);
    EXPECT_EQ(joined ? Column(joined->back()) : Column(), c.column) << c.text;
    std::string stored_value = stored_five;
    stored_value.replace(stored_value.find("+5"), 2, std::string("+") + c.text);
    const std::optional<ItemRecipes> stored = ParseRecipesValue(stored_value, "f", 1);
    EXPECT_EQ(stored && !stored->empty() && !stored->front().more_columns.empty()
                  ? Column(stored->front().more_columns.front())
                  : Column(),
              c.column)
        << c.text;
  }
}

// With headings, a number from 1 to 99 is a column whatever the headings are
// called; anything else is a heading's name.
TEST(ColumnList, NumbersBeforeHeadingNames) {
  const std::vector<std::string> headings = {"名前", "0", "100", "007", "3", "", "-", "名前"};
  struct Case {
    const char* text;
    Column column;
  };
  const Case cases[] = {
      {"名前", 1},  // the first of two alike
      {"0", 2},   {"100", 3}, {"007", 4}, {"3", 3},  // "3" is column 3, not the heading "3"
      {"04", 4},  {"00", {}}, {"101", {}}, {"住所", {}},
      {"", {}},   {"-", {}},  // neither names the empty heading or the heading "-"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnOfNumberOrHeading(c.text, headings), c.column) << c.text;
  }
  EXPECT_EQ(ColumnOfNumberOrHeading("名前", {}), Column());
  EXPECT_EQ(ColumnOfNumberOrHeading("12", {}), Column(12));
}

TEST(ColumnList, ItemsJoinsAndSteps) {
  struct Case {
    const char* list;
    std::optional<std::vector<Column>> columns;
    std::string wrong;
    bool wrong_step;
  };
  const Case cases[] = {
      {"3,1,-,2", std::vector<Column>{3, 1, {}, 2}, "", false},
      {"2+1:trim", std::vector<Column>{2}, "", false},
      {"1,x", std::nullopt, "x", false},
      {"1,,2", std::nullopt, "", false},
      {"0", std::nullopt, "0", false},
      {"100", std::nullopt, "100", false},
      {"1+-", std::nullopt, "-", false},
      {"1:tidy", std::nullopt, "tidy", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::string wrong = "before";
    bool wrong_step = false;
    const std::optional<ColumnList> list =
        ParseColumnList(c.list, std::string(kFullWidthSpace), ColumnNumberOf, &wrong, &wrong_step);
    ASSERT_EQ(list.has_value(), c.columns.has_value());
    if (list) {
      EXPECT_EQ(list->columns, *c.columns);
    }
    EXPECT_EQ(wrong, c.wrong);
    EXPECT_EQ(wrong_step, c.wrong_step);
  }
  // Only a joining or cleaning item makes recipes, one per item.
  std::string wrong;
  bool wrong_step = false;
  EXPECT_TRUE(ParseColumnList("1,2", "", ColumnNumberOf, &wrong, &wrong_step)->recipes.empty());
  const std::optional<ColumnList> made =
      ParseColumnList("-,2+1:postal", "/", ColumnNumberOf, &wrong, &wrong_step);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->recipes.size(), 2u);
  EXPECT_FALSE(HasRecipes({made->recipes[0]}));
  EXPECT_EQ(made->recipes[1].more_columns, std::vector<std::size_t>{1});
  EXPECT_EQ(made->recipes[1].separator, "/");
  EXPECT_EQ(made->recipes[1].steps, StepOfName("postal"));
}

}  // namespace
}  // namespace mirn
