// Splitting one source record into fields. Bytes only: CP932 text is never
// decoded here; comma, quote and TAB never occur as the second byte of a
// double-byte character, so such text passes through unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirn {

// The fields of the record split last (SrcFields / SrcFieldCount). Field 0
// and field count() + 1 are always empty; so is any index past the end. The
// splitters reuse the list's storage, so splitting record after record
// allocates nothing once the longest record has been seen.
class FieldList {
 public:
  std::size_t count() const { return ends_.size(); }

  std::string_view operator[](std::size_t index) const {
    if (index == 0 || index > ends_.size()) return {};
    const std::size_t begin = index == 1 ? 0 : ends_[index - 2];
    return std::string_view(text_).substr(begin, ends_[index - 1] - begin);
  }

  std::vector<std::string> ToVector() const;

  // Building, for the splitters.
  void Clear() {
    text_.clear();
    ends_.clear();
  }
  void Add(std::string_view field) {
    text_.append(field);
    ends_.push_back(text_.size());
  }

 private:
  friend void SplitCsvLine(std::string_view line, FieldList& fields);
  std::string text_;               // the fields one after another
  std::vector<std::size_t> ends_;  // where each field ends in text_
};

// The comma rules, which are not common CSV: a quote opens quotes anywhere in
// a field and is dropped, a doubled quote inside quotes stays doubled, a
// quote ends the field only before a comma or at the end of the line
// (otherwise it is kept and the field goes on in quotes), a trailing empty
// field is dropped, and spaces are never trimmed.
void SplitCsvLine(std::string_view line, FieldList& fields);

// The TAB rules: every TAB ends a field, so there is one field more than
// there are TABs; quotes are plain data.
void SplitTabLine(std::string_view line, FieldList& fields);

// A line holding a TAB is split by the TAB rules whatever `separator` is;
// otherwise a TAB separator means the TAB rules and any other the comma rules.
void SplitLine(std::string_view line, char separator, FieldList& fields);

}  // namespace mirn
