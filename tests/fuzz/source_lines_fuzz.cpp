// The reader against its rules: a file of random bytes, read from disk under
// the rules its first byte chooses (the program's own or the spreadsheet's,
// quoted line breaks joined or not, a heading line or not, comma or TAB
// mode), gives the records a reference reader gives, and no byte is lost or
// added but the line ends and the end-of-file marker:
//   - CR LF, LF or CR end a line; a last line without an end is a record; one
//     0x1A at the very end is dropped;
//   - joined (the program's rules): a line end where the quotes before it in
//     the record are odd goes into the record as one space;
//   - the spreadsheet rules: a quote at the start of a field opens a value
//     that runs to its closing quote (a doubled quote stays inside); a line
//     end inside it is one space when a quote follows somewhere later;
//   - under both, a line end at the end of the text (before the marker)
//     stays;
//   - a heading line is the first record, kept apart (the bytes before the
//     first line end, so an end-of-file byte after the only line stays in it).
// Read again as UTF-8 and as UTF-16 (the fifth bit of the first byte: which
// end first), its records are those of the whole text decoded.
// A file whose bytes start as a workbook or contact cards is read as one (its
// cells are the records, no record holding a line end) or refused with a
// message, the records read before kept.
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/convert/shared_data.h"
#include "core/convert/split_record.h"
#include "core/read/join_quoted_lines.h"
#include "core/read/source_decode.h"
#include "core/read/source_kind.h"
#include "core/commands/read_source_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/recording_desktop.h"

namespace {

constexpr std::string_view kEarlier = "left from an earlier source";

std::size_t LineEndAt(const std::string& bytes, std::size_t i) {
  if (bytes[i] == '\n') return 1;
  if (bytes[i] != '\r') return 0;
  return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
}

std::vector<std::string> ReferenceLines(std::string bytes) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun and not ended
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

struct Joined {
  std::string bytes;
  std::size_t records = 0;  // made of more than one line
};

// The text with the line ends inside records made single spaces. `sheet`:
// the spreadsheet rules with `separator`; otherwise the program's own.
Joined ReferenceJoin(const std::string& bytes, bool sheet, char separator) {
  const std::size_t text_end =
      !bytes.empty() && bytes.back() == '\x1a' ? bytes.size() - 1 : bytes.size();
  const std::size_t last_quote = bytes.rfind('"');
  Joined out;
  bool quoted = false;
  bool joining = false;      // the record has taken a next line
  bool field_start = true;   // nothing since the start of the record
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '"') {
      if (!sheet) {
        quoted = !quoted;
      } else if (quoted) {
        if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
          out.bytes += "\"\"";
          i += 2;
          continue;
        }
        quoted = false;
      } else {
        quoted = field_start || (i > 0 && bytes[i - 1] == separator);
      }
      field_start = false;
      out.bytes += c;
      ++i;
      continue;
    }
    if (const std::size_t length = LineEndAt(bytes, i); length > 0) {
      const bool quote_follows = last_quote != std::string::npos && last_quote > i;
      if (quoted && i + length < text_end && (!sheet || quote_follows)) {
        if (!joining) ++out.records;
        joining = true;
        out.bytes += ' ';
      } else {
        quoted = false;
        joining = false;
        field_start = true;
        out.bytes.append(bytes, i, length);
      }
      i += length;
      continue;
    }
    // A byte between quotes and line ends: whether a quote after it opens
    // a value shows from it alone.
    field_start = false;
    out.bytes += c;
    ++i;
  }
  return out;
}

// The separator of a comma source under the spreadsheet rules: TAB when the
// first line holds more TABs than commas outside quotes.
char ReferenceSheetSeparator(const std::string& bytes) {
  std::size_t tabs = 0, commas = 0;
  bool quoted = false;
  for (const char c : bytes) {
    if (c == '\r' || c == '\n') break;
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    tabs += c == '\t';
    commas += c == ',';
  }
  return tabs > commas ? '\t' : ',';
}

const char* ScratchFile() { return mirn::fuzz::ScratchFile("mirn-fuzz-source"); }

