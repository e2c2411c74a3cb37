#include "cli/convert_command.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <sstream>

#include "cli/messages.h"
#include "cli/option_table.h"
#include "cli/progress_option.h"
#include "cli/reading_notes.h"
#include "cli/source_options.h"
#include "cli/standard_streams.h"
#include "cli/stream_desktop.h"
#include "cli/terminal_text.h"
#include "core/items/column_list.h"
#include "core/convert/column_plan.h"
#include "core/platform/file_store.h"
#include "core/platform/installed_program.h"
#include "core/text/fixed_texts.h"
#include "core/assignment/heading_names.h"
#include "core/settings/ini_file_name.h"
#include "core/settings/own_files.h"
#include "core/settings/state_file.h"
#include "core/items/item_texts.h"
#include "core/formats/format_file_texts.h"
#include "core/convert/made_value_check.h"
#include "core/text/number_forms.h"
#include "core/formats/format_store.h"
#include "core/read/read_range.h"
#include "core/commands/batch_plan.h"
#include "core/commands/read_source_file.h"
#include "core/read/read_whole_file.h"
#include "core/platform/same_file.h"
#include "core/convert/source_check.h"
#include "core/convert/shared_data.h"
#include "core/about/version_text.h"
#include "core/sheets/workbook.h"
#include "core/commands/write_dest_file.h"
#include "core/write/dest_layouts.h"

