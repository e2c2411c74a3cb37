/*
 * Turns the destination items list into a state of plain texts and back, and keeps two stacks of
 * such states for undo and redo. Record puts the state before a command on the undo stack. Undo
 * and Redo take the newest state off their own stack and put the caller's present state on the
 * other, so a step can be walked both ways. The overloads for bare items wrap them in a step with
 * empty recipes and share the same stacks.
 */
#include "core/assignment/assignment_history.h"

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"

namespace mirn {

AssignmentState CaptureItems(const TextList& items) {
  AssignmentState state;
  state.reserve(items.Count());
  for (std::size_t i = 0; i < items.Count(); ++i) state.push_back(items.Text(i));
  return state;
}

bool SameAssignment(const AssignmentState& a, const AssignmentState& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ItemName(a[i]) != ItemName(b[i]) || ItemMarker(a[i]) != ItemMarker(b[i])) return false;
  }
  return true;
}

void RestoreItems(const AssignmentState& state, const TextList& fields, TextList& items) {
  items.Clear();
  for (std::size_t i = 0; i < state.size(); ++i) {
    const std::string& text = state[i];
    // The last entry is the end marker, which has no column to look up, so it goes back as it
    // stands, like an item without source.
    if (i + 1 == state.size() || ItemMarker(text) == kNoSourceMarker) {
      items.Append(text);
      continue;
    }
    const int column = ItemSourceColumn(text, fields.Count());
    const std::string value =
        column >= 1 && static_cast<std::size_t>(column) <= fields.Count()
            ? std::string(SourceItemValue(fields.Text(static_cast<std::size_t>(column) - 1)))
            : std::string();
    // The value captured with the state is dropped for the one in `fields`. A negative column is
    // written as 0, since the cast to an unsigned type would make it a huge number.
    items.Append(DestItemText(ItemName(text), static_cast<std::size_t>(column < 0 ? 0 : column),
                              value));
  }
}

void AssignmentHistory::Record(AssignmentState before, const AssignmentState& after) {
  Record(AssignmentStep{std::move(before), {}}, AssignmentStep{after, {}});
}

void AssignmentHistory::Record(AssignmentStep before, const AssignmentStep& after) {
  if (SameAssignment(before.items, after.items) &&
      FitRecipes(before.recipes, before.items.size()) ==
          FitRecipes(after.recipes, after.items.size())) {
    // Leaving before redo_ is cleared means that a command without effect after an undo does not
    // cost the user the redo.
    return;
  }
  undo_.push_back(std::move(before));
  redo_.clear();
}

std::optional<AssignmentState> AssignmentHistory::Undo(AssignmentState current) {
  std::optional<AssignmentStep> step = Undo(AssignmentStep{std::move(current), {}});
  if (!step) return std::nullopt;
  return std::move(step->items);
}

std::optional<AssignmentState> AssignmentHistory::Redo(AssignmentState current) {
  std::optional<AssignmentStep> step = Redo(AssignmentStep{std::move(current), {}});
  if (!step) return std::nullopt;
  return std::move(step->items);
}

std::optional<AssignmentStep> AssignmentHistory::Undo(AssignmentStep current) {
  if (undo_.empty()) return std::nullopt;
  AssignmentStep state = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back(std::move(current));
  return state;
}

std::optional<AssignmentStep> AssignmentHistory::Redo(AssignmentStep current) {
  if (redo_.empty()) return std::nullopt;
  AssignmentStep state = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back(std::move(current));
  return state;
}

}  // namespace mirn
