/*
 * Turns command-line arguments into a SourceOptions, one option per call, and prints what the
 * listing and checking options ask for. Parsing only records choices; no source is read there. The
 * printing functions work on data already read, and those that return an int give the exit status.
 * Headings and fields are held in CP932 and become UTF-8 just before they are written.
 */
#include "cli/source_options.h"

#include "cli/messages.h"
#include "cli/reading_notes.h"
#include "core/assignment/heading_choice.h"
#include "core/assignment/heading_names.h"
#include "core/text/cp932.h"
#include "core/convert/source_check.h"

namespace mirn {

// On kTaken, *i stands on the last argument used: with "--rules sheet" at 3 and 4 it ends at 4,
// with "--check" at 3 it stays at 3. A missing value leaves *i alone, but an unknown one has
// already moved it. An option given twice keeps the later value.
OptionTaken TakeSourceOption(const std::vector<std::string>& args, std::size_t* i,
                             SourceOptions* options, std::string* error) {
  const std::string& arg = args[*i];
  if (arg == "--header") {
    options->reading.heading = true;
  } else if (arg == "--join-quoted-lines") {
    options->reading.join_quoted_lines = ReadingAnswer::kYes;
  } else if (arg == "--check") {
    options->check = true;
  } else if (arg == "--rules") {
    if (*i + 1 >= args.size()) {
      *error = Say(Msg::kNeedsValue, {arg});
      return OptionTaken::kWrong;
    }
    const std::string& value = args[++*i];
    RulesChoice& choice = options->reading.rules;
    if (value == "auto") {
      choice = RulesChoice::kAuto;
    } else if (value == "mirn") {
      choice = RulesChoice::kMirn;
    } else if (value == "sheet") {
      choice = RulesChoice::kSheet;
    } else {
      *error = Say(Msg::kRulesNotARule, {value});
      return OptionTaken::kWrong;
    }
  } else if (arg == "--sheet") {
    // An empty name is refused like a missing one; for --rules and --encoding an empty value is
    // instead reported as an unknown choice.
    if (*i + 1 >= args.size() || args[*i + 1].empty()) {
      *error = Say(Msg::kSheetNeedsName);
      return OptionTaken::kWrong;
    }
    options->reading.sheet = args[++*i];
  } else if (arg == "--list-sheets") {
    options->list_sheets = true;
  } else if (arg == "--list-columns") {
    options->list_columns = true;
  } else if (arg == "--encoding") {
    if (*i + 1 >= args.size()) {
      *error = Say(Msg::kNeedsValue, {arg});
      return OptionTaken::kWrong;
    }
    const std::string& value = args[++*i];
    EncodingChoice& choice = options->reading.encoding;
    if (value == "auto") {
      choice = EncodingChoice::kAuto;
    } else if (value == "cp932") {
      choice = EncodingChoice::kCp932;
    } else if (value == "utf-8") {
      choice = EncodingChoice::kUtf8;
    } else if (value == "utf-16le") {
      choice = EncodingChoice::kUtf16Le;
    } else if (value == "utf-16be") {
      choice = EncodingChoice::kUtf16Be;
    } else {
      *error = Say(Msg::kEncodingNotAnEncoding, {value});
      return OptionTaken::kWrong;
    }
  } else {
    return OptionTaken::kNotMine;
  }
  return OptionTaken::kTaken;
}

void ListHeadings(const std::vector<std::string>& headings, std::ostream& err) {
  err << Say(Msg::kHeadingsOfSource);
  if (headings.empty()) err << Say(Msg::kNoneListed);
  err << '\n';
  for (std::size_t i = 0; i < headings.size(); ++i) {
    err << "  " << (i + 1) << ": " << Utf8FromCp932(headings[i]) << '\n';
  }
}

int RunSourceCheck(const ConversionSource& data, const std::vector<std::size_t>& assigned_columns,
                   std::ostream& out) {
  return PrintSourceCheck(CheckSource(data, assigned_columns), out);
}

int ListColumns(const ConversionSource& data, std::ostream& out) {
  const std::vector<std::string> fields =
      data.SrcReading.has_heading ? Headings(data) : FirstRecordFields(data);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out << (i + 1) << ':';
    // An empty field still gets its line, as "3:" without a trailing blank, so the numbers keep
    // matching the columns.
    if (!fields[i].empty()) out << ' ' << Utf8FromCp932(fields[i]);
    out << '\n';
  }
  return 0;
}

int PrintSourceCheck(const SourceCheck& check, std::ostream& out) {
  for (const std::string& line : CheckReportLines(check, true, ReportWordsOf(MessageLanguage()))) {
    out << line << '\n';
  }
  // The advice applies to the program's own rules alone and does not touch the exit status, which
  // rests on Clean().
  if (check.rules == SourceRules::kMirn && check.odd_quotes.count > 0) {
    out << Say(Msg::kOddQuotesAdvice) << '\n';
  }
  return check.Clean() ? 0 : 1;
}

}  // namespace mirn