namespace mirn {
namespace {

// What follows the one line of a wrong command line.
std::string SeeHelp() { return Say(Msg::kSeeHelp) + "\n"; }

struct Options {
  bool tab = false;
  std::optional<std::vector<ColumnChoice>> columns;
  ItemRecipes recipes;                      // of the --columns items; empty when all are plain
  std::optional<std::string> columns_list;  // as given, for heading names
  std::optional<std::string> join_sep;      // CP932; one full-width space when not given
  SourceOptions source;
  std::optional<std::string> format;    // UTF-8, as typed
  std::optional<std::string> settings;  // a file name
  bool list_formats = false;
  bool version = false;
  ProgressMode progress = ProgressMode::kAuto;
  std::optional<DestKind> to;  // --to; without it the design's layout, or a --format's kind
  std::vector<std::string> names;  // CP932, one per item from the first; "" keeps an item's name
  std::vector<std::string> files;
};

std::string JoinSeparator(const Options& options) {
  return options.join_sep.value_or(std::string(kFullWidthSpace));
}

// The value of option args[*i], which must follow it.
bool OptionValue(const std::vector<std::string>& args, std::size_t* i, std::string* value,
                 std::string* error) {
  if (*i + 1 >= args.size()) {
    *error = Say(Msg::kNeedsValue, {args[*i]});
    return false;
  }
  *value = args[++*i];
  return true;
}

// The names of --names: comma-separated, each one CP932 can hold in at most
// 10 bytes (the item name editor's limits), blanks at its end left out.
bool ParseNames(const std::string& list, std::vector<std::string>* names, std::string* error) {
  names->clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string utf8 = list.substr(start, comma - start);
    const std::optional<std::string> name = Cp932FromUtf8(utf8);
    if (!name) {
      *error = Say(Msg::kNamesNotCp932, {utf8});
      return false;
    }
    const std::string_view trimmed = TrimmedItemName(*name);
    if (trimmed.size() > kItemNameWidth) {
      *error = Say(Msg::kNamesTooLong, {utf8});
      return false;
    }
    names->emplace_back(trimmed);
    if (comma == list.size()) return true;
    start = comma + 1;
  }
}

// Returns false (with a reason in *error, empty for --help) on a wrong command line.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() > 1 && arg[0] == '-' && !FindCommandOption(arg)) {
      *error = Say(Msg::kUnknownOption, {arg});
      return false;
    }
    if (arg == "--help" || arg == "-h") {
      error->clear();
      return false;
    } else if (arg == "--version") {
      // An option where an option stands; the value of --columns, say, is no option.
      options->version = true;
      return true;
    } else if (arg == "--tab") {
      options->tab = true;
    } else if (arg == "--columns") {
      if (i + 1 >= args.size()) {
        *error = Say(Msg::kColumnsNeedsList);
        return false;
      }
      options->columns_list = args[++i];
    } else if (arg == "--join-sep") {
      std::string value;
      if (!OptionValue(args, &i, &value, error)) return false;
      options->join_sep = Cp932FromUtf8(value);
      if (!options->join_sep) {
        *error = Say(Msg::kJoinSepNotCp932, {value});
        return false;
      }
      if (!IsJoinSeparator(*options->join_sep)) {
        *error = Say(Msg::kJoinSepLineBreak);
        return false;
      }
    } else if (arg == "--format" || arg == "--settings") {
      std::string value;
      if (!OptionValue(args, &i, &value, error)) return false;
      (arg == "--format" ? options->format : options->settings) = value;
    } else if (arg == "--to") {
      std::string value;
      if (!OptionValue(args, &i, &value, error)) return false;
      const std::optional<DestKind> kind = DestKindOfWord(value);
      if (!kind) {
        *error = Say(Msg::kToNotAKind, {value});
        return false;
      }
      options->to = *kind;
    } else if (arg == "--names") {
      std::string value;
      if (!OptionValue(args, &i, &value, error)) return false;
      if (!ParseNames(value, &options->names, error)) return false;
    } else if (arg == "--list-formats") {
      options->list_formats = true;
    } else if (TakeProgressOption(arg, &options->progress)) {
    } else if (const OptionTaken taken = TakeSourceOption(args, &i, &options->source, error);
               taken != OptionTaken::kNotMine) {
      if (taken == OptionTaken::kWrong) return false;
    } else {
      if (arg == "--") {
        options->files.insert(options->files.end(), args.begin() + i + 1, args.end());
        break;
      }
      options->files.push_back(arg);
    }
  }
  if (options->source.list_sheets) {
    if (options->files.size() != 1 || options->list_formats || options->source.check ||
        options->format || options->columns_list || !options->source.reading.sheet.empty()) {
      *error = Say(Msg::kListSheetsAlone);
      return false;
    }
    return true;
  }
  if (options->source.list_columns) {
    if (options->files.size() != 1 || options->list_formats || options->source.check ||
        options->format || options->columns_list || options->join_sep || options->settings) {
      *error = Say(Msg::kListColumnsAlone);
      return false;
    }
    return true;
  }
  if (options->join_sep && !options->columns_list) {
    *error = Say(Msg::kJoinSepIsForColumns);
    return false;
  }
  if (options->columns_list) {
    std::string wrong;
    bool wrong_step = false;
    if (std::optional<ColumnList> list =
            ParseColumnList(*options->columns_list, JoinSeparator(*options), ColumnNumberOf,
                            &wrong, &wrong_step)) {
      options->columns = std::move(list->columns);
      options->recipes = std::move(list->recipes);
    } else if (wrong_step) {
      *error = Say(Msg::kNotAStep, {wrong, AllStepNames()});
      return false;
    }
    // Without headings (a --header, or those contact cards always have) a
    // --columns list holds numbers and "-" only: told once SOURCE is known.
  }
  if (options->list_formats) {
    const SourceReading& reading = options->source.reading;
    if (options->format || options->columns_list || options->join_sep || options->tab ||
        !options->files.empty() || !reading.sheet.empty() ||
        options->source.check || reading.heading || reading.encoding != EncodingChoice::kAuto ||
        reading.rules != RulesChoice::kAuto ||
        reading.join_quoted_lines != ReadingAnswer::kNo) {
      *error = Say(Msg::kListFormatsAlone);
      return false;
    }
    return true;
  }
  if (options->format && options->columns_list) {
    *error = Say(Msg::kColumnsOrFormat);
    return false;
  }
  if (options->settings && !options->format) {
    *error = Say(Msg::kSettingsIsForFormat);
    return false;
  }
  if (options->source.check ? options->files.size() != 1 : options->files.size() != 2) {
    *error = Say(options->source.check ? Msg::kCheckOneSource : Msg::kSourceAndDest);
    return false;
  }
  return true;
}

