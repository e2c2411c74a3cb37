#include "core/record_converter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/item_texts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirn {
namespace {

// Copies `n` bytes, most values being a few bytes long: a call to memcpy
// costs more than such a copy itself. Reads and writes nothing outside the
// two ranges.
inline void CopyValue(char* out, const char* in, std::size_t n) {
  if (n > 16) {
    std::memcpy(out, in, n);
  } else if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, in, 8);
    std::memcpy(&tail, in + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, in, 4);
    std::memcpy(&tail, in + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  }
}

}  // namespace

void RecordConverter::Start(ConvertedBlock& block) {
  bytes_ = std::move(block.bytes);
  // A block takes about what the ones before took: a buffer new to this
  // converter is made that large at once, not grown step by step.
  // What the buffer held before is not kept.
  const std::size_t expected = largest_ + largest_ / 8;
  if (bytes_.size() < expected) ByteBuffer(expected).swap(bytes_);
  used_ = 0;
  records_ = 0;
  report_ = BlockReport();
}

void RecordConverter::Add(std::string_view line) {
  fields_.Split(line, separator_, plan_.highest);
  Write();
}

void RecordConverter::Write() {
  const std::size_t r = ++records_;
  const std::size_t n = fields_.count();  // exact whenever a column lies past it
  const std::vector<std::size_t>& columns = plan_.columns;
  const std::size_t k = columns.size();

  std::size_t need = 2 + 3 * k;
  for (std::size_t c : columns) need += fields_[c].size();
  if (bytes_.size() < used_ + need) Grow(used_ + need);
  char* out = bytes_.data() + used_;
  bool short_record = false;
  for (std::size_t j = 0; j < k; ++j) {
    if (j > 0) *out++ = ',';
    *out++ = '"';
    const std::size_t c = columns[j];
    if (c > n + 1) {
      // The column lies beyond the column just past the last field: the
      // value is empty, and the record is reported.
      ++report_.missing_values;
      if (report_.first_missing.record == 0) report_.first_missing = {r, c};
      report_.last_missing = {r, c};
      short_record = true;
    } else if (c != kPastListedColumn) {
      const std::string_view value = fields_[c];
      CopyValue(out, value.data(), value.size());
      out += value.size();
    }
    *out++ = '"';
  }
  *out++ = '\r';
  *out++ = '\n';
  if (short_record) ++report_.short_records;
  used_ = static_cast<std::size_t>(out - bytes_.data());
}

namespace {

// The bytes of interest among 64: one bit per byte.
struct Marks64 {
  std::uint64_t comma, quote, tab, cr, lf;
};

inline Marks64 Scan64(const char* p) {
  Marks64 m{};
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const auto bits = [&](__m128i c) {
      return static_cast<std::uint64_t>(
                 static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c))))
             << (16 * i);
    };
    m.comma |= bits(comma);
    m.quote |= bits(quote);
    m.tab |= bits(tab);
    m.cr |= bits(cr);
    m.lf |= bits(lf);
  }
#else
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    m.comma |= p[i] == ',' ? bit : 0;
    m.quote |= p[i] == '"' ? bit : 0;
    m.tab |= p[i] == '\t' ? bit : 0;
    m.cr |= p[i] == '\r' ? bit : 0;
    m.lf |= p[i] == '\n' ? bit : 0;
  }
#endif
  return m;
}

}  // namespace

