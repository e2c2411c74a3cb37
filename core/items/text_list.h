// The small list interface the assignment lives in. The destination items
// list and the source fields list of the field assignment window implement it
// over their list widgets; the tests and the batch command use VectorTextList.
// Entries are CP932 byte strings, indexed from 0.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace mirn {

class TextList {
 public:
  virtual ~TextList() = default;

  virtual std::size_t Count() const = 0;
  virtual std::string Text(std::size_t index) const = 0;
  virtual bool IsSelected(std::size_t index) const = 0;
  // In a single-selection list, selecting an entry makes it the current entry
  // (scrolled into view) and deselects the others.
  virtual void SetSelected(std::size_t index, bool selected) = 0;
  // Inserts before `index` (index == Count() appends); the new entry is not
  // selected.
  virtual void Insert(std::size_t index, const std::string& text) = 0;
  virtual void Remove(std::size_t index) = 0;
  virtual void Clear() = 0;

  void Append(const std::string& text) { Insert(Count(), text); }
  // Replaces an entry the way the window does: removed, then inserted at the
  // same position, so it is no longer selected.
  void Replace(std::size_t index, const std::string& text) {
    Remove(index);
    Insert(index, text);
  }
};

// The first selected entry from the top, if any.
std::optional<std::size_t> FirstSelected(const TextList& list);

// A plain in-memory list, with single or multiple selection.
class VectorTextList : public TextList {
 public:
  enum class Selection { kSingle, kMultiple };
  explicit VectorTextList(Selection selection = Selection::kMultiple) : selection_(selection) {}
  VectorTextList(std::vector<std::string> texts, Selection selection = Selection::kMultiple);

  std::size_t Count() const override { return entries_.size(); }
  std::string Text(std::size_t index) const override { return entries_.at(index).text; }
  bool IsSelected(std::size_t index) const override { return entries_.at(index).selected; }
  void SetSelected(std::size_t index, bool selected) override;
  void Insert(std::size_t index, const std::string& text) override;
  void Remove(std::size_t index) override;
  void Clear() override { entries_.clear(); }

  std::vector<std::string> Texts() const;

 private:
  struct Entry {
    std::string text;
    bool selected = false;
  };
  Selection selection_;
  std::vector<Entry> entries_;
};

}  // namespace mirn