// More names than the `item_count` items: told, nothing written.
void TellTooManyNames(const Options& options, std::size_t item_count, std::ostream& err) {
  err << "mirn-convert: "
      << Say(Msg::kTooManyNames, {std::to_string(options.names.size()), std::to_string(item_count)})
      << "\n"
      << SeeHelp();
}

bool RefusedTooManyNames(const Options& options, std::size_t item_count, std::ostream& err) {
  if (!TooManyNames(options.names, item_count)) return false;
  TellTooManyNames(options, item_count, err);
  return true;
}

// The --columns list as the plan takes it.
ColumnList ColumnsAsked(const Options& options) {
  return {*options.columns, options.recipes};
}

std::string Usage() {
  const Language language = MessageLanguage();
  return HelpSynopsisText(language) + Say(Msg::kHelpDescription) + Say(Msg::kHelpOptions) +
         HelpOptionsText(language) + Say(Msg::kHelpTail);
}

// Reads the store that the named formats dialog would show; false (with the
// message written) when the settings file cannot be read.
bool ReadStore(const Options& options, ProgramSettings& data, TextList& names, std::ostream& err,
               FileStore& files) {
  // The batch command only reads the settings: no folder is made for them.
  data.IniFileName =
      options.settings ? *options.settings : IniFileNameForReading(ProgramDirectory(files), files);
  ReadFormats(data, names, files);
  const FormatFileNote note = FormatFileNoteOf(data.Formats, data.IniFileName);
  if (!note.line.empty()) err << "mirn-convert: " << note.line << "\n";
  return note.usable;
}

// The kind the first bytes of the file `name` tell, before it is read;
// nothing for standard input, which cannot be read twice, or a file that
// cannot be read (its reading then says why).
std::optional<SourceKind> KindAtStart(const std::string& name, FileStore& files) {
  if (name == "-") return std::nullopt;
  FileHandle file = -1;
  if (files.OpenForReading(name, true, &file) != 0) return std::nullopt;
  std::string head(256, '\0');
  const RangeRead read = ReadRange(files, file, ReadWay::kAtOffsets, 0, head.size(), head.data());
  files.Close(file);
  if (read.error != 0) return std::nullopt;
  return SourceKindOf(head.substr(0, read.end));
}

bool StartsAsCards(const std::string& name, FileStore& files) {
  return KindAtStart(name, files) == SourceKind::kVcard;
}

// The message when --sheet names a sheet of a source without sheets.
void TellNotAWorkbook(const std::string& name, std::ostream& err) {
  err << "mirn-convert: " << Say(Msg::kSheetOfNoWorkbook, {name}) << "\n";
}

// --list-sheets: the sheet names of the workbook `source`, one a line.
int ListSheets(const std::string& source, std::ostream& out, std::ostream& err,
               FileStore& files) {
  StandardStreams streams(source, std::string());
  const ReadFileResult file = ReadWholeFile(files, streams.SourceName(), false);
  const std::string name = streams.Shown(streams.SourceName());
  if (!file.ok()) {
    err << "mirn-convert: " << name << ": "
        << Say(file.error.Is(ENOMEM) ? Msg::kOutOfMemory
               : file.opened         ? Msg::kCannotRead
                                     : Msg::kCannotOpen)
        << "\n";
    return kExitNotWritten;
  }
  const std::string_view bytes(file.bytes.data(), file.bytes.size());
  const SourceKind kind = WorkbookKind(bytes, SourceKindOf(bytes));
  if (!IsWorkbook(kind)) {
    err << "mirn-convert: " << name << ": " << Say(Msg::kNotAWorkbook) << "\n";
    return kExitNotWritten;
  }
  const SheetNames sheets = WorkbookSheetNames(bytes, kind);
  if (sheets.error != WorkbookError::kNone) {
    err << "mirn-convert: " << name << ": " << InMessageLanguage(WorkbookErrorMessage(sheets.error))
        << "\n";
    return kExitNotWritten;
  }
  for (const std::string& sheet : sheets.names) out << sheet << '\n';
  return kExitOk;
}

