// Splitting one source record into fields. Bytes only: CP932 text is never
// decoded here; comma, quote and TAB never occur as the second byte of a
// double-byte character, so such text passes through unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/byte_scan.h"

namespace mirn {

// The two sets of rules a source's records are read and split by.
enum class SourceRules {
  // The program's own: one record a line, the comma rules below (a line
  // holding a TAB split by the TAB rules), or the TAB rules.
  kMirn,
  // Those of today's spreadsheets, for comma and TAB alike: a field that
  // starts with a quote runs to the closing quote, over separators and line
  // breaks; a doubled quote inside stands for one; the enclosing quotes are
  // dropped; any other quote is data.
  kSheet,
};

// How the records of a source are split: the separator and the rules.
struct Splitting {
  char separator = ',';
  SourceRules rules = SourceRules::kMirn;
};

// The fields of the record split last (SrcFields / SrcFieldCount). Field 0
// and field count() + 1 are always empty; so is any index past the end. The
// splitters reuse the list's storage, so splitting record after record
// allocates nothing once the longest record has been seen.
class FieldList {
 public:
  // The fields of the record, all of them, also those past the ones kept.
  std::size_t count() const { return count_; }

  // Field `index`; a field past those kept reads empty.
  std::string_view operator[](std::size_t index) const {
    if (index == 0 || index > ends_.size()) return {};
    const std::size_t begin = index == 1 ? 0 : ends_[index - 2];
    return std::string_view(text_).substr(begin, ends_[index - 1] - begin);
  }

  // The fields kept.
  std::vector<std::string> ToVector() const;

  // Building, for the splitters.
  void Clear() {
    text_.clear();
    ends_.clear();
    count_ = 0;
  }
  void Add(std::string_view field) {
    text_.append(field);
    ends_.push_back(text_.size());
    ++count_;
  }

 private:
  friend void SplitCsvLine(std::string_view line, FieldList& fields, std::size_t keep);
  friend void SplitTabLine(std::string_view line, FieldList& fields, std::size_t keep);
  friend void SplitLine(std::string_view line, char separator, FieldList& fields,
                        SourceRules rules, std::size_t keep);
  std::string text_;               // the fields one after another
  std::vector<std::size_t> ends_;  // where each field ends in text_
  std::size_t count_ = 0;
};

// The comma rules, which are not common CSV: a quote opens quotes anywhere in
// a field and is dropped, a doubled quote inside quotes stays doubled, a
// quote ends the field only before a comma or at the end of the line
// (otherwise it is kept and the field goes on in quotes), a trailing empty
// field is dropped, and spaces are never trimmed.
//
// Each splitter keeps the first `keep` fields and counts every one: a record
// of millions of fields then takes no more memory than its first ones.

// The spreadsheet rules on one record whose line breaks were made spaces:
// calls on_field(raw) for each field in order, `raw` being the field's bytes
// as they stand in the line (SheetValue gives its value). An empty line, and
// a separator at the end, give an empty field. A quote that never closes
// runs to the end of the line. Stops after `limit` fields; returns the
// number found.
template <typename OnField>
std::size_t ScanSheetFields(std::string_view line, char separator, std::size_t limit,
                            OnField&& on_field) {
  const char* pos = line.data();
  const char* const end = pos + line.size();
  std::size_t count = 0;
  while (count < limit) {
    const char* tail = pos;
    if (pos < end && *pos == '"') {
      // A doubled quote stays in the value; the first single one closes it.
      const char* close = FindByte(pos + 1, end, '"');
      while (close != end && close + 1 != end && close[1] == '"') {
        close = FindByte(close + 2, end, '"');
      }
      tail = close == end ? end : close + 1;
    }
    const char* stop = FindByte(tail, end, separator);
    on_field(std::string_view(pos, static_cast<std::size_t>(stop - pos)));
    ++count;
    if (stop == end) break;
    pos = stop + 1;
  }
  return count;
}

// The value of a field ScanSheetFields found: the bytes as they stand unless
// the field starts with a quote; then the bytes inside the quotes with each
// doubled quote made one, followed by whatever stands after the closing
// quote. Returns `raw` itself or a part of it when nothing is to be undone,
// otherwise the value written into *buffer.
std::string_view SheetValue(std::string_view raw, std::string* buffer);

// A limit that keeps every field.
inline constexpr std::size_t kAllFields = static_cast<std::size_t>(-1);

void SplitCsvLine(std::string_view line, FieldList& fields, std::size_t keep = kAllFields);

// The TAB rules: every TAB ends a field, so there is one field more than
// there are TABs; quotes are plain data.
void SplitTabLine(std::string_view line, FieldList& fields, std::size_t keep = kAllFields);

// A line holding a TAB is split by the TAB rules whatever `separator` is;
// otherwise a TAB separator means the TAB rules and any other the comma rules.
// Under the spreadsheet rules the line is split at `separator` alone.
void SplitLine(std::string_view line, char separator, FieldList& fields,
               SourceRules rules = SourceRules::kMirn, std::size_t keep = kAllFields);

// The comma rules as one scan that jumps from quote or comma to the next:
// calls on_field(prefix, quoted) for each field in order, the field's value
// being the two runs of the line joined (the run before an opening quote and
// the run inside the quotes; either may be empty). Stops after `limit` fields:
// the fields before them do not depend on what follows. Returns the number of
// fields found, which is the whole count when it is below `limit`.
template <typename OnField>
std::size_t ScanCsvFields(std::string_view line, std::size_t limit, OnField&& on_field) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* pos = begin;
  std::size_t count = 0;
  while (count < limit && pos < end) {
    const char* stop = FindEither(pos, end, '"', ',');
    if (stop == end) {  // the last field, without quotes
      on_field(std::string_view(pos, static_cast<std::size_t>(end - pos)), std::string_view());
      return count + 1;
    }
    const std::string_view prefix(pos, static_cast<std::size_t>(stop - pos));
    if (*stop == ',') {
      on_field(prefix, std::string_view());
      ++count;
      pos = stop + 1;
      continue;
    }
    // In quotes: a quote ends them only before a comma or at the end of the
    // line; any other quote is data.
    const char* const open = stop + 1;
    const char* close = FindByte(open, end, '"');
    while (close != end && close + 1 != end && close[1] != ',') close = FindByte(close + 1, end, '"');
    const std::string_view quoted(open, static_cast<std::size_t>(close - open));
    if (close == end) {  // unclosed: the field runs to the end, kept if not empty
      if (prefix.empty() && quoted.empty()) return count;
      on_field(prefix, quoted);
      return count + 1;
    }
    on_field(prefix, quoted);
    ++count;
    pos = close + 2;  // past the quote and the comma after it
  }
  return count;
}

