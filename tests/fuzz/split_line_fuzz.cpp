// The splitters against the rules, byte by byte: a reference written straight
// from the comma and TAB rules must give the same fields, and the fields must
// keep every byte of the line that is not a delimiter.
#include <string>
#include <vector>

#include "core/split_line.h"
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
