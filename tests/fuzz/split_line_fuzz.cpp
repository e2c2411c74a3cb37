// The splitters against the rules, byte by byte: a reference written straight
// from the comma and TAB rules must give the same fields, and the fields must
// keep every byte of the line that is not a delimiter.
#include <algorithm>
#include <string>
#include <vector>

#include "core/fields/split_line.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/split_values.h"

namespace {

using Fields = std::vector<std::string>;

// The comma rules as a state machine over the bytes, kept deliberately plain.
Fields ReferenceCsv(const std::string& line) {
  Fields fields;
  std::string f;
  bool q = false;
  auto close = [&] {
    fields.push_back(f);
    f.clear();
    q = false;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      if (!q) {
        q = true;
      } else if (i + 1 < line.size()) {
        if (line[i + 1] == ',') {
          close();
          ++i;
        } else {
          f.push_back('"');
        }
      } else {
        close();
      }
    } else if (q) {
      f.push_back(c);
    } else if (c == ',') {
      close();
    } else {
      f.push_back(c);
    }
  }
  if (!f.empty()) close();
  return fields;
}

Fields ReferenceTab(const std::string& line) {
  Fields fields(1);
  for (char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

// The spreadsheet rules as a state machine over the bytes: a quote at the
// start of a field opens it, a doubled quote inside stands for one, the next
// quote closes it; every other byte is data, separators inside quotes too.
Fields ReferenceSheet(const std::string& line, char separator) {
  Fields fields;
  std::string f;
  bool start = true;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        f.push_back(c);
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        f.push_back('"');
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == separator) {
      fields.push_back(f);
      f.clear();
      start = true;
    } else {
      quoted = start && c == '"';
      if (!quoted) f.push_back(c);
      start = false;
    }
  }
  fields.push_back(f);
  return fields;
}

std::string Without(const std::string& text, std::string_view bytes) {
  std::string kept;
  for (char c : text) {
    if (bytes.find(c) == std::string_view::npos) kept.push_back(c);
  }
  return kept;
}

Fields Values(const mirn::FieldList& list) {
  Fields fields;
  for (std::size_t k = 1; k <= list.count(); ++k) fields.emplace_back(list[k]);
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mirn::fuzz::InputReader input(data, size);
  const char separator = (input.Byte() & 1) ? '\t' : ',';
  const std::string line = input.Rest();
  const bool has_tab = line.find('\t') != std::string::npos;

  // One list reused for every split, as the writer reuses it record after
  // record: a split must leave nothing of the one before.
  static mirn::FieldList list;
  mirn::SplitLine(line, separator, list);
  const Fields fields = Values(list);
  FUZZ_CHECK(list[0].empty());
  FUZZ_CHECK(list[list.count() + 1].empty());

  // The spreadsheet rules: the reference, the writer's views cut at any
  // limit, and values quoted as a spreadsheet quotes them come back whole.
  mirn::SplitLine(line, separator, list, mirn::SourceRules::kSheet);
  const Fields sheet = Values(list);
  FUZZ_CHECK(sheet == ReferenceSheet(line, separator));
  const std::size_t limit = 1 + (size > 0 ? data[0] >> 1 : 0) % 8;
  mirn::FieldViews views;
  views.Split(line, separator, limit, mirn::SourceRules::kSheet);
  FUZZ_CHECK(views.count() == std::min(limit, sheet.size()));
  for (std::size_t k = 1; k <= views.count(); ++k) FUZZ_CHECK(views[k] == sheet[k - 1]);
  std::string quoted;
  for (std::size_t k = 0; k < sheet.size(); ++k) {
    if (k > 0) quoted.push_back(separator);
    quoted.push_back('"');
    for (const char c : sheet[k]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted.push_back('"');
  }
  mirn::SplitLine(quoted, separator, list, mirn::SourceRules::kSheet);
  FUZZ_CHECK(Values(list) == sheet);
  mirn::SplitLine(line, separator, list);

  if (separator == '\t' || has_tab) {
    FUZZ_CHECK(fields == ReferenceTab(line));
    // One field more than TABs, and the fields joined by TABs are the line.
    std::string joined;
    for (std::size_t k = 0; k < fields.size(); ++k) joined += (k ? "\t" : "") + fields[k];
    FUZZ_CHECK(joined == line);
  } else {
    FUZZ_CHECK(fields == ReferenceCsv(line));
    FUZZ_CHECK(fields == mirn::testing::CsvValues(line));
    // Every byte that is neither a quote nor a comma is kept, in its order.
    std::string joined;
    for (const std::string& f : fields) joined += f;
    FUZZ_CHECK(Without(joined, "\",") == Without(line, "\","));
    std::size_t commas = 0;
    for (char c : line) commas += c == ',' ? 1 : 0;
    FUZZ_CHECK(fields.size() <= commas + 1);
    if (line.find('"') == std::string::npos) {
      // Without quotes: the pieces between commas, a trailing empty one dropped.
      Fields pieces(1);
      for (char c : line) {
        if (c == ',') {
          pieces.emplace_back();
        } else {
          pieces.back().push_back(c);
        }
      }
      if (pieces.back().empty()) pieces.pop_back();
      FUZZ_CHECK(fields == pieces);
    }
  }
  return 0;
}
