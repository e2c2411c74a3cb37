// The shared strings of a workbook in one buffer: a sheet of a million rows
// may name as many, and one allocation each would double what they take.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirn {

class SharedStrings {
 public:
  void Add(std::string_view text) {
    text_.append(text);
    ends_.push_back(text_.size());
  }
  // Those of `more` after these, in order.
  void Add(const SharedStrings& more) {
    const std::size_t offset = text_.size();
    text_.append(more.text_);
    for (const std::size_t end : more.ends_) ends_.push_back(offset + end);
  }
  std::size_t size() const { return ends_.size(); }
  std::size_t bytes() const { return text_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

}  // namespace mirn
