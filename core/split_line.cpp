/*
 * Cuts a record into fields laid end to end in one string, with a list of end offsets marking the
 * borders. SplitLine picks the splitter for the line. Both splitters clear the list first, so
 * views taken from the record before must not be used afterwards.
 */
#include "core/split_line.h"


namespace mirn {

std::vector<std::string> FieldList::ToVector() const {
  std::vector<std::string> values;
  values.reserve(count());
  for (std::size_t i = 1; i <= count(); ++i) values.emplace_back((*this)[i]);
  return values;
}

void SplitCsvLine(std::string_view line, FieldList& fields) {
  fields.Clear();
  std::string& text = fields.text_;
  std::vector<std::size_t>& ends = fields.ends_;
  // The field being built is the tail of `text` after the last end.
  auto close_field = [&] { ends.push_back(text.size()); };
  bool in_quotes = false;
  const std::size_t size = line.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char c = line[i];
    if (c == '"') {
      if (!in_quotes) {
        in_quotes = true;
      } else if (i + 1 == size) {
        close_field();
        in_quotes = false;
      } else if (line[i + 1] == ',') {
        close_field();
        in_quotes = false;
        ++i;  // the comma after the closing quote
      } else {
        // The next quote is judged afresh: "a""b" keeps both middle quotes and gives a""b, while
        // in "a"",b the second one closes the field, leaving a".
        text.push_back('"');
      }
    } else if (in_quotes) {
      text.push_back(c);
    } else if (c == ',') {
      close_field();
    } else {
      text.push_back(c);
    }
  }
  // Leftover text becomes the last field even if its quotes never closed. An empty field closed by
  // its quotes is already counted: a, gives one field, a,"" gives two.
  const std::size_t field_start = ends.empty() ? 0 : ends.back();
  if (text.size() > field_start) close_field();
}

void SplitTabLine(std::string_view line, FieldList& fields) {
  fields.Clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    // An empty line ends here at once as one empty field, where the comma rules give none.
    if (tab == std::string_view::npos) {
      fields.Add(line.substr(start));
      return;
    }
    fields.Add(line.substr(start, tab - start));
    start = tab + 1;
  }
}

void SplitLine(std::string_view line, char separator, FieldList& fields) {
  if (separator == '\t' || line.find('\t') != std::string_view::npos) {
    SplitTabLine(line, fields);
  } else {
    SplitCsvLine(line, fields);
  }
}

}  // namespace mirn
