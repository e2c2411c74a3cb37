// A file chooser for the tests of the file choices and of the conversion's
// start: it records what is asked of it, in order, and closes the way the
// test says.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/choose/file_chooser.h"
#include "core/windows/center_form.h"

namespace mirn::testing {

// One showing of the chooser as the user ends it: OK on the name it holds
// (or `typed` over it), or cancel.
struct ChooserClosing {
  bool cancel = false;
  std::string typed;
};

// A chooser that records what the launcher asks of it, in order, and closes
// the way the test says: with OK on the name it holds (or one typed over
// it), or with cancel; with `closings`, each showing takes the next of them.
// It never touches the shared data.
class FakeChooser : public FileChooser {
 public:
  void SetCaption(const std::string& caption, ChooserMode chosen_mode) override {
    calls.push_back("caption " + caption);
    mode = chosen_mode;
  }
  void ClearFileTypes() override { calls.push_back("clear"); }
  void AddFileType(const std::string& text) override { calls.push_back("add " + text); }
  void SelectFileType(std::size_t index) override {
    calls.push_back("select " + std::to_string(index));
    selected = index;
  }
  std::size_t SelectedFileType() const override { return selected; }
  void SetFileName(const std::string& name) override {
    calls.push_back("name " + name);
    name_ = name;
  }
  std::string FileName() const override { return name_; }
  WindowRect Bounds() const override { return bounds; }
  void MoveTo(int left, int top) override {
    calls.push_back("move " + std::to_string(left) + "," + std::to_string(top));
  }
  bool ShowModal() override {
    calls.push_back("show");
    if (!closings.empty()) {
      cancel = closings.front().cancel;
      typed = closings.front().typed;
      closings.pop_front();
    }
    if (!typed.empty()) name_ = typed;
    if (chosen_type) selected = *chosen_type;
    return !cancel;
  }

  std::vector<std::string> calls;
  std::optional<ChooserMode> mode;  // as the last caption came with
  WindowRect bounds{0, 0, 8265, 4530};
  bool cancel = false;
  std::string typed;
  std::deque<ChooserClosing> closings;
  std::size_t selected = 0;  // the file type entry selected
  std::optional<std::size_t> chosen_type;  // the entry the user selects while it is shown

 private:
  std::string name_ = "*.csv";
};

}  // namespace mirn::testing
