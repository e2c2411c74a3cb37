#include "core/fields/split_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirn {
namespace {

// Where the quotes, commas and TABs of 64 bytes are, one bit a byte; and
// where they hold a CR or LF, when the end of the line is to be found.
struct Marks64 {
  std::uint64_t quote = 0, comma = 0, tab = 0, line_end = 0;
};

template <bool kFindEnd>
inline Marks64 MarksOf64(const char* p) {
  Marks64 m;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const auto bits = [&](__m128i hits) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
             << (16 * i);
    };
    m.quote |= bits(_mm_cmpeq_epi8(v, quote));
    m.comma |= bits(_mm_cmpeq_epi8(v, comma));
    m.tab |= bits(_mm_cmpeq_epi8(v, tab));
    if (kFindEnd) m.line_end |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
  }
#else
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] == '"') m.quote |= bit;
    if (p[i] == ',') m.comma |= bit;
    if (p[i] == '\t') m.tab |= bit;
    if (kFindEnd && (p[i] == '\r' || p[i] == '\n')) m.line_end |= bit;
  }
#endif
  return m;
}

// The marks of the bytes [from, from + 64) of the text [begin, end), bits
// past its end 0 but for a line end just past it when kFindEnd; reads no
// byte outside the text.
template <bool kFindEnd>
inline Marks64 WordMarks(const char* begin, const char* from, const char* end) {
  const std::size_t rest = static_cast<std::size_t>(end - from);
  if (rest >= 64) return MarksOf64<kFindEnd>(from);
  Marks64 m;
  if (end - begin >= 64) {
    // The last 64 bytes of the text, moved down to the bytes not yet seen.
    m = MarksOf64<kFindEnd>(end - 64);
    const std::size_t seen = 64 - rest;
    m.quote = rest == 0 ? 0 : m.quote >> seen;
    m.comma = rest == 0 ? 0 : m.comma >> seen;
    m.tab = rest == 0 ? 0 : m.tab >> seen;
    m.line_end = rest == 0 ? 0 : m.line_end >> seen;
  } else {
    char tail[64] = {};  // no byte of interest
    std::memcpy(tail, from, rest);
    m = MarksOf64<kFindEnd>(tail);
  }
  if (kFindEnd) m.line_end |= std::uint64_t{1} << rest;  // the text's end ends the line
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
                             std::size_t room) {
  if (prefix.empty() || quoted.empty()) {
    // Pointer and size picked apart: a whole view picked and copied is
    // stored in halves and read back at once, which stalls the processor.
    const bool take_quoted = prefix.empty();
    views_.emplace_back(take_quoted ? quoted.data() : prefix.data(),
                        take_quoted ? quoted.size() : prefix.size());
    return;
  }
  // Joined fields are parts of the line, so a buffer as large as the line
  // (or the text it begins), taken before the first of them, never moves
  // under the views into it.
  if (joined_.empty()) joined_.reserve(room);
  const std::size_t at = joined_.size();
  joined_.append(prefix);
  joined_.append(quoted);
  views_.push_back(std::string_view(joined_).substr(at));
}

template <bool kFindEnd>
std::size_t FieldViews::SplitByMarks(const char* begin, const char* p, const char* end,
                                     char separator, std::size_t limit) {
  // One pass over the line, 64 bytes a step: each step's marks are walked
  // for the fields wanted as soon as they are found, and the whole line's
  // TABs and quote parity are gathered on the way.
  std::size_t n = kFindEnd ? 0 : static_cast<std::size_t>(end - p);
  const bool tab_rules = separator == '\t';
  std::uint64_t any_tab = 0;
  std::uint64_t quote_parity = 0;  // each bit the parity of the quotes at it
  bool walking = limit > 0;
  bool inside = false;    // in quotes opened at open - 1
  std::size_t start = 0;  // where the field being walked begins
  std::size_t open = 0;
  std::size_t cursor = 0;  // the first byte whose mark is not yet walked
  joined_.clear();
  for (std::size_t base = 0;; base += 64) {
    if (!kFindEnd && base >= n) break;
    Marks64 m = WordMarks<kFindEnd>(begin, p + base, end);
    // The line's last byte, when it lies in this step: a quote there closes.
    std::uint64_t last_byte = 0;
    bool last_step = false;
    if (kFindEnd) {
      if (m.line_end != 0) {
        const std::size_t stop = static_cast<std::size_t>(__builtin_ctzll(m.line_end));
        const std::uint64_t in_line = (std::uint64_t{1} << stop) - 1;
        m.quote &= in_line;
        m.comma &= in_line;
        m.tab &= in_line;
        n = base + stop;
        last_step = true;
        last_byte = stop > 0 ? std::uint64_t{1} << (stop - 1) : 0;
      } else {
        // A quote as the step's last byte closes before a comma or a line end.
        const char* const next = p + base + 64;
        last_byte = std::uint64_t{next == end || *next == ',' || *next == '\r' || *next == '\n'}
                    << 63;
      }
    } else if (n - base <= 64) {
      last_step = true;
      last_byte = std::uint64_t{1} << (n - 1 - base);
    } else {
      last_byte = std::uint64_t{p[base + 64] == ','} << 63;
    }
    any_tab |= m.tab;
    quote_parity ^= m.quote;
    if (walking) {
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
      } else {
        // Outside quotes each comma before the next quote ends a field and
        // that quote opens quotes; in them only a quote before a comma or
        // at the end of the line closes them.
        const std::uint64_t closing = m.quote & ((m.comma >> 1) | last_byte);
        while (walking && cursor < base + 64) {
          const std::uint64_t live = ~std::uint64_t{0} << (cursor - base);
          if (!inside) {
            const std::uint64_t quotes = m.quote & live;
            std::uint64_t commas = m.comma & live & ((quotes & (0 - quotes)) - 1);
            for (; commas != 0; commas &= commas - 1) {
              const std::size_t hit = base + static_cast<std::size_t>(__builtin_ctzll(commas));
              views_.emplace_back(p + start, hit - start);
              start = hit + 1;
              if (views_.size() == limit) {
                walking = false;
                break;
              }
            }
            if (!walking) break;
            if (quotes == 0) break;
            inside = true;
            open = cursor = base + static_cast<std::size_t>(__builtin_ctzll(quotes)) + 1;
            continue;
          }
          const std::uint64_t x = closing & live;
          if (x == 0) break;
          const std::size_t hit = base + static_cast<std::size_t>(__builtin_ctzll(x));
          Keep(std::string_view(p + start, open - 1 - start),
               std::string_view(p + open, hit - open), static_cast<std::size_t>(end - p));
          inside = false;
          start = cursor = hit + 2;  // past the quote and the comma after it
          if (views_.size() == limit) walking = false;
        }
      }
    }
    if (last_step) break;
  }
  odd_quotes_ = __builtin_parityll(quote_parity) != 0;
  if (!tab_rules && any_tab != 0) {
    // A line holding a TAB goes by the TAB rules.
    views_.clear();
    ScanTabFields(std::string_view(p, n), limit,
                  [&](std::string_view field) { views_.push_back(field); });
    return n;
  }
  if (!walking) return n;
  if (tab_rules) {
    views_.emplace_back(p + start, n - start);  // the last field, perhaps empty
  } else if (inside) {
    // Unclosed: the field runs to the end, kept if not empty.
    if (open - 1 > start || n > open) {
      Keep(std::string_view(p + start, open - 1 - start), std::string_view(p + open, n - open),
           n);
    }
  } else if (start < n) {
    views_.emplace_back(p + start, n - start);  // the last field, without quotes
  }
  return n;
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
