#include "core/read/join_quoted_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>

#include "core/platform/usable_cores.h"
#include "core/read/line_scan.h"
#include "core/read/source_units.h"
#include "core/text/byte_scan.h"

namespace mirn {
namespace {

// Below twice this a text is walked on one thread; above it each thread
// takes at least this much.
constexpr std::size_t kJoinPartBytes = std::size_t{4} << 20;

// A line end inside a quoted value that a join takes: it becomes one space.
struct JoinedEnd {
  std::size_t at = 0;
  std::size_t length = 0;      // 1, or 2 for CR LF
  bool starts_record = false;  // the first line end its record takes
};

// What a walk over a stretch of the text found.
struct JoinWalk {
  std::vector<JoinedEnd> joined;  // ascending
  // Where the first line end that ended a record ends; npos when none did.
  std::size_t first_end = std::string_view::npos;
  WalkState exit;  // where the walk stands at the stretch's end
};

// The records of a text whose quoted values may hold line breaks, found by
// jumping from quote to line end. Under the program's own rules a line with
// an odd number of quotes goes on over the next line end. Under the
// spreadsheet rules a quote at the start of a field (after the separator,
// or at the start of a record) opens a value that runs to its closing
// quote, a doubled quote staying inside, and a line end inside it is joined
// only when a quote follows somewhere later. Under both a line end at the
// very end of the text stays, and every other line end ends a record. Only
// quotes and line ends change where the walk stands; whether a field starts
// at a quote shows from the byte before it.
class JoinRule {
 public:
  // The spreadsheet rules with `separator`; without one the program's own.
  JoinRule(std::string_view text, std::optional<char> separator)
      : text_(text),
        sheet_(separator.has_value()),
        separator_(separator.value_or(',')),
        last_quote_(text.rfind('"')),
        text_end_(WithoutEndMark(text).size()) {}

  bool sheet() const { return sheet_; }

  // Where a walk from the start of a record, or from inside a quoted value
  // after a line end joined, begins.
  WalkState EntryOf(bool quoted) const {
    return {RecordFields{sheet_, static_cast<unsigned char>(separator_), quoted, !quoted}};
  }

  // Walks [from, to), which starts at `entry`, after a line end.
  // `stop_at_record_end`: stops after the first line end that ends a record.
  JoinWalk Walk(std::size_t from, std::size_t to, const WalkState& entry,
                bool stop_at_record_end) const {
    JoinWalk walk;
    RecordFields fields = entry.fields;
    const bool quoted = fields.quoted;
    struct On {
      const JoinRule& rule;
      RecordFields& fields;
      JoinWalk& walk;
      bool stop_at_record_end;
      bool joining;  // the record already took a next line

      bool LineEnd(std::size_t at, std::size_t after) {
        const bool quote_follows =
            rule.last_quote_ != std::string_view::npos && rule.last_quote_ > at;
        if (fields.quoted && after < rule.text_end_ && (!rule.sheet_ || quote_follows)) {
          walk.joined.push_back({at, after - at, !joining});
          joining = true;
          return false;
        }
        fields.RecordEnd();
        joining = false;
        if (!stop_at_record_end) return false;
        walk.first_end = after;
        return true;
      }
      void Quote(bool) {}
      // Stop by stop: measured faster here than 64 bytes at a time, the
      // decoded text held whole being in the cache as it is walked.
      bool WholeWindows() const { return false; }
      void QuotesIn() {}
    } on{*this, fields, walk, stop_at_record_end, quoted};
    const SourceUnits bytes(SourceEncoding::kCp932);
    const std::size_t ended = WalkRecords(text_.data(), from, to, text_.size(), bytes, fields, on);
    if (walk.first_end == std::string_view::npos) {
      walk.exit = WalkState::After(fields, ended, to, bytes.size());
    }
    return walk;
  }

  // Under the spreadsheet rules, the walk of [from, to) from inside a quoted
  // value, given `outside`, the walk of the same stretch from the start of a
  // record: once the two meet after a line end that ends a record in both,
  // they go on alike (as a value that opens at the start of a field soon
  // brings them together).
  JoinWalk WalkQuoted(std::size_t from, std::size_t to, const JoinWalk& outside) const {
    JoinWalk walk = Walk(from, to, EntryOf(true), true);
    if (walk.first_end == std::string_view::npos) return walk;
    const std::size_t met = walk.first_end;
    const auto later = std::find_if(outside.joined.begin(), outside.joined.end(),
                                    [met](const JoinedEnd& end) { return end.at >= met; });
    const bool joined_there = later != outside.joined.begin() &&
                              std::prev(later)->at + std::prev(later)->length == met;
    if (joined_there) {
      JoinWalk rest = Walk(met, to, EntryOf(false), false);
      walk.joined.insert(walk.joined.end(), rest.joined.begin(), rest.joined.end());
      walk.exit = rest.exit;
    } else {
      walk.joined.insert(walk.joined.end(), later, outside.joined.end());
      walk.exit = outside.exit;
    }
    return walk;
  }

