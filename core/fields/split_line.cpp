#include "core/fields/split_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirn {
namespace {

// Where the quotes, commas and TABs of a line are, one bit a byte, 64 bytes
// a word, for its first kMarkedBytes; a record's first fields lie there, so
// splitting them reads no byte twice. Over the whole line the TABs and the
// parity of the quotes are kept.
constexpr std::size_t kMarkWords = 8;
constexpr std::size_t kMarkedBytes = 64 * kMarkWords;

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

struct LineMarks {
  // Word w covers bytes [64 w, 64 w + 64); bits past the line are 0. One
  // comma word more than the quote words, for the quote before it.
  std::uint64_t quote[kMarkWords];
  std::uint64_t comma[kMarkWords + 1];
  std::uint64_t tab[kMarkWords];
  std::size_t marked = 0;  // bytes marked: the line's size, or kMarkedBytes
  bool has_tab = false;
  bool odd_quotes = false;

  explicit LineMarks(std::string_view line) {
    const char* const p = line.data();
    const std::size_t n = line.size();
    const std::size_t full = n / 64;
    std::uint64_t any_tab = 0;
    std::uint64_t quote_parity = 0;  // each bit the parity of the quotes at it
    const auto note = [&](std::size_t w, const Marks64& m) {
      if (w < kMarkWords) {
        quote[w] = m.quote;
        tab[w] = m.tab;
      }
      if (w <= kMarkWords) comma[w] = m.comma;
      any_tab |= m.tab;
      quote_parity ^= m.quote;
    };
    for (std::size_t w = 0; w < full; ++w) note(w, MarksOf64(p + 64 * w));
    std::size_t words = full;
    if (const std::size_t rest = n % 64; rest != 0) {
      Marks64 m;
      if (full > 0) {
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
      note(full, m);
      ++words;
    }
    // Words past the line are never read but the comma word after the
    // last one, which a quote at its end looks at.
    if (words <= kMarkWords) comma[words] = 0;
    marked = std::min(n, kMarkedBytes);
    has_tab = any_tab != 0;
    for (int shift = 32; shift > 0; shift /= 2) quote_parity ^= quote_parity >> shift;
    odd_quotes = (quote_parity & 1) != 0;
  }

  static bool Bit(const std::uint64_t* words, std::size_t at) {
    return ((words[at / 64] >> (at % 64)) & 1) != 0;
  }
};

// The first byte at `from` or later whose bit is set in `word(w)`, or
// `marked` when there is none before it.
template <typename Word>
std::size_t NextMark(std::size_t from, std::size_t marked, Word word) {
  if (from >= marked) return marked;
  std::size_t w = from / 64;
  std::uint64_t x = word(w) & (~std::uint64_t{0} << (from % 64));
  const std::size_t words = (marked + 63) / 64;
  while (x == 0) {
    if (++w == words) return marked;
    x = word(w);
  }
  return std::min(marked, 64 * w + static_cast<std::size_t>(__builtin_ctzll(x)));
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

inline void FieldViews::Keep(std::string_view prefix, std::string_view quoted) {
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
}

bool FieldViews::SplitByMarks(std::string_view line, char separator, std::size_t limit) {
  const LineMarks marks(line);
  odd_quotes_ = marks.odd_quotes;
  const std::size_t n = line.size();
  const std::size_t marked = marks.marked;
  const bool whole = marked == n;
  if (separator == '\t' || marks.has_tab) {
    const auto tab = [&](std::size_t w) { return marks.tab[w]; };
    for (std::size_t pos = 0; views_.size() < limit;) {
      const std::size_t stop = NextMark(pos, marked, tab);
      if (stop == marked) {
        if (!whole) return false;
        views_.push_back(line.substr(std::min(pos, n)));
        break;
      }
      views_.push_back(line.substr(pos, stop - pos));
      pos = stop + 1;
    }
    return true;
  }
  // A quote or comma; and a quote that closes quotes: one before a comma or
  // at the end of the line.
  const auto quote_or_comma = [&](std::size_t w) { return marks.quote[w] | marks.comma[w]; };
  const std::uint64_t last_bit =
      whole && n > 0 ? std::uint64_t{1} << ((n - 1) % 64) : 0;
  const std::size_t last_word = whole && n > 0 ? (n - 1) / 64 : kMarkWords;
  const auto closing = [&](std::size_t w) {
    const std::uint64_t before_comma = (marks.comma[w] >> 1) | (marks.comma[w + 1] << 63);
    return marks.quote[w] & (before_comma | (w == last_word ? last_bit : 0));
  };
  joined_.clear();
  joined_.reserve(n);
  std::size_t pos = 0;
  while (views_.size() < limit && pos < n) {
    const std::size_t stop = NextMark(pos, marked, quote_or_comma);
    if (stop == marked) {  // the last field, without quotes
      if (!whole) return false;
      Keep(line.substr(pos), std::string_view());
      break;
    }
    const std::string_view prefix = line.substr(pos, stop - pos);
    if (LineMarks::Bit(marks.comma, stop)) {
      Keep(prefix, std::string_view());
      pos = stop + 1;
      continue;
    }
    std::size_t close = NextMark(stop + 1, marked, closing);
    if (close == marked) {
      if (!whole) return false;
      close = n;
    }
    const std::string_view quoted = line.substr(stop + 1, close - stop - 1);
    if (close == n) {  // unclosed: the field runs to the end, kept if not empty
      if (!prefix.empty() || !quoted.empty()) Keep(prefix, quoted);
      break;
    }
    Keep(prefix, quoted);
    pos = close + 2;  // past the quote and the comma after it
  }
  return true;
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
  if (SplitByMarks(line, separator, limit)) return;
  // A long line whose fields wanted reach past its marked part.
  views_.clear();
  if (separator == '\t' || HasTab(line)) {
    ScanTabFields(line, limit, [&](std::string_view field) { views_.push_back(field); });
    return;
  }
  // Joined fields are parts of the line, so the buffer never grows past its
  // size and the views into it stay valid.
  joined_.clear();
  joined_.reserve(line.size());
  ScanCsvFields(line, limit,
                [&](std::string_view prefix, std::string_view quoted) { Keep(prefix, quoted); });
}

}  // namespace mirn
