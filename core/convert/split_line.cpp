#include "core/convert/split_line.h"


namespace mirn {

std::vector<std::string> FieldList::ToVector() const {
  std::vector<std::string> values;
  values.reserve(ends_.size());
  for (std::size_t i = 1; i <= ends_.size(); ++i) values.emplace_back((*this)[i]);
  return values;
}

void SplitCsvLine(std::string_view line, FieldList& fields, std::size_t keep) {
  fields.Clear();
  std::string& text = fields.text_;
  std::vector<std::size_t>& ends = fields.ends_;
  fields.count_ = ScanCsvFields(line, kAllFields, [&](std::string_view prefix, std::string_view quoted) {
    if (ends.size() >= keep) return;
    text.append(prefix);
    text.append(quoted);
    ends.push_back(text.size());
  });
}

void SplitTabLine(std::string_view line, FieldList& fields, std::size_t keep) {
  fields.Clear();
  std::string& text = fields.text_;
  std::vector<std::size_t>& ends = fields.ends_;
  fields.count_ = ScanTabFields(line, kAllFields, [&](std::string_view field) {
    if (ends.size() >= keep) return;
    text.append(field);
    ends.push_back(text.size());
  });
}

std::string_view SheetValue(std::string_view raw, std::string* buffer) {
  if (raw.empty() || raw[0] != '"') return raw;
  const std::size_t close = raw.find('"', 1);
  if (close == std::string_view::npos) return raw.substr(1);  // never closed
  if (close + 1 == raw.size()) return raw.substr(1, close - 1);
  // A doubled quote, or bytes after the closing quote (kept as they stand).
  buffer->clear();
  std::size_t i = 1;
  for (;;) {
    const std::size_t quote = raw.find('"', i);
    if (quote == std::string_view::npos) {
      buffer->append(raw.substr(i));
      break;
    }
    buffer->append(raw.substr(i, quote - i));
    if (quote + 1 < raw.size() && raw[quote + 1] == '"') {
      buffer->push_back('"');
      i = quote + 2;
      continue;
    }
    buffer->append(raw.substr(quote + 1));
    break;
  }
  return *buffer;
}

void SplitLine(std::string_view line, char separator, FieldList& fields, SourceRules rules,
               std::size_t keep) {
  if (rules == SourceRules::kSheet) {
    fields.Clear();
    std::string buffer;
    fields.count_ = ScanSheetFields(line, separator, kAllFields, [&](std::string_view raw) {
      if (fields.ends_.size() >= keep) return;
      fields.text_.append(SheetValue(raw, &buffer));
      fields.ends_.push_back(fields.text_.size());
    });
    return;
  }
  if (separator == '\t' || HasTab(line)) {
    SplitTabLine(line, fields, keep);
  } else {
    SplitCsvLine(line, fields, keep);
  }
}

void FieldViews::Split(std::string_view line, char separator, std::size_t limit,
                       SourceRules rules) {
  views_.clear();
  if (limit == 0) return;
  if (rules == SourceRules::kSheet) {
    // A value undone is never longer than its field, so the buffer never
    // grows past the line and the views into it stay valid.
    joined_.clear();
    joined_.reserve(line.size());
    std::string value;
    ScanSheetFields(line, separator, limit, [&](std::string_view raw) {
      const std::string_view taken = SheetValue(raw, &value);
      if (taken.data() != value.data()) {
        views_.push_back(taken);
        return;
      }
      const std::size_t at = joined_.size();
      joined_.append(taken);
      views_.push_back(std::string_view(joined_).substr(at));
    });
    return;
  }
  if (separator == '\t' || HasTab(line)) {
    ScanTabFields(line, limit, [&](std::string_view field) { views_.push_back(field); });
    return;
  }
  // Joined fields are parts of the line, so the buffer never grows past its
  // size and the views into it stay valid.
  joined_.clear();
  joined_.reserve(line.size());
  ScanCsvFields(line, limit, [&](std::string_view prefix, std::string_view quoted) {
    if (prefix.empty() || quoted.empty()) {
      // Pointer and size picked apart: a whole view picked and copied is
      // stored in halves and read back at once, which stalls the processor.
      const bool take_quoted = prefix.empty();
      views_.emplace_back(take_quoted ? quoted.data() : prefix.data(),
                          take_quoted ? quoted.size() : prefix.size());
      return;
    }
    const std::size_t at = joined_.size();
    joined_.append(prefix);
    joined_.append(quoted);
    views_.push_back(std::string_view(joined_).substr(at));
  });
}

}  // namespace mirn
