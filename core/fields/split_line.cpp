#include "core/fields/split_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirn {
namespace {

// Where the quotes, commas and TABs of 64 bytes are, one bit a byte.
struct Marks64 {
  std::uint64_t quote = 0, comma = 0, tab = 0;
};

inline Marks64 MarksOf64(const char* p) {
  Marks64 m;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i tab = _mm_set1_epi8('\t');
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const auto bits = [&](__m128i c) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c))))
             << (16 * i);
    };
    m.quote |= bits(quote);
    m.comma |= bits(comma);
    m.tab |= bits(tab);
  }
#else
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] == '"') m.quote |= bit;
    if (p[i] == ',') m.comma |= bit;
    if (p[i] == '\t') m.tab |= bit;
  }
#endif
  return m;
}

// The marks of the line's bytes [at, at + 64), bits past its end 0; reads no
// byte outside the line.
inline Marks64 WordMarks(const char* p, std::size_t n, std::size_t at) {
  const std::size_t rest = n - at;
  if (rest >= 64) return MarksOf64(p + at);
  Marks64 m;
  if (n >= 64) {
    // The last 64 bytes of the line, moved down to the bytes not yet seen.
    m = MarksOf64(p + n - 64);
    m.quote >>= 64 - rest;
    m.comma >>= 64 - rest;
    m.tab >>= 64 - rest;
  } else {
    char tail[64] = {};  // no byte of interest
    std::memcpy(tail, p, rest);
    m = MarksOf64(tail);
  }
  return m;
}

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

inline void FieldViews::Keep(std::string_view prefix, std::string_view quoted,
                             std::size_t line_size) {
  if (prefix.empty() || quoted.empty()) {
    // Pointer and size picked apart: a whole view picked and copied is
    // stored in halves and read back at once, which stalls the processor.
    const bool take_quoted = prefix.empty();
    views_.emplace_back(take_quoted ? quoted.data() : prefix.data(),
                        take_quoted ? quoted.size() : prefix.size());
    return;
  }
  // Joined fields are parts of the line, so a buffer as large as the line,
  // taken before the first of them, never moves under the views into it.
  if (joined_.empty()) joined_.reserve(line_size);
  const std::size_t at = joined_.size();
  joined_.append(prefix);
  joined_.append(quoted);
  views_.push_back(std::string_view(joined_).substr(at));
}

void FieldViews::SplitByMarks(std::string_view line, char separator, std::size_t limit) {
  // One pass over the line, 64 bytes a step: each step's marks are walked
  // for the fields wanted as soon as they are found, and the whole line's
  // TABs and quote parity are gathered on the way.
  const char* const p = line.data();
  const std::size_t n = line.size();
  const bool tab_rules = separator == '\t';
  std::uint64_t any_tab = 0;
  std::uint64_t quote_parity = 0;  // each bit the parity of the quotes at it
  bool walking = limit > 0;
  bool inside = false;    // in quotes opened at open - 1
  std::size_t start = 0;  // where the field being walked begins
  std::size_t open = 0;
  std::size_t cursor = 0;  // the first byte whose mark is not yet walked
  joined_.clear();
  for (std::size_t base = 0; base < n; base += 64) {
    const Marks64 m = WordMarks(p, n, base);
    any_tab |= m.tab;
    quote_parity ^= m.quote;
    if (!walking) continue;
    if (cursor < base) cursor = base;
    if (tab_rules) {
      for (std::uint64_t x = m.tab & From(cursor - base); x != 0; x &= x - 1) {
        const std::size_t hit = base + static_cast<std::size_t>(__builtin_ctzll(x));
        views_.emplace_back(p + start, hit - start);
        start = hit + 1;
        if (views_.size() == limit) {
          walking = false;
          break;
        }
      }
      continue;
    }
    // A quote or comma opens or ends a field; in quotes only a quote before
    // a comma or at the end of the line closes them.
    const std::uint64_t quote_or_comma = m.quote | m.comma;
    const std::uint64_t before_end =
        base + 64 < n ? std::uint64_t{p[base + 64] == ','} << 63
                      : std::uint64_t{1} << (n - 1 - base);
    const std::uint64_t closing = m.quote & ((m.comma >> 1) | before_end);
    while (cursor < base + 64) {
      const std::uint64_t x = (inside ? closing : quote_or_comma) & From(cursor - base);
      if (x == 0) break;
      const std::size_t hit = base + static_cast<std::size_t>(__builtin_ctzll(x));
      if (inside) {
        Keep(std::string_view(p + start, open - 1 - start), std::string_view(p + open, hit - open),
             n);
        inside = false;
        start = cursor = hit + 2;  // past the quote and the comma after it
      } else if ((m.comma >> (hit - base)) & 1) {
        views_.emplace_back(p + start, hit - start);
        start = cursor = hit + 1;
      } else {
        inside = true;
        open = cursor = hit + 1;
        continue;
      }
      if (views_.size() == limit) {
        walking = false;
        break;
      }
    }
  }
  odd_quotes_ = __builtin_parityll(quote_parity) != 0;
  if (!tab_rules && any_tab != 0) {
    // A line holding a TAB goes by the TAB rules.
    views_.clear();
    ScanTabFields(line, limit, [&](std::string_view field) { views_.push_back(field); });
    return;
  }
  if (!walking) return;
  if (tab_rules) {
    views_.emplace_back(p + start, n - start);  // the last field, perhaps empty
  } else if (inside) {
    // Unclosed: the field runs to the end, kept if not empty.
    if (open - 1 > start || n > open) {
      Keep(std::string_view(p + start, open - 1 - start), std::string_view(p + open, n - open), n);
    }
  } else if (start < n) {
    views_.emplace_back(p + start, n - start);  // the last field, without quotes
  }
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
  SplitByMarks(line, separator, limit);
}

}  // namespace mirn