// The TAB rules as a scan: on_field(value) for each field, at most `limit`.
template <typename OnField>
std::size_t ScanTabFields(std::string_view line, std::size_t limit, OnField&& on_field) {
  const char* pos = line.data();
  const char* const end = pos + line.size();
  std::size_t count = 0;
  while (count < limit) {
    const char* tab = FindByte(pos, end, '\t');
    on_field(std::string_view(pos, static_cast<std::size_t>(tab - pos)));
    ++count;
    if (tab == end) break;
    pos = tab + 1;
  }
  return count;
}

inline bool HasTab(std::string_view line) {
  return FindByte(line.data(), line.data() + line.size(), '\t') != line.data() + line.size();
}

// The fields of a record as views into the line, for the writer's hot path:
// a field joined from two runs is kept in a buffer of the list's own. The
// views live until the next split or until the line goes.
class FieldViews {
 public:
  std::size_t count() const { return views_.size(); }

  // Field `index` counting from 1; 0 and any index past the end read empty.
  std::string_view operator[](std::size_t index) const {
    return index == 0 || index > views_.size() ? std::string_view() : views_[index - 1];
  }

  // Splits `line` by the rules of SplitLine, keeping at most `limit` fields;
  // count() is then exact whenever it is below `limit`.
  void Split(std::string_view line, char separator, std::size_t limit,
             SourceRules rules = SourceRules::kMirn);

  // Split, under Mirn's rules, for the record that begins at `record` in
  // the text [begin, end) and ends at its first CR or LF (or at `end`),
  // found in the same pass. Returns the record's length.
  std::size_t SplitRecordAt(const char* begin, const char* record, const char* end,
                            char separator, std::size_t limit);

  // The split under Mirn's rules is built for each set of instructions;
  // instruction_sets.h chooses the one it runs.

  // Whether the line split last holds an odd number of double quotes,
  // counted over the whole line by a split under Mirn's rules (false after
  // one under the spreadsheet rules).
  bool odd_quotes() const { return odd_quotes_; }

 private:
  // Mirn's rules from one pass over the line, 64 bytes a step, that walks
  // each step's quotes, commas and TABs for the fields as it finds them.
  // The line begins at `p` in the text [begin, end); it ends at `end`, or
  // when kFindEnd at its first CR or LF. Returns its length.
  template <bool kFindEnd>
  std::size_t SplitByMarks(const char* begin, const char* p, const char* end, char separator,
                           std::size_t limit);
  // Keeps a field of the comma rules, joining its two runs when both hold
  // bytes. The line ends at `end`, or when `end_at_break` at its first CR or
  // LF before it.
  void Keep(std::string_view prefix, std::string_view quoted, const char* end,
            bool end_at_break);
  template <typename Set>
  friend struct FieldWalk;  // SplitByMarks for one set of instructions

  std::vector<std::string_view> views_;
  std::string joined_;
  bool odd_quotes_ = false;
};

}  // namespace mirn
