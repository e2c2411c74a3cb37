/*
 * Checks how a ColumnPlan is built, either from item texts that carry their column in brackets or
 * directly from optional column numbers. Both ways give one entry per item, with 0 for no source
 * column, and the highest column in use.
 */
#include "core/convert/column_plan.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"

namespace mirn {
namespace {

TEST(ColumnPlan, FromTheItemTextsMarkers) {
  VectorTextList items;
  items.Append(DestItemText("a", 3, "shown"));
  items.Append(std::string(kNewItemText));         // "--": no source
  items.Append("item      : [ 0] : ");             // a stored column 0
  items.Append("item      : [ab] : ");             // not a number
  items.Append(DestItemText("b", 12, ""));
  items.Append(DestItemText("c", 1, ""));
  // The end marker adds no entry: six items before it, six columns.
  items.Append(std::string(kEndMarker));

  const ColumnPlan plan = PlanFromItems(items);

  EXPECT_EQ(plan.columns, (std::vector<std::size_t>{3, 0, 0, 0, 12, 1}));
  EXPECT_EQ(plan.highest, 12u);
}

TEST(ColumnPlan, EdgesOfTheLists) {
  VectorTextList only_end;
  only_end.Append(std::string(kEndMarker));
  EXPECT_TRUE(PlanFromItems(only_end).columns.empty());
  EXPECT_EQ(PlanFromItems(only_end).highest, 0u);
  EXPECT_TRUE(PlanFromItems(VectorTextList()).columns.empty());

  const ColumnPlan plan = PlanFromColumns({2, std::nullopt, 99});
  EXPECT_EQ(plan.columns, (std::vector<std::size_t>{2, 0, 99}));
  EXPECT_EQ(plan.highest, 99u);
  // With no source column at all, highest is 0, as for an empty plan.
  EXPECT_EQ(PlanFromColumns({std::nullopt}).highest, 0u);
}

}  // namespace
}  // namespace mirn