// One pass over the text, 64 bytes at a time: the separators, quotes and
// line ends of each 64 bytes as bits, visited in order by a small state
// machine of the comma rules (or the TAB rules). What it leaves to Add, which
// splits the line again: a comma-rule line that holds a TAB (the TAB rules
// take it), and a quote in the middle of a field (its value is two runs of
// the line joined).
void RecordConverter::AddText(std::string_view text) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  const bool tab_rules = separator_ == '\t';
  const std::size_t limit = plan_.highest;
  std::size_t line_start = 0;
  std::size_t field_start = 0;
  std::size_t count = 0;  // fields of the line so far
  bool in_quotes = false;
  bool split_again = false;
  std::size_t skip = static_cast<std::size_t>(-1);  // a comma taken with its closing quote
  const auto line_end_at = [&](std::size_t at) {
    return at == size || data[at] == '\r' || data[at] == '\n';
  };
  const auto end_line = [&](std::size_t end) {
    // The line without its terminator: a CR of CR LF is the line's last byte.
    std::size_t stop = end;
    if (stop < size && data[stop] == '\n' && stop > line_start && data[stop - 1] == '\r') --stop;
    if (split_again) {
      Add(std::string_view(data + line_start, stop - line_start));
    } else {
      // The last field: in TAB rules always; in comma rules when it is not
      // empty (an unclosed quote runs to the end of the line).
      const std::size_t from = in_quotes ? field_start + 1 : field_start;
      if (count < limit && (tab_rules || stop > from)) {
        fields_.Add(std::string_view(data + from, stop - from));
      }
      Write();
    }
    line_start = field_start = end + 1;
    count = 0;
    in_quotes = false;
    split_again = false;
    fields_.Clear();
  };
  fields_.Clear();
  char tail[64];
  for (std::size_t base = 0; base < size; base += 64) {
    const char* p = data + base;
    std::uint64_t valid = ~std::uint64_t{0};
    if (size - base < 64) {
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, p, size - base);
      p = tail;
      valid = (std::uint64_t{1} << (size - base)) - 1;
    }
    const Marks64 m = Scan64(p);
    const bool next_is_lf = size - base > 64 && data[base + 64] == '\n';
    const std::uint64_t lf_next = (m.lf >> 1) | (next_is_lf ? std::uint64_t{1} << 63 : 0);
    const std::uint64_t ends = (m.lf | (m.cr & ~lf_next)) & valid;
    const std::uint64_t separators = (tab_rules ? m.tab : m.comma) & valid;
    const std::uint64_t others = tab_rules ? 0 : (m.quote | m.tab) & valid;
    for (std::uint64_t bits = ends | separators | others; bits != 0; bits &= bits - 1) {
      const std::size_t at = base + static_cast<std::size_t>(__builtin_ctzll(bits));
      const std::uint64_t bit = bits & (0 - bits);
      if ((ends & bit) != 0) {
        end_line(at);
        continue;
      }
      if (split_again) continue;
      if (!tab_rules && data[at] == '\t') {
        split_again = true;
        continue;
      }
      if (count >= limit) continue;
      if ((separators & bit) != 0) {
        if (!in_quotes && at != skip) {
          fields_.Add(std::string_view(data + field_start, at - field_start));
          ++count;
          field_start = at + 1;
        }
        continue;
      }
      // A quote: it opens quotes at the start of a field, or, in quotes,
      // ends the field before a comma or at the end of the line; any other
      // in quotes is data.
      if (!in_quotes) {
        in_quotes = true;
        split_again = at != field_start;
        continue;
      }
      const bool last = line_end_at(at + 1);
      if (!last && data[at + 1] != ',') continue;
      fields_.Add(std::string_view(data + field_start + 1, at - field_start - 1));
      ++count;
      in_quotes = false;
      field_start = last ? at + 1 : at + 2;
      skip = at + 1;
    }
  }
  // The last line, without a line end.
  if (line_start < size) end_line(size);
}

void RecordConverter::Grow(std::size_t at_least) {
  // Only the lines written so far move to the larger buffer.
  ByteBuffer larger(std::max(bytes_.size() * 2, at_least));
  if (used_ > 0) std::memcpy(larger.data(), bytes_.data(), used_);
  bytes_.swap(larger);
}

void RecordConverter::Finish(ConvertedBlock& block) {
  largest_ = std::max(largest_, used_);
  block.bytes = std::move(bytes_);
  block.used = used_;
  block.records = records_;
  block.report = report_;
}

}  // namespace mirn