// The entry of `names` that is `name`, the first if several are.
std::optional<std::size_t> FindName(const TextList& names, const std::string& utf8_name) {
  const std::optional<std::string> name = Cp932FromUtf8(utf8_name);
  if (!name) return std::nullopt;
  for (std::size_t i = 0; i < names.Count(); ++i) {
    if (names.Text(i) == *name) return i;
  }
  return std::nullopt;
}

// True, with the message written, when `dest` is the file `source` names
// (standard input for "-"): the source is never replaced by its own
// conversion, which would lose it.
bool RefusedOntoSource(const std::string& source, const std::string& dest, std::ostream& err,
                       FileStore& files) {
  if (dest == kStandardStreamName) return false;
  const std::string source_file = source == kStandardStreamName ? "/dev/stdin" : source;
  // Only a regular file is replaced; a terminal or a pipe read and written
  // at once (`- /dev/stdout` at a terminal) loses nothing.
  FileStatus status;
  if (files.Status(source_file, &status) != 0 || status.kind != FileKind::kRegular ||
      !IsSameFile(files, source_file, dest)) {
    return false;
  }
  err << "mirn-convert: " << dest << ": " << Say(Msg::kOntoSource) << "\n";
  return true;
}

// True, with the message written, when `dest` is one of the program's own
// files: a settings file the command may use (the one --settings names, or
// either place of the program's own), its backup or lock, or the state file.
bool RefusedOntoOwnFile(const std::string& dest, const std::optional<std::string>& settings,
                        std::ostream& err, FileStore& files) {
  if (dest == kStandardStreamName) return false;
  std::vector<std::string> settings_files = SettingsFilePlaces(ProgramDirectory(files));
  if (settings) settings_files.insert(settings_files.begin(), *settings);
  const OwnFile own = OwnFileAt(files, dest, settings_files, StateFileName());
  if (own == OwnFile::kNone) return false;
  err << "mirn-convert: " << dest << ": " << Say(Msg::kOntoOwnFile, {OwnFileShown(own)}) << "\n";
  return true;
}

// The plan of the items the command line asks for (core/commands/batch_plan),
// taken into data, its notes told; nothing when it stops the command, with
// the exit status in *refused.
std::optional<BatchPlan> PlannedItems(const Options& options, SharedData& data,
                                      const TextList& names, std::optional<std::size_t> format,
                                      std::ostream& err, int* refused) {
  BatchItemsAsked asked;
  if (format) asked.format = StoredFormatAsked{*FormatOfEntry(data, *format), names.Text(*format)};
  if (options.columns) asked.columns = ColumnsAsked(options);
  asked.names = options.names;
  asked.to = options.to;
  BatchPlan plan = PlanBatchItems(data, asked);
  if (plan.wide_record > 0) {
    // No marker holds a column past 99: the items stop there, and say so.
    err << "mirn-convert: "
        << Say(Msg::kWideRecordOne, {std::to_string(plan.wide_record),
                                     std::to_string(kMaxListedFields),
                                     std::to_string(plan.wide_record - kMaxListedFields)})
        << "\n";
  }
  if (plan.trouble == BatchPlanTrouble::kFormatRecipesUnreadable) {
    err << "mirn-convert: " << data.IniFileName << ": "
        << Say(Msg::kFormatRecipesUnreadable,
               {*options.format, FormatTwoDigits(static_cast<std::int64_t>(asked.format->number)),
                kItemsSection})
        << "\n";
    *refused = kExitNotWritten;
    return std::nullopt;
  }
  data.Recipes = plan.recipes;
  data.DstKind = plan.kind;
  // The kind was not on the command line: said, so that it is seen.
  if (plan.kind_of_format && options.progress != ProgressMode::kQuiet &&
      plan.kind != DestKind::kMrs) {
    err << "mirn-convert: " << Say(Msg::kFormatKind, {*options.format, DestKindWord(plan.kind)})
        << '\n';
  }
  if (plan.trouble == BatchPlanTrouble::kTooManyNames) {
    TellTooManyNames(options, plan.item_count, err);
    *refused = kExitUsage;
    return std::nullopt;
  }
  return plan;
}

