// Every message of the batch command, in one catalogue: an id per message
// with its English and its Japanese text, the values put in by position
// ({1}, {2}, ...). The command speaks Japanese under a Japanese locale (the
// first of LC_ALL, LC_MESSAGES and LANG that is set starts with "ja") and
// English under any other.
//
// The windows' own texts that reach the command as text (a message box's
// text, with a reason of core/platform/file_error.h in it) stay the
// windows' Japanese, byte for byte: the Japanese catalogue is those texts,
// and the English catalogue is keyed by them, as gettext keys a catalogue by
// the original text. What comes as values (a reason of a FileError, the
// readers' notes, the check report) is worded by each language's table.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "core/formats/format_file_texts.h"
#include "core/settings/own_files.h"

namespace mirn {

enum class LeftOutKind;  // core/read/left_out_note.h
struct ReportWords;      // core/convert/source_check.h
struct FileError;        // core/platform/file_error.h

enum class Language { kEnglish, kJapanese };

// The language of the locale the variables name (each may be null or empty:
// not set).
Language LanguageOfLocale(const char* lc_all, const char* lc_messages, const char* lang);
// The same, of the process's environment.
Language LanguageOfEnvironment();

// The language the messages take from now on; English until it is set.
void SetMessageLanguage(Language language);
Language MessageLanguage();

enum class Msg {
  // The command line.
  kSeeHelp,
  kUnknownOption,
  kNeedsValue,
  kColumnsNeedsList,
  kNamesNotCp932,
  kNamesTooLong,
  kJoinSepNotCp932,
  kJoinSepLineBreak,
  kToNotAKind,
  kListSheetsAlone,
  kListColumnsAlone,
  kJoinSepIsForColumns,
  kNotAStep,
  kListFormatsAlone,
  kColumnsOrFormat,
  kSettingsIsForFormat,
  kCheckOneSource,
  kSourceAndDest,
  kRulesNotARule,
  kSheetNeedsName,
  kEncodingNotAnEncoding,
  kTooManyNames,
  kSheetOfNoWorkbook,
  kColumnsNotNumbers,
  kColumnsNotAColumn,
  // Lists told on standard error.
  kHeadingsOfSource,
  kStoredFormats,
  kNoneListed,
  // The formats and the destination.
  kNoFormatNamed,
  kFormatWithoutItems,
  kFormatRecipesUnreadable,
  kOntoSource,
  kOntoOwnFile,
  kOwnSettingsFile,
  kOwnSettingsBackup,
  kOwnSettingsLock,
  kOwnStateFile,
  kNotAWorkbook,
  kWideRecordOne,
  // The settings file as read.
  kNoSettingsFile,
  kTooManyFormats,
  kFormatListDamaged,
  kUnplacedLines,
  kSettingsNotText,
  kSettingsNotRegular,
  kSettingsUnreadable,
  // The reading notes and warnings.
  kReadAsEncoding,
  kReadByRules,
  kSplitAtTabs,
  kJoinedRecords,
  kLooksLikeHeadings,
  kFormatKind,
  kOddQuotesAdvice,
  kOddQuotes,
  kWarning,
  kKindLimit,
  kEncodingCp932,
  kEncodingUtf8Bom,
  kMirnRules,
  kSheetRules,
  // --help around the synopsis and the options.
  kHelpDescription,
  kHelpOptions,
  kHelpTail,
  // Progress, streams.
  kProgressOfTotal,
  kProgressSoFar,
  kStandardInput,
  kStandardOutput,
  kStandardError,
  kNotWritten,
  // The windows' texts, keyed by their Japanese.
  kCannotOpen,
  kCannotRead,
  kOutOfMemory,
  kNoFileName,
  kWorkbookDamaged,
  kWorkbookEncrypted,
  kWorkbookTooLarge,
  kWorkbookNoSheet,
  kWorkbookNoSheetNamed,
  kWorkbookSheets,
  kWorkbookUnsupported,
  kUnmapped,
  kUnmappedCount,
  kUnmappedPlace,
  kUnmappedInHeadings,
  kMoreCharacters,
  kMorePlaces,
  kDestNotComplete,
  kDestNotReplaced,
  kDestNotMade,
  kMissingColumns,
  kLimitNameUnsplit,
  kLimitPostalNotSeven,
  kLimitUndefinedBytes,
  kSystemReason,
  kCount,  // not a message
};

struct CatalogueEntry {
  Msg id;
  std::string_view english;
  std::string_view japanese;
};

// The whole catalogue, in the order of Msg.
std::span<const CatalogueEntry> Catalogue();

// Message `id` in `language`, or in the message language.
std::string Say(Language language, Msg id, std::initializer_list<std::string_view> values = {});
std::string Say(Msg id, std::initializer_list<std::string_view> values = {});

// One line of the windows' Japanese (a sentence of a message box, a reason
// of a FileError) in the message language: itself in Japanese; in English
// the catalogue's English of the first entry it matches, the values taken
// from where the entry's Japanese has its placeholders, or a FileError's
// English for a reason. A line none matches (a file name, a value) stays.
std::string InMessageLanguage(const std::string& japanese_line);

// The words of the reader's notes and of the check report in `language`:
// for Japanese the windows' own (core/read/left_out_note.h,
// kJapaneseReportWords).
std::string_view NoteWording(Language language, LeftOutKind kind);
const ReportWords& ReportWordsOf(Language language);

// Why `error` happened, in the message language: FileError's Japanese (for
// a file to be read, JapaneseForOpening) or its English.
std::string ReasonInMessageLanguage(const FileError& error, bool opening = false);

// The line about the settings file `ini_file` as `formats` were read from it
// (after "mirn-convert: ", without its line end), and whether the formats
// can be used.
FormatFileNote FormatFileNoteOf(const NamedFormats& formats, const std::string& ini_file);

// "the settings file", ...: one of the program's own files, for a refusal.
std::string OwnFileShown(OwnFile file);

}  // namespace mirn
