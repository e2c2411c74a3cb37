/*
 * Checks how a batch run decides its item list, recipes and destination kind before anything is
 * written. PlanBatchItems reads record 1 and the headings from SharedData, takes items from a
 * stored format, a list of columns or the record itself, then applies the names asked for.
 * Problems come back as a trouble value in the plan, and the shared field state stays untouched.
 * NamedColumnPlan turns a column list and names into plain columns, without SharedData.
 */
#include "core/commands/batch_plan.h"

#include <gtest/gtest.h>

#include "core/assignment/item_lists.h"
#include "core/convert/split_record.h"
#include "core/formats/format_store.h"
#include "core/items/item_texts.h"
#include "core/text/fixed_texts.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ScratchDir;
using Texts = std::vector<std::string>;

// The expected text is built with the same helpers the lists use, including the padding of the
// name, so these tests don't repeat the layout of an item.
std::string Item(const std::string& name, std::size_t column, const std::string& value = "") {
  return DestItemText(PadItemName(name), column, value);
}

// An item that was given no name: i is its place in the list and column the field it takes. The
// two differ when columns are listed out of order.
std::string Initial(std::size_t i, std::size_t column) {
  return DestItemText(InitialItemName(i), column, "");
}

// A record of `fields` fields, "v1,v2,...".
std::string WideRecord(std::size_t fields) {
  std::string line;
  for (std::size_t k = 1; k <= fields; ++k) line += (k > 1 ? "," : "") + ("v" + std::to_string(k));
  return line + "\r\n";
}

