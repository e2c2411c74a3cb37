#include "core/commands/take_source_bytes.h"

#include <algorithm>
#include <optional>

#include "core/fields/field_position.h"
#include "core/read/conversion_source.h"
#include "core/read/join_quoted_lines.h"
#include "core/read/line_scan.h"
#include "core/convert/source_check.h"
#include "core/read/source_decode.h"

namespace mirn {
namespace {

bool Asked(Desktop& desktop, const std::string& question) {
  return desktop.ShowMessage(question, MessageIcon::kQuestion, MessageButtons::kYesNo) ==
         MessageAnswer::kOk;
}

// Copies the first line of `bytes` into *heading; the substitutions in it
// get record 0, the others are counted from the line after it. Returns
// where that line starts. The line stays in `bytes` (the records leave it
// out), so that the window can give it back as record 1.
std::size_t TakeHeading(std::string_view bytes, std::string* heading,
                        std::vector<Substitution>& marks, std::vector<UnmappedCharacter>& placed,
                        Splitting splitting) {
  const std::size_t end = LineEndFrom(bytes, 0);
  *heading = std::string(bytes.substr(0, end));
  const std::size_t cut = end < bytes.size() ? end + LineEndLength(bytes, end) : end;
  std::vector<Substitution> rest;
  for (const Substitution& mark : marks) {
    if (mark.offset < end) {
      placed.push_back({0, FieldAtOffset(*heading, mark.offset, splitting), mark.code_point});
    } else {
      rest.push_back({mark.offset - cut, mark.code_point});
    }
  }
  marks = std::move(rest);
  return cut;
}

// The record and field of each substitution, its offset counted from the
// start of record `first` of `lines`, record `first` counting as record 1:
// the record is looked up in the index, so that a mark far into a large
// source is placed without walking the lines before it.
void PlaceMarks(const SourceLines& lines, std::size_t first,
                const std::vector<Substitution>& marks, std::vector<UnmappedCharacter>& placed,
                Splitting splitting) {
  const char* const text = lines.text().data();
  const auto start = [&](std::size_t record) {
    return static_cast<std::size_t>(lines[record].data() - text);
  };
  if (lines.count() < first) return;
  const std::size_t base = start(first);
  for (const Substitution& mark : marks) {
    const std::size_t at = base + mark.offset;
    // The last record that starts at or before the mark holds it.
    std::size_t low = first;
    std::size_t high = lines.count();
    while (low < high) {
      const std::size_t middle = low + (high - low + 1) / 2;
      if (start(middle) <= at) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    placed.push_back({low - first + 1, FieldAtOffset(lines[low], at - start(low), splitting),
                      mark.code_point});
  }
}

// The heading line of Unicode records: record 1 as the window shows it,
// and an end-of-file byte right after it when it is the only line, as the
// bytes before the first line end of a CP932 text give it. `last_unit`: the
// text's last unit (a byte, or a UTF-16 unit).
std::string HeadingLine(const SourceLines& lines, char32_t last_unit) {
  std::string heading;
  if (lines.count() > 0) lines.DecodeRecord(1, heading, nullptr);
  const std::size_t end = lines.count() > 0 ? lines.End(1) : 0;
  if (end + lines.unit_bytes() == lines.text().size() && last_unit == kEndOfFileMark) {
    heading += kEndOfFileMark;
  }
  return heading;
}

// The record and field of the first characters of Unicode records that
// CP932 cannot hold: only the records that hold the stretches of text()
// the survey names (`marked`) are decoded. Record 1 is the heading line
// (record 0) when `has_heading`.
std::vector<UnmappedCharacter> PlaceUnicodeMarks(
    const SourceLines& lines, std::size_t substitution_count,
    const std::vector<std::pair<std::size_t, std::size_t>>& marked, bool has_heading,
    Splitting splitting) {
  std::vector<UnmappedCharacter> placed;
  const std::size_t wanted = std::min(kFirstShownCount, substitution_count);
  const std::size_t first = has_heading ? 2 : 1;
  std::size_t done = 0;  // the records before this one were looked at
  std::string record;
  std::vector<SourceLines::RecordMark> marks;
  for (const auto& [from, to] : marked) {
    if (placed.size() >= wanted || lines.count() == 0) break;
    const std::size_t last = lines.RecordAt(to - 1);
    for (std::size_t r = std::max(done + 1, lines.RecordAt(from));
         r <= last && placed.size() < wanted; ++r) {
      lines.DecodeRecord(r, record, &marks);
      for (const SourceLines::RecordMark& mark : marks) {
        if (placed.size() >= wanted) break;
        placed.push_back(
            {r + 1 - first, FieldAtOffset(record, mark.offset, splitting), mark.code_point});
      }
      done = r;
    }
  }
  return placed;
}

}  // namespace

std::string UnmappedMessage(const SourceReading& reading) {
  std::string text = "変換元ファイルに、シフトJIS で表せない文字があります。〓 に置き換えて読み込みます。";
  for (const std::string& line : UnmappedReportLines(reading.unmapped_count, reading.unmapped)) {
    text += "\n" + line;
  }
  return text;
}

bool CancelledAtUnmapped(const SourceReading& reading, Desktop& desktop) {
  return reading.unmapped_count > 0 && reading.report_unmapped &&
         desktop.ShowMessage(UnmappedMessage(reading), MessageIcon::kExclamation,
                             MessageButtons::kOkCancel) == MessageAnswer::kCancel;
}

bool TakeSourceBytes(ConversionSource& data, SourceBytes bytes, Desktop& desktop, LineScan* scanned) {
  SourceReading& reading = data.SrcReading;
  const std::string_view read = bytes.view();
  SourceEncoding encoding = SourceEncoding::kCp932;
  DecodedSource decoded;
  bool as_read = false;  // the bytes stand as they were read
  ReadingAnswer bare_utf8_answer = ReadingAnswer::kAsk;
  ReadingAnswer join_answer = ReadingAnswer::kAsk;
  const auto ask = [&desktop, &data](const char* question, ReadingAnswer& answer) {
    const bool yes = Asked(desktop, QuestionAboutFile(question, data.SrcFileName));
    answer = yes ? ReadingAnswer::kYes : ReadingAnswer::kNo;
    return yes;
  };
  // A UTF-8 source stays as it was read, its records decoded when they are
  // shown or written; what CP932 cannot hold is counted and its first
  // places found in one pass over it, which also finds its lines.
  // A UTF-16 source is kept as read in the same way, its lines and joins
  // found in its text narrowed to a byte a unit, which is then given up.
  std::optional<Utf8Survey> utf8;
  std::optional<Utf16Survey> utf16;
  std::size_t mark_bytes = 0;  // the byte-order mark's
  if (const std::optional<SourceEncoding> marked = MarkedEncoding(read, reading.encoding)) {
    encoding = *marked;
    if (encoding == SourceEncoding::kUtf8 || encoding == SourceEncoding::kUtf8Bom) {
      mark_bytes = encoding == SourceEncoding::kUtf8Bom ? kUtf8ByteOrderMark.size() : 0;
      utf8 = SurveyUtf8(read.substr(mark_bytes));
    } else if (encoding == SourceEncoding::kUtf16Le || encoding == SourceEncoding::kUtf16Be) {
      mark_bytes = Utf16MarkBytes(read, encoding);
      utf16 = SurveyUtf16(read.substr(mark_bytes), encoding == SourceEncoding::kUtf16Be);
    } else {
      decoded = DecodeSource(read, encoding);
      bytes.Release();
    }
  } else {
    // Without a mark, valid UTF-8 is surveyed in the same pass that finds it.
    if (reading.bare_utf8 != ReadingAnswer::kNo) utf8 = SurveyBareUtf8(read);
    if (utf8 && (reading.bare_utf8 == ReadingAnswer::kYes ||
                 ask(kBareUtf8Question, bare_utf8_answer))) {
      encoding = SourceEncoding::kUtf8;
    } else {
      utf8.reset();
      as_read = true;
    }
  }
  const SourceRules rules = reading.rules == RulesChoice::kAuto ? AutomaticRules(encoding)
                            : reading.rules == RulesChoice::kSheet ? SourceRules::kSheet
                                                                   : SourceRules::kMirn;
  const bool sheet = rules == SourceRules::kSheet;
  // The lines and quotes of UTF-8 text are where its CP932 form has them.
  const std::string_view text =
      as_read ? read
      : utf8  ? read.substr(mark_bytes)
      : utf16 ? std::string_view(utf16->narrowed.data(), utf16->narrowed.size())
              : std::string_view(decoded.bytes.data(), decoded.bytes.size());
  const char sheet_separator =
      data.ConvMode == kCommaMode ? SheetCommaSeparator(text) : '\t';
  // The spreadsheet rules find their records themselves: nothing to ask.
  bool join = !sheet && reading.join_quoted_lines == ReadingAnswer::kYes;
  const bool may_ask_join = !sheet && reading.join_quoted_lines == ReadingAnswer::kAsk;
  const bool has_heading = reading.heading && !text.empty();
  bool breaks = false;  // quoted line breaks met (before any join)
  const auto found_here = [&](std::size_t joined) {
    SourceReading found = reading;
    found.quoted_line_breaks = !sheet && (breaks || joined > 0);
    // A text source, whatever the source before it was.
    found.kind = SourceKind::kText;
    found.sheet_name.clear();
    found.sheet_names.clear();
    found.found = encoding;
    found.card_charsets.clear();
    found.rules_used = rules;
    found.sheet_separator = sheet_separator;
    found.bare_utf8_answer = bare_utf8_answer;
    found.join_answer = join_answer;
    found.has_heading = has_heading;
    found.first_record.clear();
    found.joined_records = joined;
    found.unmapped_count = 0;
    found.unmapped.clear();
    found.left_out.clear();
    found.left_out_count = 0;
    return found;
  };
  // What was read is kept unless the user, told of characters CP932 cannot
  // hold, cancels.
  const auto keep = [&](SourceReading found, SourceLines lines) {
    if (CancelledAtUnmapped(found, desktop)) return false;
    data.SrcReading = std::move(found);
    if (has_heading) lines.DropFirstRecord();
    data.SrcLines = std::move(lines);
    return true;
  };
  if (as_read) {
    // A CP932 source as it stands: indexed in the buffer it was read into,
    // in the scan that also tells of quoted line breaks, and joined there
    // when asked to be. The heading line is the bytes before the first line
    // end.
    const auto first_line = [](std::string_view text) {
      return std::string(text.substr(0, LineEndFrom(text, 0)));
    };
    std::string heading = has_heading ? first_line(read) : std::string();
    SourceLines lines;
    ByteBuffer owned;  // the bytes to join
    if (!join && !sheet) {
      lines = std::move(bytes).Lines(scanned);
      breaks = lines.quoted_line_break();
      join = may_ask_join && breaks && ask(kJoinQuestion, join_answer);
      if (join) owned = std::move(lines).TakeBytes();
    } else {
      owned = std::move(bytes).Owned();
    }
    std::size_t joined = 0;
    if (join) joined = JoinQuotedLines(owned);
    if (sheet) joined = JoinSheetRecords(owned, sheet_separator);
    if (has_heading && (join || sheet)) {
      heading = first_line(std::string_view(owned.data(), owned.size()));
    }
    if (join || sheet) lines = SourceLines::FromBytes(std::move(owned));
    if (has_heading) lines.DropFirstRecord();
    SourceReading found = found_here(joined);
    found.heading_line = std::move(heading);
    data.SrcReading = std::move(found);
    data.SrcLines = std::move(lines);
    return true;
  }
  if (utf8 || utf16) {
    SourceLines lines =
        utf8 ? std::move(bytes).Utf8Lines(mark_bytes, std::move(*utf8->lines))
             : std::move(bytes).Utf16Lines(mark_bytes, encoding == SourceEncoding::kUtf16Be, text,
                                           std::move(*utf16->lines));
    if (!join && !sheet) {
      breaks = lines.quoted_line_break();
      join = may_ask_join && breaks && ask(kJoinQuestion, join_answer);
    }
    std::size_t joined = 0;
    if (join || sheet) {
      lines.JoinLinesAt(JoinedLineStarts(
          text, sheet ? std::optional<char>(sheet_separator) : std::nullopt, &joined));
    }
    const Splitting splitting =
        sheet ? Splitting{sheet_separator, rules}
              : Splitting{Separator(data.ConvMode), SourceRules::kMirn};
    std::string heading;
    if (has_heading) heading = HeadingLine(lines, text.empty() ? 0 : static_cast<unsigned char>(text.back()));
    SourceReading found = found_here(joined);
    found.heading_line = std::move(heading);
    found.unmapped_count = utf8 ? utf8->substitution_count : utf16->substitution_count;
    found.unmapped = PlaceUnicodeMarks(lines, found.unmapped_count,
                                       utf8 ? utf8->marked : utf16->marked, has_heading,
                                       splitting);
    // The narrowed text is no record: given up before the window shows.
    if (utf16) ByteBuffer().swap(utf16->narrowed);
    return keep(std::move(found), std::move(lines));
  }
  // The CP932 text is indexed where it was decoded, from the line starts
  // found while it was decoded, in the scan that also tells of quoted line
  // breaks; joined, it is indexed again.
  const auto index = [&decoded] {
    std::optional<LineScan> scan = std::move(decoded.lines);
    decoded.lines.reset();
    return scan ? SourceLines::FromScan(std::move(decoded.bytes), std::move(*scan))
                : SourceLines::FromBytes(std::move(decoded.bytes));
  };
  SourceLines lines;
  if (!join && !sheet) {
    lines = index();
    breaks = lines.quoted_line_break();
    join = may_ask_join && breaks && ask(kJoinQuestion, join_answer);
    if (join) decoded.bytes = std::move(lines).TakeBytes();
  }
  std::size_t joined = 0;
  if (join) joined = JoinQuotedLines(decoded.bytes, &decoded.first_substitutions);
  if (sheet) {
    joined = JoinSheetRecords(decoded.bytes, sheet_separator, &decoded.first_substitutions);
  }
  // Records joined moved the bytes the line starts were found in.
  if (joined > 0) decoded.lines.reset();
  if (join || sheet) lines = index();

  const Splitting splitting =
      sheet ? Splitting{sheet_separator, rules}
            : Splitting{Separator(data.ConvMode), SourceRules::kMirn};
  std::vector<UnmappedCharacter> placed;
  std::string heading;
  std::string_view records = lines.text();
  if (has_heading) {
    records.remove_prefix(
        TakeHeading(records, &heading, decoded.first_substitutions, placed, splitting));
  }
  PlaceMarks(lines, has_heading ? 2 : 1, decoded.first_substitutions, placed, splitting);

  SourceReading found = found_here(joined);
  found.heading_line = std::move(heading);
  found.unmapped_count = decoded.substitution_count;
  found.unmapped = std::move(placed);
  return keep(std::move(found), std::move(lines));
}

}  // namespace mirn
