// The charsets the values of contact cards were written in, and how (as
// quoted-printable or base64), as the windows and the check name them:
// "シフトJIS (CP932)（quoted-printable）、UTF-8".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirn {

enum class SourceEncoding;  // core/read/source_reading.h

struct CharsetUse {
  std::string name;  // as the file names it, or EncodingName of the encoding it stands for
  std::size_t values = 0;
  std::size_t quoted_printable = 0;
  std::size_t base64 = 0;
  bool operator==(const CharsetUse&) const = default;
};

// The words of the list, each with {1}, {2} where its values go.
struct CharsetWords {
  std::string_view separator;  // between two charsets, or two transfers
  std::string_view transfers;  // the charset, then its transfers
  std::string_view partly;     // a transfer not every value of the charset took
  std::string (*encoding_name)(SourceEncoding);
};
extern const CharsetWords kJapaneseCharsetWords;

// The charsets of `uses` in order, each with its transfers; empty for none.
std::string CharsetsText(const std::vector<CharsetUse>& uses,
                         const CharsetWords& words = kJapaneseCharsetWords);

}  // namespace mirn
