#include "core/read/join_quoted_lines.h"

#include "core/read/line_scan.h"

namespace mirn {
namespace {

// True when nothing but the end-of-file marker follows position `i`.
bool AtTextEnd(std::string_view bytes, std::size_t i) {
  return i >= bytes.size() || WithoutEndMark(bytes.substr(i)).empty();
}

// The substitutions (in ascending offsets) following their bytes while a
// join moves the bytes towards the start.
class MovedSubstitutions {
 public:
  explicit MovedSubstitutions(std::vector<Substitution>* all) : all_(all) {}
  // The byte read at `from` is written at `to`.
  void Byte(std::size_t from, std::size_t to) {
    if (all_ != nullptr && next_ < all_->size() && (*all_)[next_].offset == from) {
      (*all_)[next_++].offset = to;
    }
  }

 private:
  std::vector<Substitution>* all_;
  std::size_t next_ = 0;
};

template <typename Bytes>
std::size_t JoinInPlace(Bytes& bytes, std::vector<Substitution>* substitutions) {
  std::size_t joined = 0;
  bool odd = false;
  bool joining = false;  // the current record already took a next line
  MovedSubstitutions moved(substitutions);
  std::size_t w = 0;
  const std::string_view text(bytes.data(), bytes.size());
  for (std::size_t r = 0; r < text.size();) {
    moved.Byte(r, w);
    const char c = text[r];
    const std::size_t end = LineEndLength(text, r);
    if (end == 0) {
      if (c == '"') odd = !odd;
      bytes[w++] = c;
      ++r;
      continue;
    }
    if (odd && !AtTextEnd(text, r + end)) {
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

template <typename Bytes>
std::size_t JoinSheetInPlace(Bytes& bytes, char separator,
                             std::vector<Substitution>* substitutions) {
  const std::string_view text(bytes.data(), bytes.size());
  // A value can only go on over a line end when a quote follows somewhere.
  const std::size_t last_quote = text.rfind('"');
  std::size_t joined = 0;
  bool joining = false;
  bool quoted = false;
  bool field_start = true;
  MovedSubstitutions moved(substitutions);
  std::size_t w = 0;
  for (std::size_t r = 0; r < text.size();) {
    moved.Byte(r, w);
    const char c = text[r];
    const std::size_t end = LineEndLength(text, r);
    if (end != 0) {
      if (quoted && last_quote != std::string_view::npos && last_quote > r &&
          !AtTextEnd(text, r + end)) {
        if (!joining) ++joined;
        joining = true;
        bytes[w++] = ' ';
      } else {
        for (std::size_t k = 0; k < end; ++k) bytes[w++] = text[r + k];
        quoted = false;
        joining = false;
        field_start = true;
      }
      r += end;
      continue;
    }
    bytes[w++] = c;
    ++r;
    if (quoted) {
      if (c != '"') continue;
      if (r < text.size() && text[r] == '"') {
        bytes[w++] = text[r++];  // a doubled quote: still inside
      } else {
        quoted = false;
      }
    } else if (c == separator) {
      field_start = true;
    } else {
      quoted = field_start && c == '"';
      field_start = false;
    }
  }
  bytes.resize(w);
  return joined;
}

}  // namespace

std::size_t JoinSheetRecords(std::string& bytes, char separator,
                             std::vector<Substitution>* substitutions) {
  return JoinSheetInPlace(bytes, separator, substitutions);
}

std::size_t JoinSheetRecords(ByteBuffer& bytes, char separator,
                             std::vector<Substitution>* substitutions) {
  return JoinSheetInPlace(bytes, separator, substitutions);
}

char SheetCommaSeparator(std::string_view bytes) {
  std::size_t tabs = 0;
  std::size_t commas = 0;
  bool quoted = false;
  for (const char c : bytes) {
    if (c == '\r' || c == '\n') break;
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\t') ++tabs;
    if (c == ',') ++commas;
  }
  return tabs > commas ? '\t' : ',';
}

std::size_t JoinQuotedLines(std::string& bytes, std::vector<Substitution>* substitutions) {
  return JoinInPlace(bytes, substitutions);
}

std::size_t JoinQuotedLines(ByteBuffer& bytes, std::vector<Substitution>* substitutions) {
  return JoinInPlace(bytes, substitutions);
}

}  // namespace mirn
