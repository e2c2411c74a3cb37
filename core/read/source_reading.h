// How a source file is read beyond its bytes: the text encoding it is written
// in, a heading line, and quoted values that hold line breaks. The reader
// turns every source into CP932 records once, so that the splitters, the
// lists and the writer keep working on CP932 bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/byte_buffer.h"
#include "core/platform/desktop.h"
#include "core/read/card_charsets.h"
#include "core/read/left_out_note.h"
#include "core/read/line_scan.h"
#include "core/platform/mapped_file.h"
#include "core/read/source_lines.h"
#include "core/read/source_kind.h"
#include "core/fields/split_line.h"

namespace mirn {

// The encodings a source is recognised in.
enum class SourceEncoding {
  kCp932,    // bytes as they stand
  kUtf8,     // UTF-8 without a byte-order mark
  kUtf8Bom,  // UTF-8 after EF BB BF
  kUtf16Le,  // UTF-16 little-endian (after FF FE when it has one)
  kUtf16Be,  // UTF-16 big-endian (after FE FF when it has one)
};

// The name of an encoding as the windows and reports show it
// ("UTF-8 (BOM 付き)").
std::string EncodingName(SourceEncoding encoding);

// What the user asked the encoding to be.
enum class EncodingChoice { kAuto, kCp932, kUtf8, kUtf16Le, kUtf16Be };

// What the user asked the source rules to be: kAuto takes the spreadsheet
// rules for a source written in Unicode (a byte-order mark, UTF-16, bare
// UTF-8 converted) and the program's own for a CP932 source.
enum class RulesChoice { kAuto, kMirn, kSheet };

// The rules kAuto takes for a source found in `encoding`.
inline SourceRules AutomaticRules(SourceEncoding encoding) {
  return encoding == SourceEncoding::kCp932 ? SourceRules::kMirn : SourceRules::kSheet;
}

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
  // Join a line holding an odd number of quotes with the next lines (the
  // program's own rules; the spreadsheet rules find their records themselves).
  ReadingAnswer join_quoted_lines = ReadingAnswer::kNo;
  RulesChoice rules = RulesChoice::kAuto;
  // Record 1 holds the headings: it is kept apart, not written.
  bool heading = false;
  // Tell the user at once of characters CP932 cannot hold (a check that
  // reports them itself turns this off).
  bool report_unmapped = true;
  // The sheet of a workbook to read: its name or its number from 1 (UTF-8);
  // empty for the first, or for the one the user picks when `ask_sheet`
  // and the workbook has more than one.
  std::string sheet;
  bool ask_sheet = false;

  // Found by the last reading.
  SourceEncoding found = SourceEncoding::kCp932;
  // Where `found` does not say it all, the charsets of contact cards'
  // values, and their quoted-printable or base64; empty: `found` says it.
  std::vector<CharsetUse> card_charsets;
  SourceRules rules_used = SourceRules::kMirn;
  // The separator the spreadsheet rules split at (for the program's own
  // rules the conversion mode tells).
  char sheet_separator = ',';
  // The answers the user gave to the questions of the last reading, to be
  // remembered for the same source (kAsk: not asked).
  ReadingAnswer bare_utf8_answer = ReadingAnswer::kAsk;
  ReadingAnswer join_answer = ReadingAnswer::kAsk;
  bool has_heading = false;
  std::string heading_line;         // CP932 bytes of the heading line
  // Record 1's CP932 bytes, when the source was converted straight from the
  // file and its records are not held; empty otherwise.
  std::string first_record;
  std::size_t joined_records = 0;   // records made of more than one line
  // The program's own rules met quoted values that go on past a line end
  // (joined or not).
  bool quoted_line_breaks = false;
  std::size_t unmapped_count = 0;   // characters that became "〓"
  std::vector<UnmappedCharacter> unmapped;  // the first kFirstShownCount of them
  SourceKind kind = SourceKind::kText;  // told by the file's content
  std::string sheet_name;               // UTF-8, of the sheet read from a workbook
  std::vector<std::string> sheet_names;  // UTF-8, every sheet of that workbook, in order
  // What a workbook's or cards' reader could not keep as the file holds it
  // (each naming the place, the first kMostLeftOutNotes of left_out_count):
  // the reading is not clean when there are any.
  std::vector<LeftOutNote> left_out;
  std::size_t left_out_count = 0;
};

// The questions the window asks while reading (はい: kOk, いいえ: kCancel).
inline constexpr const char* kBareUtf8Question =
    "UTF-8 で書かれたファイルのようです。シフトJIS に変換して読み込みますか？";
inline constexpr const char* kJoinQuestion =
    "引用符 (\") で囲まれた値の中で改行している行があります。\n"
    "改行を空白に置き換えて、1 件のレコードとして読み込みますか？";

// A question about the source `file_name` (as the user named it): the
// question, then the file on a line of its own, so that a question asked
// while another file waits says which file it is about.
std::string QuestionAboutFile(std::string_view question, std::string_view file_name);

// The bytes of a source as it was read: in a buffer of the program's own, or
// left in the file, mapped into memory.
class SourceBytes {
 public:
  // A buffer read is the usual source.
  SourceBytes(ByteBuffer bytes) : bytes_(std::move(bytes)) {}  // NOLINT(google-explicit-constructor)
  explicit SourceBytes(std::shared_ptr<const MappedFile> file) : mapping_(std::move(file)) {}

  std::string_view view() const {
    return mapping_ ? std::string_view(mapping_->data(), mapping_->size())
                    : std::string_view(bytes_.data(), bytes_.size());
  }
  // The records as the bytes stand; `scanned`, when given, is a scan of all
  // of the buffer made while it was read.
  SourceLines Lines(LineScan* scanned) &&;
  // The records of the UTF-8 text from `skip` on, left as they are and
  // decoded when asked for; `scan` is a scan of all of that text.
  SourceLines Utf8Lines(std::size_t skip, LineScan scan) &&;
  // The same of UTF-16 text, indexed from `scan` of `narrowed`
  // (SourceLines::FromUtf16).
  SourceLines Utf16Lines(std::size_t skip, bool big_endian, std::string_view narrowed,
                         LineScan scan) &&;
  // The bytes in a buffer of the program's own, to be changed.
  ByteBuffer Owned() &&;
  // The bytes are not needed any more.
  void Release();

 private:
  ByteBuffer bytes_;
  std::shared_ptr<const MappedFile> mapping_;
};

}  // namespace mirn
