/*
 * Drives an AssignmentHistory beside a list of items. The state is captured before and after a
 * command and both go to Record; Undo and Redo take the current state and return the one to show.
 * The list itself changes when RestoreItems puts that state back, with values looked up in the
 * source fields.
 */
#include "core/assignment/assignment_history.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/commands/item_commands.h"
#include "core/items/item_texts.h"
#include "tests/support/recording_desktop.h"

namespace mirn {
namespace {

const std::string kEnd(kEndMarker);

// Makes the source list: entries numbered from 1, then the entry for no source. Fields({"a", "b"})
// has columns 1 and 2 at indexes 0 and 1 and the closing entry at index 2.
VectorTextList Fields(std::vector<std::string> values) {
  VectorTextList fields(VectorTextList::Selection::kSingle);
  for (std::size_t k = 0; k < values.size(); ++k) fields.Append(SourceItemText(k + 1, values[k]));
  fields.Append(std::string(kNoSourceEntry));
  return fields;
}

TEST(AssignmentHistoryTest, UndoAndRedoWalkBackToTheOpeningState) {
  testing::RecordingDesktop desktop;
  VectorTextList fields = Fields({"a", "b"});
  VectorTextList items({DestItemText("x", 1, "a"), DestItemText("y", 2, "b"), kEnd});
  const AssignmentState opening = CaptureItems(items);
  AssignmentHistory history;
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.Undo(CaptureItems(items)));

  // Three commands: add at the top, assign column 2 to it, remove item 2.
  std::vector<AssignmentState> states{opening};
  // The state before has to be captured ahead of the command, which changes the list in place.
  // Since states starts with the opening one, states[k] is the list after k commands.
  const auto run = [&](auto command) {
    AssignmentState before = CaptureItems(items);
    command();
    history.Record(std::move(before), CaptureItems(items));
    states.push_back(CaptureItems(items));
  };
  run([&] {
    items.SetSelected(0, true);
    AddNewItem(items, desktop);
  });
  // The added item now stands at index 0 and "x" at index 1, so "x" is deselected to leave the new
  // item as the target. Field index 1 is column 2.
  run([&] {
    items.SetSelected(1, false);
    items.SetSelected(0, true);
    fields.SetSelected(1, true);
    SelectItem(items, fields);
  });
  run([&] {
    items.SetSelected(1, true);
    DeleteItem(items);
  });
  ASSERT_EQ(states.back(),
            (AssignmentState{DestItemText(kNewItemName, 2, "b"), DestItemText("y", 2, "b"), kEnd}));

  // The undo made at step 3 must bring back states[2], and the one at step 1 states[0], the
  // opening state.
  for (int step = 3; step > 0; --step) {
    std::optional<AssignmentState> state = history.Undo(CaptureItems(items));
    ASSERT_TRUE(state);
    RestoreItems(*state, fields, items);
    EXPECT_EQ(CaptureItems(items), states[step - 1]) << step;
  }
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(CaptureItems(items), opening);
  for (int step = 1; step <= 3; ++step) {
    std::optional<AssignmentState> state = history.Redo(CaptureItems(items));
    ASSERT_TRUE(state);
    RestoreItems(*state, fields, items);
    EXPECT_EQ(CaptureItems(items), states[step]) << step;
  }
  EXPECT_FALSE(history.CanRedo());
}

TEST(AssignmentHistoryTest, ACommandThatChangesNothingIsNoStepAndANewStepDropsTheRedo) {
  AssignmentHistory history;
  const AssignmentState one{DestItemText("x", 1, "a"), kEnd};
  const AssignmentState two{DestItemText("x", 2, "b"), kEnd};
  history.Record(one, AssignmentState{DestItemText("x", 1, "other value"), kEnd});
  EXPECT_FALSE(history.CanUndo());  // only the value changed
  history.Record(one, two);
  ASSERT_TRUE(history.Undo(two));
  EXPECT_TRUE(history.CanRedo());
  // The undo above took back the one recorded step, so CanUndo is true below because of this new
  // step alone.
  history.Record(one, AssignmentState{kEnd});
  EXPECT_FALSE(history.CanRedo());
  EXPECT_TRUE(history.CanUndo());
}

TEST(AssignmentHistoryTest, RestoreTakesTheValuesOfTheRecordShown) {
  const VectorTextList fields = Fields({"p", "q"});
  VectorTextList items;
  items.Append("stale");
  items.SetSelected(0, true);
  // The column decides the value and the stored "old" is dropped: column 2 shows "q", and column
  // 5, which the fields lack, shows nothing. Column 3 falls on the closing entry of the field list
  // and so takes the no-source value. The stale entry and its selection are gone afterwards.
  RestoreItems({DestItemText("x", 2, "old"), UnassignedItemText("y"), DestItemText("z", 5, "old"),
                DestItemText("w", 3, "old"), kEnd},
               fields, items);
  EXPECT_EQ(items.Texts(), (std::vector<std::string>{
                               DestItemText("x", 2, "q"), UnassignedItemText("y"),
                               DestItemText("z", 5, ""), DestItemText("w", 3, kNoSourceValue),
                               kEnd}));
  EXPECT_FALSE(FirstSelected(items));
}

TEST(AssignmentHistoryTest, SameAssignmentComparesNamesAndColumns) {
  // The value is left out of the comparison, but the case of the name counts, and an unassigned
  // item differs from one with a column.
  const AssignmentState base{DestItemText("x", 1, "a"), kEnd};
  EXPECT_TRUE(SameAssignment(base, {DestItemText("x", 1, "zz"), kEnd}));
  EXPECT_FALSE(SameAssignment(base, {DestItemText("X", 1, "a"), kEnd}));
  EXPECT_FALSE(SameAssignment(base, {DestItemText("x", 2, "a"), kEnd}));
  EXPECT_FALSE(SameAssignment(base, {UnassignedItemText("x"), kEnd}));
  EXPECT_FALSE(SameAssignment(base, {kEnd}));
}

}  // namespace
}  // namespace mirn