// The file read again as UTF-8, or UTF-16 (`encoding`), under the same
// choices: its records, decoded one by one as they are asked for, its
// heading line, its joins and the count of what CP932 cannot hold are those
// of the whole text decoded, joined and indexed.
void CheckReadAsUnicode(const std::string& bytes, mirn::EncodingChoice encoding, bool sheet,
                        bool join, bool heading, bool tab) {
  mirn::SharedData shared;
  shared.ConvMode = tab ? mirn::kTabMode : mirn::kCommaMode;
  shared.SrcReading.encoding = encoding;
  shared.SrcReading.rules = sheet ? mirn::RulesChoice::kSheet : mirn::RulesChoice::kMirn;
  shared.SrcReading.join_quoted_lines = join ? mirn::ReadingAnswer::kYes : mirn::ReadingAnswer::kNo;
  shared.SrcReading.heading = heading;
  mirn::testing::RecordingDesktop desktop;  // OK to what CP932 cannot hold
  FUZZ_CHECK(mirn::ReadSourceFile(shared, ScratchFile(), desktop));
  FUZZ_CHECK(shared.SrcLines.decoded_when_asked());
  FUZZ_CHECK(shared.SrcLines.held_as_utf8() == (encoding == mirn::EncodingChoice::kUtf8));
  mirn::DecodedSource whole = mirn::DecodeSource(bytes, shared.SrcReading.found);
  const std::string_view text(whole.bytes.data(), whole.bytes.size());
  const char separator = tab ? '\t' : mirn::SheetCommaSeparator(text);
  const std::size_t joined = sheet  ? mirn::JoinSheetRecords(whole.bytes, separator)
                             : join ? mirn::JoinQuotedLines(whole.bytes)
                                    : 0;
  FUZZ_CHECK(shared.SrcReading.joined_records == joined);
  FUZZ_CHECK(shared.SrcReading.unmapped_count == whole.substitution_count);
  const std::string joined_text(whole.bytes.data(), whole.bytes.size());
  mirn::SourceLines lines = mirn::SourceLines::FromBytes(std::move(whole.bytes));
  const bool has_heading = heading && !joined_text.empty();
  if (has_heading) {
    FUZZ_CHECK(shared.SrcReading.heading_line ==
               joined_text.substr(0, joined_text.find_first_of("\r\n")));
    lines.DropFirstRecord();
  }
  FUZZ_CHECK(shared.SrcLineCount() == lines.count());
  for (std::size_t r = 1; r <= lines.count(); ++r) {
    FUZZ_CHECK(mirn::SourceRecord(shared, r) == lines[r]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mirn::fuzz::InputReader input(data, size);
  const std::uint8_t choice = input.Byte();
  const std::string bytes = input.Rest();
  const bool sheet = choice & 1;
  const bool join = (choice & 2) != 0;
  const bool heading = (choice & 4) != 0;
  const bool tab = (choice & 8) != 0;
  {
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out << bytes;
    FUZZ_CHECK(out.good());
  }

  mirn::SharedData shared;
  shared.SrcLines = mirn::SourceLines::FromBytes(std::string(kEarlier) + "\r\n");
  shared.ConvMode = tab ? mirn::kTabMode : mirn::kCommaMode;
  // The line rules of bytes as they stand: random bytes that happen to be
  // UTF-8 are not converted.
  shared.SrcReading.encoding = mirn::EncodingChoice::kCp932;
  shared.SrcReading.rules = sheet ? mirn::RulesChoice::kSheet : mirn::RulesChoice::kMirn;
  shared.SrcReading.join_quoted_lines = join ? mirn::ReadingAnswer::kYes : mirn::ReadingAnswer::kNo;
  shared.SrcReading.heading = heading;
  mirn::testing::RecordingDesktop desktop;
  const bool read = mirn::ReadSourceFile(shared, ScratchFile(), desktop);

  if (mirn::SourceKindOf(bytes) == mirn::SourceKind::kText) {
    CheckReadAsUnicode(bytes, mirn::EncodingChoice::kUtf8, sheet, join, heading, tab);
    CheckReadAsUnicode(bytes,
                       (choice & 16) != 0 ? mirn::EncodingChoice::kUtf16Be
                                          : mirn::EncodingChoice::kUtf16Le,
                       sheet, join, heading, tab);
  }

  if (mirn::SourceKindOf(bytes) != mirn::SourceKind::kText) {
    // Cells, not lines: either every record is one line, or nothing of the
    // file was taken and the user was told.
    FUZZ_CHECK(read != shared.SrcOpenFailed);
    if (read) {
      for (std::size_t r = 1; r <= shared.SrcLineCount(); ++r) {
        FUZZ_CHECK(shared.SrcLines[r].find_first_of("\r\n") == std::string_view::npos);
      }
    } else {
      FUZZ_CHECK(!desktop.messages.empty());
      FUZZ_CHECK(shared.SrcLineCount() == 1 && shared.SrcLines[1] == kEarlier);
    }
    return 0;
  }

  FUZZ_CHECK(read);
  FUZZ_CHECK(desktop.messages.empty());
  FUZZ_CHECK(!shared.SrcOpenFailed);
  FUZZ_CHECK(shared.SrcReading.found == mirn::SourceEncoding::kCp932);
  FUZZ_CHECK(shared.SrcReading.rules_used ==
             (sheet ? mirn::SourceRules::kSheet : mirn::SourceRules::kMirn));

  const char separator = tab ? '\t' : ReferenceSheetSeparator(bytes);
  if (sheet) FUZZ_CHECK(shared.SrcReading.sheet_separator == separator);
  const Joined joined = sheet || join ? ReferenceJoin(bytes, sheet, separator) : Joined{bytes, 0};
  FUZZ_CHECK(shared.SrcReading.joined_records == joined.records);
  std::vector<std::string> expected = ReferenceLines(joined.bytes);
  const bool has_heading = heading && !bytes.empty();
  FUZZ_CHECK(shared.SrcReading.has_heading == has_heading);
  if (has_heading) {
    // The bytes before the first line end: an end-of-file byte after the
    // only line stays in it.
    const std::size_t end = joined.bytes.find_first_of("\r\n");
    FUZZ_CHECK(shared.SrcReading.heading_line == joined.bytes.substr(0, end));
    if (!expected.empty()) expected.erase(expected.begin());
  }

  FUZZ_CHECK(shared.SrcLineCount() == expected.size());
  for (std::size_t r = 1; r <= shared.SrcLineCount(); ++r) {
    const std::string_view record = shared.SrcLines[r];
    FUZZ_CHECK(record == expected[r - 1]);
    FUZZ_CHECK(record.find_first_of("\r\n") == std::string_view::npos);
  }
  if (!has_heading) {
    // Every byte is a record's byte, a line end (or the space it became),
    // or the one end-of-file marker.
    std::size_t kept = 0;
    for (std::size_t r = 1; r <= shared.SrcLineCount(); ++r) kept += shared.SrcLines[r].size();
    std::size_t ends = 0;
    for (const char c : joined.bytes) ends += (c == '\r' || c == '\n') ? 1 : 0;
    const bool marker = !bytes.empty() && bytes.back() == '\x1a';
    FUZZ_CHECK(kept + ends + (marker ? 1 : 0) == joined.bytes.size());
  }
  return 0;
}
