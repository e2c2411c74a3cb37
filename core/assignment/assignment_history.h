// Undo and redo of the field assignment window's commands. A state is the
// destination items list as values (every entry's text, the end marker
// last); the history keeps the states before each step that changed the
// assignment, back to the one the window opened with. Only the names and
// columns count as a change: browsing rewrites the shown values, which is no
// step, and a restored state takes its values from the record shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/items/item_recipe.h"
#include "core/items/text_list.h"

namespace mirn {

using AssignmentState = std::vector<std::string>;

// A state with what the items join and clean beside their texts: a change
// of a recipe alone is a step too.
struct AssignmentStep {
  AssignmentState items;
  ItemRecipes recipes;
};

AssignmentState CaptureItems(const TextList& items);

// The same names and columns, entry for entry (values do not count).
bool SameAssignment(const AssignmentState& a, const AssignmentState& b);

// Replaces `items` by `state`: each numbered item shows the value of its
// column in `fields` (empty when the record shown has no such column), an
// item without source keeps its "--" text. Nothing stays selected.
void RestoreItems(const AssignmentState& state, const TextList& fields, TextList& items);

class AssignmentHistory {
 public:
  // One command ran: `before` was the state when it started, `after` the
  // state it left. A command that changed no name or column is no step; any
  // step forgets what could be redone.
  void Record(AssignmentState before, const AssignmentState& after);
  void Record(AssignmentStep before, const AssignmentStep& after);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  // The state to restore, or nothing at the end of the history. `current`
  // is kept for the step back the other way.
  std::optional<AssignmentState> Undo(AssignmentState current);
  std::optional<AssignmentState> Redo(AssignmentState current);
  std::optional<AssignmentStep> Undo(AssignmentStep current);
  std::optional<AssignmentStep> Redo(AssignmentStep current);

 private:
  std::vector<AssignmentStep> undo_;
  std::vector<AssignmentStep> redo_;
};

}  // namespace mirn