 private:
  std::string_view text_;
  bool sheet_;
  char separator_;
  std::size_t last_quote_;  // npos when there is none
  std::size_t text_end_;
};

// The line ends the rules `separator` tells (JoinRule) join in `text`,
// walked in parts on every usable core for a large text. A part begins
// after a LF, so that it begins either at the start of a record or inside
// one that goes on.
std::vector<JoinedEnd> JoinedLineEnds(std::string_view text, std::optional<char> separator) {
  const JoinRule rule(text, separator);
  const std::size_t size = text.size();
  const std::size_t wanted =
      std::max<std::size_t>(1, std::min(UsableCores(), size / kJoinPartBytes));
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < wanted; ++i) {
    const std::size_t lf = text.find('\n', std::max(size / wanted * i, starts.back()));
    if (lf == std::string_view::npos || lf + 1 >= size) break;
    if (lf + 1 > starts.back()) starts.push_back(lf + 1);
  }
  const std::size_t parts = starts.size();
  starts.push_back(size);
  const auto in_parts = [parts](const auto& work) {
    if (parts == 1) return work(0);
    std::vector<char> failed(parts, 0);
    RunParts(parts, [&](std::size_t i) {
      try {
        work(i);
      } catch (...) {
        failed[i] = 1;
      }
    });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) throw std::bad_alloc();
  };
  std::vector<JoinWalk> held(parts);  // the walk of each part that holds
  if (!rule.sheet()) {
    // A line end is inside a record exactly where the quotes before it are
    // odd (a record ends only where they are even): the quotes of the parts
    // before each one tell how it begins, and each part is walked once.
    std::vector<char> odd(parts, 0);
    in_parts([&](std::size_t i) {
      odd[i] = std::count(text.begin() + starts[i], text.begin() + starts[i + 1], '"') % 2;
    });
    bool inside = false;
    for (char& part_odd : odd) {
      const bool next = inside != (part_odd != 0);
      part_odd = inside;
      inside = next;
    }
    in_parts([&](std::size_t i) {
      held[i] = rule.Walk(starts[i], starts[i + 1], rule.EntryOf(odd[i] != 0), false);
    });
  } else {
    // Each part is walked both ways; where the walk of the part before it
    // ended tells which holds.
    std::vector<JoinWalk> quoted(parts);
    in_parts([&](std::size_t i) {
      held[i] = rule.Walk(starts[i], starts[i + 1], rule.EntryOf(false), false);
      if (i > 0) quoted[i] = rule.WalkQuoted(starts[i], starts[i + 1], held[i]);
    });
    for (std::size_t i = 1; i < parts; ++i) {
      if (held[i - 1].exit.fields.quoted) held[i] = std::move(quoted[i]);
    }
  }
  std::vector<JoinedEnd> joined;
  for (const JoinWalk& walk : held) {
    joined.insert(joined.end(), walk.joined.begin(), walk.joined.end());
  }
  return joined;
}

// Joins the records of `bytes` in place under the rules `separator` tells
// (JoinRule); the substitutions move with their bytes.
template <typename Bytes>
std::size_t JoinInPlace(Bytes& bytes, std::optional<char> separator,
                        std::vector<Substitution>* substitutions) {
  const std::vector<JoinedEnd> joins =
      JoinedLineEnds(std::string_view(bytes.data(), bytes.size()), separator);
  if (joins.empty()) return 0;
  // Each line end joined becomes one space, the bytes after a CR LF moving
  // one place nearer the start for each such line end before them.
  char* const data = bytes.data();
  std::size_t w = joins.front().at;
  std::size_t r = w;
  std::size_t joined = 0;
  std::size_t next_mark = 0;
  const auto move_marks = [&](std::size_t before) {
    // The substitutions before `before` move as the bytes from r on do.
    while (substitutions != nullptr && next_mark < substitutions->size() &&
           (*substitutions)[next_mark].offset < before) {
      Substitution& mark = (*substitutions)[next_mark++];
      if (mark.offset >= r) mark.offset -= r - w;
    }
  };
  for (const JoinedEnd& end : joins) {
    move_marks(end.at);
    if (w != r) std::memmove(data + w, data + r, end.at - r);
    w += end.at - r;
    data[w++] = ' ';
    r = end.at + end.length;
    if (end.starts_record) ++joined;
  }
  move_marks(bytes.size());
  if (w != r) std::memmove(data + w, data + r, bytes.size() - r);
  bytes.resize(w + (bytes.size() - r));
  return joined;
}

}  // namespace

std::vector<std::size_t> JoinedLineStarts(std::string_view text, std::optional<char> separator,
                                          std::size_t* joined_records) {
  const std::vector<JoinedEnd> joins = JoinedLineEnds(text, separator);
  std::vector<std::size_t> starts;
  starts.reserve(joins.size());
  std::size_t joined = 0;
  for (const JoinedEnd& end : joins) {
    starts.push_back(end.at + end.length);
    if (end.starts_record) ++joined;
  }
  *joined_records = joined;
  return starts;
}

std::size_t JoinSheetRecords(std::string& bytes, char separator,
                             std::vector<Substitution>* substitutions) {
  return JoinInPlace(bytes, separator, substitutions);
}

std::size_t JoinSheetRecords(ByteBuffer& bytes, char separator,
                             std::vector<Substitution>* substitutions) {
  return JoinInPlace(bytes, separator, substitutions);
}

char SheetCommaSeparator(std::string_view bytes) {
  return *SheetCommaSeparatorOf(bytes, 0, true, SourceUnits(SourceEncoding::kCp932));
}

std::size_t JoinQuotedLines(std::string& bytes, std::vector<Substitution>* substitutions) {
  return JoinInPlace(bytes, std::nullopt, substitutions);
}

std::size_t JoinQuotedLines(ByteBuffer& bytes, std::vector<Substitution>* substitutions) {
  return JoinInPlace(bytes, std::nullopt, substitutions);
}

}  // namespace mirn