// The --columns list of options.columns_list, a column given by its heading
// among data's headings; nothing, with the text that names no column in
// *unknown, when one names none.
std::optional<ColumnList> ColumnsByHeading(const Options& options, const ConversionSource& data,
                                           std::string* unknown) {
  const std::vector<std::string> headings = Headings(data);
  const auto column_of = [&headings](const std::string& text) -> std::optional<std::size_t> {
    const std::optional<std::string> name = Cp932FromUtf8(text);
    return name ? ColumnOfNumberOrHeading(*name, headings) : std::nullopt;
  };
  bool wrong_step = false;
  return ParseColumnList(*options.columns_list, JoinSeparator(options), column_of, unknown,
                         &wrong_step);
}

// The command; `file` is kept naming the file being worked on, for the
// message when memory runs out.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileStore& files, std::string& file);

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunConvertCommand(args, out, err, SystemFileStore());
}

int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      FileStore& files) {
  SetMessageLanguage(LanguageOfEnvironment());
  std::string file;
  try {
    return RunConvert(args, out, err, files, file);
  } catch (const std::bad_alloc&) {
    err << "mirn-convert: " << file << ": " << Say(Msg::kOutOfMemory) << "\n";
    return kExitNotWritten;
  }
}

namespace {

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileStore& files, std::string& file) {
  Options options;
  std::string error;
  if (!ParseOptions(args, &options, &error)) {
    if (error.empty()) {
      out << Usage();
      return kExitOk;
    }
    err << "mirn-convert: " << error << "\n" << SeeHelp();
    return kExitUsage;
  }
  if (options.version) {
    out << VersionText("mirn-convert");
    return kExitOk;
  }

  if (options.source.list_sheets) return ListSheets(options.files[0], out, err, files);
  // A sheet named for a source without sheets would choose nothing: refused
  // before the source (or a settings file) is read.
  if (!options.source.reading.sheet.empty()) {
    if (const std::optional<SourceKind> kind = KindAtStart(options.files[0], files);
        kind && !IsWorkbook(*kind)) {
      TellNotAWorkbook(options.files[0], err);
      return kExitUsage;
    }
  }
  // Without headings (a --header, or the headings contact cards always
  // have) a --columns list holds numbers and "-" only.
  if (options.columns_list && !options.columns && !options.source.reading.heading &&
      !StartsAsCards(options.files[0], files)) {
    err << "mirn-convert: " << Say(Msg::kColumnsNotNumbers, {*options.columns_list}) << "\n"
        << SeeHelp();
    return kExitUsage;
  }

  SharedData data;
  VectorTextList names(VectorTextList::Selection::kSingle);
  if (options.list_formats) {
    if (!ReadStore(options, data, names, err, files)) return kExitNotWritten;
    for (std::size_t i = 0; i < names.Count(); ++i) out << Utf8FromCp932(names.Text(i)) << '\n';
    return kExitOk;
  }
  std::optional<std::size_t> format;
  if (options.format) {
    if (!ReadStore(options, data, names, err, files)) return kExitNotWritten;
    format = FindName(names, *options.format);
    if (!format) {
      err << "mirn-convert: " << data.IniFileName << ": "
          << Say(Msg::kNoFormatNamed, {*options.format}) << "\n"
          << Say(Msg::kStoredFormats);
      if (names.Count() == 0) err << Say(Msg::kNoneListed);
      err << '\n';
      for (std::size_t i = 0; i < names.Count(); ++i) {
        err << "  " << Utf8FromCp932(names.Text(i)) << '\n';
      }
      return kExitUsage;
    }
    if (const std::size_t stored = *FormatOfEntry(data, *format);
        !data.Formats.HasStoredItems(stored)) {
      // Without its key the format has no items: it would write lines of "".
      err << "mirn-convert: " << data.IniFileName << ": "
          << Say(Msg::kFormatWithoutItems,
                 {*options.format, FormatTwoDigits(static_cast<std::int64_t>(stored))})
          << "\n";
      return kExitNotWritten;
    }
  }

  if (options.files.size() > 1 &&
      (RefusedOntoSource(options.files[0], options.files[1], err, files) ||
       RefusedOntoOwnFile(options.files[1], options.settings, err, files))) {
    return kExitUsage;
  }
  StandardStreams streams(options.files[0],
                          options.files.size() > 1 ? options.files[1] : std::string());
  StreamDesktop desktop(err, data.SrcOpenError);
  TerminalProgress progress(err);
  data.ConvMode = options.tab ? kTabMode : kCommaMode;
  data.DstKind = options.to.value_or(DestKind::kMrs);
  data.SrcFileName = streams.SourceName();
  data.DstFileName = streams.DestName();
  // The streams are named as the user knows them, in the message language.
  const std::string input_shown = Say(Msg::kStandardInput);
  const std::string output_shown = Say(Msg::kStandardOutput);
  desktop.setFiles({{data.SrcFileName, streams.Shown(data.SrcFileName)},
                    {data.DstFileName, streams.Shown(data.DstFileName)},
                    {kStandardInputShown, input_shown},
                    {kStandardOutputShown, output_shown},
                    {input_shown, input_shown},
                    {output_shown, output_shown}});
  file = data.SrcFileName;
  data.SrcReading = options.source.reading;
  data.SrcReading.report_unmapped = !options.source.check;
  // Characters that became 〓 were reported at reading: the file is written,
  // but not as it stood.
  const auto finish = [&](const WriteReport& report) {
    if (const std::string warning =
            OddQuotesWarning(data, report.odd_quote_records, report.first_odd_quote);
        !warning.empty()) {
      err << streams.Shown(warning) << '\n';
    }
    for (const std::string& line : LeftOutWarnings(data)) err << streams.Shown(line) << '\n';
    // What a --to kind could not hold: the values are written as they stood.
    const std::vector<std::string> limits = KindLimitWarnings(data, report.kind_limits);
    for (const std::string& line : limits) err << streams.Shown(line) << '\n';
    // Standard output that did not take every byte, told after the notes.
    if (!report.stream_error.ok()) {
      desktop.ShowMessage(StreamFailedMessage(report.stream_error), MessageIcon::kExclamation,
                          MessageButtons::kOk);
    }
    if (!report.written()) return kExitNotWritten;
    return report.ok() && data.SrcReading.unmapped_count == 0 &&
                   data.SrcReading.left_out_count == 0 && limits.empty()
               ? kExitOk
               : kExitWarnings;
  };
  // Columns given as numbers need nothing of the records beforehand: a file
  // read as its bytes stand is converted without reading it whole first.
  if (options.columns && RefusedTooManyNames(options, options.columns->size(), err)) {
    return kExitUsage;
  }
  if (options.columns && !options.source.check) {
    if (const std::optional<WriteReport> streamed = WriteDestFileFromSource(
            data, NamedColumnPlan(ColumnsAsked(options), options.names), data.DstFileName, desktop,
            SourceProgressFor(options.progress, progress), files, [&] {
              // Told as for the file read whole, once it was read.
              if (options.progress == ProgressMode::kQuiet) return;
              for (const std::string& note : ReadingNotes(data, options.source.reading)) {
                err << streams.Shown(note) << '\n';
              }
            })) {
      return finish(*streamed);
    }
  }
  // Items planned from record 1 or the headings (a format, columns named by
  // their headings, every field of record 1): a workbook or a file of cards
  // is converted as it is read, the plan made once its first records came.
  // Whatever the plan would tell or refuse is left to the whole reading.
  if (!options.columns && !options.source.check && !options.source.list_columns) {
    const ItemRecipes recipes_before = data.Recipes;
    const DestKind kind_before = data.DstKind;
    std::ostringstream plan_notes;
    const auto plan_of_start = [&](SharedData& start) -> std::optional<ColumnPlan> {
      if (options.columns_list) {
        std::string unknown;
        const std::optional<ColumnList> list = ColumnsByHeading(options, start, &unknown);
        if (!list || TooManyNames(options.names, list->columns.size())) return std::nullopt;
        return NamedColumnPlan(*list, options.names);
      }
      int refused = kExitOk;
      const std::optional<BatchPlan> plan =
          PlannedItems(options, start, names, format, plan_notes, &refused);
      if (!plan) return std::nullopt;
      return PlanFromItems(plan->items, start.Recipes);
    };
    if (const std::optional<WriteReport> streamed = WriteDestFileFromSource(
            data, plan_of_start, data.DstFileName, desktop,
            SourceProgressFor(options.progress, progress), files, [&] {
              // Told as for the file read whole, once it was read, and the
              // plan's notes after them.
              if (options.progress != ProgressMode::kQuiet) {
                for (const std::string& note : ReadingNotes(data, options.source.reading)) {
                  err << streams.Shown(note) << '\n';
                }
              }
              err << plan_notes.str();
            })) {
      return finish(*streamed);
    }
    // The whole reading plans again.
    data.Recipes = recipes_before;
    data.DstKind = kind_before;
  }
  if (!ReadSourceFile(data, data.SrcFileName, desktop, files)) return kExitNotWritten;
  // A sheet named for a source without sheets would choose nothing.
  if (!options.source.reading.sheet.empty() && !IsWorkbook(data.SrcReading.kind)) {
    TellNotAWorkbook(data.SrcFileName, err);
    return kExitUsage;
  }
  // The check's report says all on standard output.
  if (!options.source.check && options.progress != ProgressMode::kQuiet) {
    // Standard input is named as the user knows it.
    for (const std::string& note : ReadingNotes(data, options.source.reading)) {
      err << streams.Shown(note) << '\n';
    }
  }
  if (options.source.list_columns) return ListColumns(data, out);

  if (options.columns_list && !options.columns) {
    std::string unknown;
    std::optional<ColumnList> list = ColumnsByHeading(options, data, &unknown);
    if (!list) {
      err << "mirn-convert: " << Say(Msg::kColumnsNotAColumn, {unknown}) << "\n";
      ListHeadings(Headings(data), err);
      return kExitUsage;
    }
    options.columns = std::move(list->columns);
    options.recipes = std::move(list->recipes);
  }

  if (options.columns && RefusedTooManyNames(options, options.columns->size(), err)) {
    return kExitUsage;
  }
  if (options.columns && !options.source.check) {
    return finish(WriteDestFile(data, NamedColumnPlan(ColumnsAsked(options), options.names),
                                data.DstFileName, desktop, ProgressFor(options.progress, progress),
                                files));
  }
  int refused = kExitOk;
  const std::optional<BatchPlan> plan = PlannedItems(options, data, names, format, err, &refused);
  if (!plan) return refused;
  const VectorTextList& items = plan->items;
  if (options.source.check) {
    int status = 0;
    if (!format && !options.columns && data.DstKind == DestKind::kMrs) {
      status = RunSourceCheck(data, {}, out);
    } else {
      const ColumnPlan columns = PlanFromItems(items, data.Recipes);
      SourceCheck check = CheckAssignment(data, items, columns);
      CheckKindValues(data, columns, data.DstKind, check);
      status = PrintSourceCheck(check, out);
    }
    // Advice, not a fault: record 1 is converted as the command asks.
    if (RecordOneLooksLikeHeadings(data)) out << Say(Msg::kLooksLikeHeadings) << '\n';
    return status;
  }
  const int status = finish(WriteDestFile(data, items, data.DstFileName, desktop,
                                         ProgressFor(options.progress, progress), files));
  // The fields of record 1 past the items' last column were left out: a
  // warning, as a value lost is.
  return status == kExitOk && plan->wide_record > 0 ? kExitWarnings : status;
}

}  // namespace

}  // namespace mirn
