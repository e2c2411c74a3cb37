/*
 * Joins lines that were broken inside double quotes: a line end met after an odd number of quotes
 * becomes one blank. HasQuotedLineBreak makes the same test without changing the bytes, so it
 * tells whether a join would alter them.
 */
#include "core/join_quoted_lines.h"

namespace mirn {
namespace {

// The length of the line end at `i` (0 when there is none).
std::size_t LineEndLength(std::string_view bytes, std::size_t i) {
  if (bytes[i] == '\n') return 1;
  if (bytes[i] != '\r') return 0;
  return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
}

// True when nothing but an end-of-file byte follows position `i`.
bool AtTextEnd(std::string_view bytes, std::size_t i) {
  return i >= bytes.size() || (i + 1 == bytes.size() && bytes[i] == '\x1A');
}

}  // namespace

bool HasQuotedLineBreak(std::string_view bytes) {
  bool odd = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '"') {
      odd = !odd;
      continue;
    }
    const std::size_t end = LineEndLength(bytes, i);
    if (end == 0) continue;
    if (odd && !AtTextEnd(bytes, i + end)) return true;
    odd = false;
    // The loop's own ++i steps over the last byte, so CR LF counts as one line end.
    i += end - 1;
  }
  return false;
}

namespace {

template <typename Bytes>
std::size_t JoinInPlace(Bytes& bytes, std::vector<Substitution>* substitutions) {
  std::size_t joined = 0;
  bool odd = false;
  bool joining = false;  // the current record already took a next line
  std::size_t next = 0;  // the next substitution to move
  std::size_t w = 0;
  // The view reads the buffer being written. A step never writes more bytes than it reads, so `w`
  // stays at or behind `r` and unread bytes are intact.
  const std::string_view text(bytes.data(), bytes.size());
  for (std::size_t r = 0; r < text.size();) {
    // Offsets must ascend and name a byte where `r` stops, since `next` waits for its own match.
    if (substitutions != nullptr && next < substitutions->size() &&
        (*substitutions)[next].offset == r) {
      (*substitutions)[next++].offset = w;
    }
    const char c = text[r];
    const std::size_t end = LineEndLength(text, r);
    if (end == 0) {
      if (c == '"') odd = !odd;
      bytes[w++] = c;
      ++r;
      continue;
    }
    if (odd && !AtTextEnd(text, r + end)) {
      // Counts records, not line ends: a record spread over three lines adds 1.
      if (!joining) ++joined;
      joining = true;
      bytes[w++] = ' ';
    } else {
      for (std::size_t k = 0; k < end; ++k) bytes[w++] = text[r + k];
      odd = false;
      joining = false;
    }
    r += end;
  }
  bytes.resize(w);
  return joined;
}

}  // namespace

std::size_t JoinQuotedLines(std::string& bytes, std::vector<Substitution>* substitutions) {
  return JoinInPlace(bytes, substitutions);
}

std::size_t JoinQuotedLines(ByteBuffer& bytes, std::vector<Substitution>* substitutions) {
  return JoinInPlace(bytes, substitutions);
}

}  // namespace mirn
