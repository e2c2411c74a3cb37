#include "core/fields/split_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/text/byte_compares.h"
#include "core/text/instruction_sets.h"
#include "core/text/line_ends.h"

namespace mirn {
namespace {

// Where the quotes, commas and TABs of 64 bytes are, one bit a byte; and
// where they hold a CR or LF, when the end of the line is to be found.
struct Marks64 {
  std::uint64_t quote = 0, comma = 0, tab = 0, line_end = 0;
};

#if MIRN_WIDE_INSTRUCTION_SETS
#define MIRN_AVX2_ATTRIBUTES __attribute__((target(MIRN_AVX2_TARGET)))
#define MIRN_AVX512_ATTRIBUTES __attribute__((target(MIRN_AVX512_TARGET)))
#endif

// The bits of a word from bit `from` on (none when it is 64 or more).
inline std::uint64_t From(std::size_t from) {
  return from >= 64 ? 0 : ~std::uint64_t{0} << from;
}

}  // namespace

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

inline void FieldViews::Keep(std::string_view prefix, std::string_view quoted, const char* end,
                             bool end_at_break) {
  if (prefix.empty() || quoted.empty()) {
    // Pointer and size picked apart: a whole view picked and copied is
    // stored in halves and read back at once, which stalls the processor.
    const bool take_quoted = prefix.empty();
    views_.emplace_back(take_quoted ? quoted.data() : prefix.data(),
                        take_quoted ? quoted.size() : prefix.size());
    return;
  }
  // Joined fields are parts of the line, so a buffer as large as the rest
  // of the line from the first of them on never moves under the views into
  // it.
  if (joined_.empty()) {
    const char* const after = quoted.data() + quoted.size();
    const char* const line_end = end_at_break ? LineEndIn(after, end) : end;
    joined_.reserve(static_cast<std::size_t>(line_end - prefix.data()));
  }
  const std::size_t at = joined_.size();
  joined_.append(prefix);
  joined_.append(quoted);
  views_.push_back(std::string_view(joined_).substr(at));
}

template <typename Set>
struct FieldWalk;

#define MIRN_WALK_SET ScalarCompares
#define MIRN_WALK_ATTRIBUTES
#include "core/fields/field_walk.inc"
#undef MIRN_WALK_SET
#undef MIRN_WALK_ATTRIBUTES

#if defined(__SSE2__)
#define MIRN_WALK_SET Sse2Compares
#define MIRN_WALK_ATTRIBUTES
#include "core/fields/field_walk.inc"
#undef MIRN_WALK_SET
#undef MIRN_WALK_ATTRIBUTES
#endif

#if MIRN_WIDE_INSTRUCTION_SETS
#define MIRN_WALK_SET Avx2Compares
#define MIRN_WALK_ATTRIBUTES MIRN_AVX2_ATTRIBUTES
#include "core/fields/field_walk.inc"
#undef MIRN_WALK_SET
#undef MIRN_WALK_ATTRIBUTES

#define MIRN_WALK_SET Avx512Compares
#define MIRN_WALK_ATTRIBUTES MIRN_AVX512_ATTRIBUTES
#include "core/fields/field_walk.inc"
#undef MIRN_WALK_SET
#undef MIRN_WALK_ATTRIBUTES
#endif

template <bool kFindEnd>
std::size_t FieldViews::SplitByMarks(const char* begin, const char* p, const char* end,
                                     char separator, std::size_t limit) {
  switch (InstructionsInUse()) {
#if MIRN_WIDE_INSTRUCTION_SETS
    case InstructionSet::kAvx512:
      return FieldWalk<Avx512Compares>::Split<kFindEnd>(*this, begin, p, end, separator, limit);
    case InstructionSet::kAvx2:
      return FieldWalk<Avx2Compares>::Split<kFindEnd>(*this, begin, p, end, separator, limit);
#endif
#if defined(__SSE2__)
    case InstructionSet::kSse2:
      return FieldWalk<Sse2Compares>::Split<kFindEnd>(*this, begin, p, end, separator, limit);
#endif
    default:
      return FieldWalk<ScalarCompares>::Split<kFindEnd>(*this, begin, p, end, separator, limit);
  }
}

std::size_t FieldViews::SplitRecordAt(const char* begin, const char* record, const char* end,
                                      char separator, std::size_t limit) {
  views_.clear();
  return SplitByMarks<true>(begin, record, end, separator, limit);
}

void FieldViews::Split(std::string_view line, char separator, std::size_t limit,
                       SourceRules rules) {
  views_.clear();
  odd_quotes_ = false;
  if (rules == SourceRules::kSheet) {
    if (limit == 0) return;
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
  SplitByMarks<false>(line.data(), line.data(), line.data() + line.size(), separator, limit);
}

}  // namespace mirn
