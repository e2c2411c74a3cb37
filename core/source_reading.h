// How a source file is read beyond its bytes: the text encoding it is written
// in, a heading line, and quoted values that hold line breaks. The reader
// turns every source into CP932 records once, so that the splitters, the
// lists and the writer keep working on CP932 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mirn {

// The encodings a source is recognised in.
enum class SourceEncoding {
  kCp932,    // bytes as they stand
  kUtf8,     // UTF-8 without a byte-order mark
  kUtf8Bom,  // UTF-8 after EF BB BF
  kUtf16Le,  // UTF-16 little-endian (after FF FE when it has one)
  kUtf16Be,  // UTF-16 big-endian (after FE FF when it has one)
};

// What the user asked the encoding to be.
enum class EncodingChoice { kAuto, kCp932, kUtf8, kUtf16Le, kUtf16Be };

// An answer given beforehand, or a question to the user when it comes up.
enum class ReadingAnswer { kNo, kYes, kAsk };

// The substitute mark "〓" (0x81AC) that stands in for a character CP932
// cannot hold.
inline constexpr std::string_view kSubstituteMark = "\x81\xAC";

// A character of a Unicode source that CP932 cannot hold. `record` counts as
// the window counts (the data records from 1); 0 is the heading line. `field`
// is the field that holds it under the conversion mode's splitting rules.
struct UnmappedCharacter {
  std::size_t record = 0;
  std::size_t field = 0;
  char32_t code_point = 0;
  bool operator==(const UnmappedCharacter&) const = default;
};

// The first characters CP932 cannot hold that a report names.
inline constexpr std::size_t kFirstShownCount = 10;

struct SourceReading {
  // Set before reading.
  EncodingChoice encoding = EncodingChoice::kAuto;
  // A valid UTF-8 file without a byte-order mark: converted (kYes), read as
  // CP932 bytes (kNo), or the user is asked (kAsk, the window).
  ReadingAnswer bare_utf8 = ReadingAnswer::kYes;
  // Join a line holding an odd number of quotes with the next lines.
  ReadingAnswer join_quoted_lines = ReadingAnswer::kNo;
  // Record 1 holds the headings: it is kept apart, not written.
  bool heading = false;

  // Found by the last reading.
  SourceEncoding found = SourceEncoding::kCp932;
  bool has_heading = false;
  std::string heading_line;         // CP932 bytes of the heading line
  std::size_t joined_records = 0;   // records made of more than one line
  std::size_t unmapped_count = 0;   // characters that became "〓"
  std::vector<UnmappedCharacter> unmapped;  // the first kFirstShownCount of them
};

}  // namespace mirn