// The items of each way the command line asks for them, and what the plan notes.
TEST(PlanBatchItems, FromTheHeadingsTheColumnsOrRecordOne) {
  struct Case {
    const char* name;
    std::string source;
    bool heading;
    // A missing value inside the list makes an item without a source; no list at all leaves the
    // choice to the headings or record 1.
    std::optional<ColumnList> columns;
    std::vector<std::string> names;
    Texts items;
    // The field count of a record too wide for the lists, or 0 when there is nothing to note. An
    // explicit list of columns keeps it at 0 even for 120 fields, since column 100 can then be
    // asked for directly.
    std::size_t wide_record;
  };
  const Case cases[] = {
      {"record 1, no headings", "a,b\r\n", false, std::nullopt, {},
       {Initial(1, 1), Initial(2, 2)}, 0},
      {"record 1 named by the headings", "name,town\r\na,b\r\n", true, std::nullopt, {},
       {Item("name", 1), Item("town", 2)}, 0},
      {"the headings, then --names", "name,town\r\na,b\r\n", true, std::nullopt, {"", "city"},
       {Item("name", 1), Item("city", 2)}, 0},
      {"a list of columns, in its order", "a,b,c\r\n", false,
       ColumnList{{3, std::nullopt, 1}, {}}, {"third"},
       {Item("third", 3), UnassignedItemText(InitialItemName(2)), Initial(3, 1)}, 0},
      {"a record wider than the lists", WideRecord(120), false, std::nullopt, {}, {}, 120},
      {"a wide record under a list of columns says nothing", WideRecord(120), false,
       ColumnList{{100}, {}}, {}, {Initial(1, 100)}, 0},
      {"no records", "", false, std::nullopt, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedData data;
    data.SrcLines = SourceLines::FromBytes(c.source);
    if (c.heading) {
      // As the reading keeps the heading line apart.
      data.SrcLines = SourceLines::FromBytes(c.source.substr(c.source.find('\n') + 1));
      data.SrcReading.has_heading = true;
      // Cut before the "\r", so the heading line has no line end: "name,town\r\na,b\r\n" leaves
      // "name,town" here and "a,b\r\n" as record 1.
      data.SrcReading.heading_line = c.source.substr(0, c.source.find('\r'));
    }
    BatchItemsAsked asked;
    asked.columns = c.columns;
    asked.names = c.names;

    const BatchPlan plan = PlanBatchItems(data, asked);

    EXPECT_EQ(plan.trouble, BatchPlanTrouble::kNone);
    Texts items = plan.items.Texts();
    // back() and pop_back() need an element, so the test stops here if even the end marker is
    // absent.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), kEndMarker);
    items.pop_back();
    // The count leaves out the end marker, which has just been removed from the copy. With no
    // records the list holds the marker alone and the count is 0.
    EXPECT_EQ(plan.item_count, items.size());
    if (c.wide_record > 0) {
      EXPECT_EQ(items.size(), kMaxListedFields) << "the items stop at the last column a list shows";
    } else {
      EXPECT_EQ(items, c.items);
    }
    EXPECT_EQ(plan.wide_record, c.wide_record);
    EXPECT_EQ(plan.kind, DestKind::kMrs);
    EXPECT_FALSE(plan.kind_of_format);
    // Planning reads record 1 without loading its fields into the shared data, so the count is
    // still 0 afterwards.
    EXPECT_EQ(data.SrcFieldCount(), 0u) << "the shared fields are left as they were";
  }
}

// A recipe given with the columns has to reach the plan unchanged, here an item on column 1 that
// also draws on column 2.
TEST(PlanBatchItems, AListsRecipesAndTheKindAskedComeWithIt) {
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a,b\r\n");
  ItemRecipe joined;
  joined.more_columns = {2};
  BatchItemsAsked asked;
  asked.columns = ColumnList{{1}, {joined}};
  asked.to = DestKind::kVcard30;
  const BatchPlan plan = PlanBatchItems(data, asked);
  ASSERT_EQ(plan.recipes.size(), 1u);
  EXPECT_EQ(plan.recipes[0].more_columns, std::vector<std::size_t>{2});
  EXPECT_EQ(plan.kind, DestKind::kVcard30);
}

// Record 1 has two fields and so gives two items; a third name has nowhere to go. The item count
// is still filled in, so a report can say how many names would have fitted. Dropping one name
// makes the same request valid.
TEST(PlanBatchItems, MoreNamesThanItemsStopThePlan) {
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a,b\r\n");
  BatchItemsAsked asked;
  asked.names = {"1", "2", "3"};
  const BatchPlan plan = PlanBatchItems(data, asked);
  EXPECT_EQ(plan.trouble, BatchPlanTrouble::kTooManyNames);
  EXPECT_EQ(plan.item_count, 2u);
  asked.names.pop_back();
  EXPECT_EQ(PlanBatchItems(data, asked).trouble, BatchPlanTrouble::kNone);
}

// A stored format: its items, the columns record 1 has; its kind unless the
// command line names one; recipes it keeps that cannot be read stop the plan.
TEST(PlanBatchItems, FromAStoredFormat) {
  struct Case {
    const char* name;
    std::string more_sections;
    std::optional<DestKind> to;
    BatchPlanTrouble trouble;
    DestKind kind;
    // True when the kind was taken from the format itself. It is false when the format keeps none,
    // and also when the command line overrides the one it keeps.
    bool kind_of_format;
  };
  const Case cases[] = {
      {"the design's layout", "", std::nullopt, BatchPlanTrouble::kNone, DestKind::kMrs, false},
      {"a kind kept", "[Mirn.Kinds]\r\n00=P;vcard\r\n", std::nullopt, BatchPlanTrouble::kNone,
       DestKind::kVcard30, true},
      {"a kind kept, --to another", "[Mirn.Kinds]\r\n00=P;vcard\r\n", DestKind::kCsvUtf8,
       BatchPlanTrouble::kNone, DestKind::kCsvUtf8, false},
      {"recipes that cannot be read", "[Mirn.Items]\r\n00=P;%%%\r\n", std::nullopt,
       BatchPlanTrouble::kFormatRecipesUnreadable, DestKind::kMrs, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    SharedData data;
    // The format has two items, "town" on column 2 and "far" on column 7. Record 1 below has three
    // fields, so column 7 is out of reach and that item ends up without a source.
    data.IniFileName = dir.Write("Mirn.ini", "[Mirn]\r\ntitles=0403" "00P\r\n00=" +
                                                 PadItemName("town") + "02" + PadItemName("far") +
                                                 "07\r\n" + c.more_sections);
    VectorTextList names;
    // The formats must be read before FormatOfEntry and the name list are used below; the check on
    // the count guards both uses of entry 0.
    ReadFormats(data, names);
    ASSERT_EQ(names.Count(), 1u);
    data.SrcLines = SourceLines::FromBytes("a,b,c\r\n");
    BatchItemsAsked asked;
    asked.format = StoredFormatAsked{*FormatOfEntry(data, 0), names.Text(0)};
    asked.to = c.to;
    // An empty name keeps the format's own, so "town" stays while "far" becomes "near".
    asked.names = {"", "near"};

    const BatchPlan plan = PlanBatchItems(data, asked);

    EXPECT_EQ(plan.trouble, c.trouble);
    // Recipes that can't be read stop the plan, so nothing beyond the trouble is compared for that
    // case.
    if (c.trouble != BatchPlanTrouble::kNone) continue;
    EXPECT_EQ(plan.items.Texts(), (Texts{Item("town", 2), UnassignedItemText(PadItemName("near")),
                                         std::string(kEndMarker)}))
        << "a column record 1 lacks is no source";
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.kind_of_format, c.kind_of_format);
    EXPECT_EQ(plan.wide_record, 0u);
  }
}

// A missing column becomes 0, and the highest column is 2 although the list has three entries.
// Names go by place in the list, not by column: the third entry takes column 1 but gets the third
// initial name. An empty name, or none given, falls back to that initial name with its padding
// trimmed.
TEST(NamedColumnPlan, TheWindowsFirstNamesUnlessNamed) {
  const ColumnPlan plan = NamedColumnPlan({{2, std::nullopt, 1}, {}}, {"", "none"});
  EXPECT_EQ(plan.columns, (std::vector<std::size_t>{2, 0, 1}));
  EXPECT_EQ(plan.highest, 2u);
  EXPECT_EQ(plan.names, (Texts{std::string(TrimmedItemName(InitialItemName(1))), "none",
                               std::string(TrimmedItemName(InitialItemName(3)))}));
}

}  // namespace
}  // namespace mirn
