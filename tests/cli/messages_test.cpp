/*
 * Holds the English and Japanese wordings of the command's messages, the reader's notes and the
 * check report against each other. HasJapanese tells whether a text is in the right language, and
 * Placeholders whether both wordings take the same values. Some tests pass the language to the
 * call; the last two set it with a ScopedMessageLanguage, for the calls of Say and
 * InMessageLanguage that take none. The Japanese texts made by the core functions are the
 * reference: the catalogue has to repeat them word for word, and InMessageLanguage has to find the
 * English from the finished Japanese text alone.
 */
#include "cli/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <set>

#include "core/convert/source_check.h"
#include "core/read/left_out_note.h"
#include "core/read/source_kind.h"
#include "core/platform/file_error.h"
#include "core/settings/own_files.h"
#include "core/text/fill_in.h"
#include "core/sheets/workbook.h"
#include "core/commands/take_source_bytes.h"
#include "core/commands/write_dest_file.h"
#include "tests/support/japanese_text.h"
#include "tests/support/message_locale.h"

namespace mirn {
namespace {

using testing::HasJapanese;

// The placeholders of a text, {1} to {9}.
std::set<char> Placeholders(std::string_view text) {
  // A set forgets order and repeats, so wordings that place or repeat their values differently
  // still compare equal: "{2} of {1}, {2} again" gives 1 and 2.
  std::set<char> found;
  // The bound is written as i + 2 because the size is unsigned: size() - 2 would wrap round for a
  // text shorter than two characters. One digit stands between the braces, so {0} and {10} are not
  // collected.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '{' && text[i + 2] == '}' && text[i + 1] >= '1' && text[i + 1] <= '9') {
      found.insert(text[i + 1]);
    }
  }
  return found;
}

TEST(Catalogue, EveryMessageHasBothTextsWithTheSamePlaceholders) {
  const auto catalogue = Catalogue();
  // Stops the test at once on a wrong size. Together with the id check in the loop it proves that
  // each id below kCount has exactly one entry, in the order of the enumeration.
  ASSERT_EQ(catalogue.size(), static_cast<std::size_t>(Msg::kCount));
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const CatalogueEntry& entry = catalogue[i];
    SCOPED_TRACE(entry.english);
    // The position has to be the id's own number; an entry put in out of order fails here even
    // when both its texts are right.
    EXPECT_EQ(static_cast<std::size_t>(entry.id), i);
    EXPECT_FALSE(entry.english.empty());
    EXPECT_FALSE(entry.japanese.empty());
    EXPECT_FALSE(HasJapanese(entry.english));
    EXPECT_TRUE(HasJapanese(entry.japanese)) << entry.japanese;
    EXPECT_EQ(Placeholders(entry.english), Placeholders(entry.japanese));
  }
}

// The reader's notes and the check report: every wording in both languages,
// with the same values.
TEST(Catalogue, EveryNoteAndReportLineHasBothWordingsWithTheSameValues) {
  // Goes by number up to kCount, so a kind added before kCount is tested without a change here,
  // and fails until it has both wordings.
  for (std::size_t k = 0; k < static_cast<std::size_t>(LeftOutKind::kCount); ++k) {
    const auto kind = static_cast<LeftOutKind>(k);
    const std::string_view english = NoteWording(Language::kEnglish, kind);
    const std::string_view japanese = NoteWording(Language::kJapanese, kind);
    SCOPED_TRACE(japanese);
    // The wording chosen by language and the one from JapaneseWording are two ways to the same
    // text and must not drift apart.
    EXPECT_EQ(japanese, JapaneseWording(kind));
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(HasJapanese(english)) << english;
    EXPECT_TRUE(HasJapanese(japanese));
    EXPECT_EQ(Placeholders(english), Placeholders(japanese)) << english;
  }
  using Words = std::string_view ReportWords::*;
  // Pointers to members let one loop read the same field from both languages' words. The list is
  // kept by hand: a text added to ReportWords is compared only once it is added here too. The
  // limits and the names of kinds, encodings and rules are looked up by value and have their own
  // checks below.
  const Words lines[] = {
      &ReportWords::file_kind,      &ReportWords::file_kind_sheet, &ReportWords::encoding,
      &ReportWords::rules,          &ReportWords::records,         &ReportWords::joined,
      &ReportWords::field_counts,   &ReportWords::other_width,     &ReportWords::too_wide,
      &ReportWords::short_records,  &ReportWords::odd_quotes,      &ReportWords::unclosed_quotes,
      &ReportWords::bad_postal,     &ReportWords::bad_postal7,     &ReportWords::bad_phone,
      &ReportWords::empty_name,     &ReportWords::repeated,        &ReportWords::unmapped,
      &ReportWords::left_out,       &ReportWords::clean,           &ReportWords::record,
      &ReportWords::heading_line,   &ReportWords::width_place,     &ReportWords::short_place,
      &ReportWords::field_place,    &ReportWords::item_place,      &ReportWords::repeated_place,
      &ReportWords::unmapped_place, &ReportWords::more_places,     &ReportWords::more_characters};
  const ReportWords& english = ReportWordsOf(Language::kEnglish);
  const ReportWords& japanese = ReportWordsOf(Language::kJapanese);
  // Compares addresses, not texts: the Japanese words have to be the one shared object, not an
  // equal copy.
  EXPECT_EQ(&japanese, &kJapaneseReportWords);
  for (const Words words : lines) {
    SCOPED_TRACE(japanese.*words);
    EXPECT_FALSE(HasJapanese(english.*words)) << english.*words;
    EXPECT_TRUE(HasJapanese(japanese.*words));
    EXPECT_EQ(Placeholders(english.*words), Placeholders(japanese.*words)) << english.*words;
  }
  // Indexed by the number of the LayoutLimit, so it needs one id for each limit, in the order of
  // that enumeration.
  const Msg kLimitIds[] = {Msg::kLimitNameUnsplit, Msg::kLimitPostalNotSeven,
                           Msg::kLimitUndefinedBytes};
  for (std::size_t limit = 0; limit < kLayoutLimitCount; ++limit) {
    EXPECT_FALSE(HasJapanese(english.kind_limits[limit]));
    // A limit's report line is its headline with one value slot put after it, in both languages.
    // The Japanese headline comes from KindLimitHeadline, the English one from the catalogue.
    EXPECT_EQ(japanese.kind_limits[limit],
              std::string(KindLimitHeadline(static_cast<LayoutLimit>(limit))) + "{1}");
    EXPECT_EQ(english.kind_limits[limit], Say(Language::kEnglish, kLimitIds[limit]) + "{1}");
  }
  for (const SourceKind kind : {SourceKind::kXlsx, SourceKind::kOds, SourceKind::kXls,
                                SourceKind::kVcard}) {
    EXPECT_FALSE(HasJapanese(english.kind_name(kind)));
    EXPECT_EQ(japanese.kind_name(kind), SourceKindName(kind));
  }
  for (const SourceEncoding encoding : {SourceEncoding::kCp932, SourceEncoding::kUtf8Bom}) {
    EXPECT_FALSE(HasJapanese(english.encoding_name(encoding)));
    EXPECT_EQ(japanese.encoding_name(encoding), EncodingName(encoding));
  }
  EXPECT_FALSE(HasJapanese(english.rules_name(SourceRules::kMirn)));
}

// A note's values stand where each language puts them; an encoding is
// named in the language's words.
TEST(Catalogue, ANoteIsWordedWithItsValues) {
  // The last value is an encoding rather than a finished name, so the same note can read シフトJIS in
  // one language and Shift-JIS in the other. The charset "X-SJIS" is the card's own text and stays
  // as it is.
  const LeftOutNote note{LeftOutKind::kCardCharsetUnknownNamed,
                         {"3", "12", "X-SJIS", EncodingValue(SourceEncoding::kCp932)}};
  EXPECT_EQ(JapaneseText(note),
            "連絡先 3 件目 (12 行目): 文字コード「X-SJIS」を知らないので、シフトJIS (CP932) として読みました");
  // The function that names encodings is passed beside the wording; both have to be of the same
  // language, or the sentence comes out mixed.
  EXPECT_EQ(NoteInWording(note, NoteWording(Language::kEnglish, note.kind),
                          ReportWordsOf(Language::kEnglish).encoding_name),
            "contact 3 (line 12): the charset \"X-SJIS\" is not known, so the value was read as "
            "Shift-JIS (CP932)");
  // The total is 2 but one note is given, so the heading says 2, the note follows, and the
  // remaining 2 - 1 = 1 becomes the line "1 more".
  EXPECT_EQ(LeftOutReportLines(2, {note}, ReportWordsOf(Language::kEnglish)),
            (std::vector<std::string>{
                "places that could not be read, or not as they stand: 2",
                "  contact 3 (line 12): the charset \"X-SJIS\" is not known, so the value was read "
                "as Shift-JIS (CP932)",
                "  1 more"}));
}

// Where a count is 1 the English still reads right: no "1 fields" or
// "1 more characters".
TEST(Catalogue, TheEnglishCountsReadRightForOne) {
  std::vector<std::string> lines;
  // Each pass puts the 1 in another place: first the common count is 1 and the other record has 2
  // fields, then the common count is 2 and the other record has 1.
  for (const std::size_t common : {1, 2}) {
    SourceCheck check;
    check.record_count = 3;
    check.least_fields = 1;
    check.common_fields = common;
    check.most_fields = 2;
    check.other_width.Add({3, 3 - common});  // a record of the other count: 2, or 1
    // Two characters are counted and one is listed, which leaves exactly one over.
    check.unmapped_count = 2;
    check.unmapped = {{1, 1, U'\U0001F600'}};
    for (std::string& line : CheckReportLines(check, true, ReportWordsOf(Language::kEnglish))) {
      lines.push_back(std::move(line));
    }
  }
  lines.push_back(Say(Language::kEnglish, Msg::kWideRecordOne, {"100", "99", "1"}));
  lines.push_back(Say(Language::kEnglish, Msg::kMoreCharacters, {"1"}));
  // The 1 has to stand at the start or after something that is not a digit, so "1 fields" and "1
  // more characters" match while "21 fields" does not.
  const std::regex one_plural(R"((^|\D)1 (more )?(fields|characters|records)\b)");
  for (const std::string& line : lines) {
    EXPECT_FALSE(std::regex_search(line, one_plural)) << line;
  }
}

// The charsets of contact cards, in the words of either report.
TEST(Catalogue, TheCardsCharsetsAreNamedInEitherLanguage) {
  // The numbers are the uses, then how many of them were quoted-printable, then base64. 1 of 3
  // reads as "partly", 2 of 2 is named without it, and a 0 is not mentioned.
  const std::vector<CharsetUse> uses = {{EncodingName(SourceEncoding::kCp932), 3, 1, 0},
                                        {"ISO-8859-1", 2, 2, 2}};
  EXPECT_EQ(CharsetsText(uses), "シフトJIS (CP932)（一部 quoted-printable）、ISO-8859-1（quoted-printable、base64）");
  // Without words of its own, CharsetsText speaks Japanese.
  EXPECT_EQ(CharsetsText(uses, ReportWordsOf(Language::kJapanese).charsets), CharsetsText(uses));
  EXPECT_EQ(CharsetsText(uses, ReportWordsOf(Language::kEnglish).charsets),
            "Shift-JIS (CP932) (partly quoted-printable), ISO-8859-1 (quoted-printable, base64)");
}

TEST(Catalogue, ValuesArePutInByPosition) {
  EXPECT_EQ(FillIn("{2} of {1}, {2} again", {"a", "b"}), "b of a, b again");
  // Both languages get the values in the same order, names first and items second. The Japanese
  // sentence mentions the items first, which works because slots go by number and not by place.
  EXPECT_EQ(Say(Language::kEnglish, Msg::kTooManyNames, {"4", "3"}), "--names: 4 names for 3 items");
  EXPECT_EQ(Say(Language::kJapanese, Msg::kTooManyNames, {"4", "3"}),
            "--names: 項目 3 個に名前が 4 個あります");
  // A value that looks like a placeholder is not filled in again.
  EXPECT_EQ(Say(Language::kEnglish, Msg::kUnknownOption, {"{1}"}), "unknown option: {1}");
}

TEST(LanguageOfLocale, TheFirstVariableSetDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language expected;
  };
  // The columns are in order of precedence. "C" counts as set and ends the search, so
  // LC_MESSAGES=C gives English even with a Japanese LANG. The language is read from the start of
  // the name: "ja" alone and "ja_JP.eucJP" are Japanese too.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, Language::kEnglish},
      {nullptr, nullptr, "C", Language::kEnglish},
      {nullptr, nullptr, "ja_JP.UTF-8", Language::kJapanese},
      {nullptr, nullptr, "ja", Language::kJapanese},
      {nullptr, nullptr, "en_US.UTF-8", Language::kEnglish},
      {nullptr, "ja_JP.eucJP", "C", Language::kJapanese},
      {nullptr, "C", "ja_JP.UTF-8", Language::kEnglish},
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::kEnglish},
      {"ja_JP.UTF-8", "C", "C", Language::kJapanese},
      // An empty variable is not set.
      {"", "", "ja_JP.UTF-8", Language::kJapanese},
      {"", "C.UTF-8", "ja_JP.UTF-8", Language::kEnglish},
  };
  for (const Case& c : cases) {
    // The unset variables are null pointers, which must not be streamed as text, so a dash is
    // printed for them.
    EXPECT_EQ(LanguageOfLocale(c.lc_all, c.lc_messages, c.lang), c.expected)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

// Every text of the windows that reaches standard error has its English:
// the box texts, the reasons of a FileError, the reader's lists.
TEST(Catalogue, EveryWindowTextTheCommandShowsHasItsEnglish) {
  // InMessageLanguage takes no language, so this object chooses it and has to live until the last
  // call in the test.
  const testing::ScopedMessageLanguage english(Language::kEnglish);
  std::vector<std::string> texts = {
      MissingColumnsMessage(12, {3, 4}),
      std::string(KindLimitHeadline(LayoutLimit::kNameUnsplit)),
      std::string(KindLimitHeadline(LayoutLimit::kPostalNotSeven)),
      std::string(KindLimitHeadline(LayoutLimit::kUndefinedBytes)),
      FileErrorOf(ENOENT).JapaneseForOpening(),
      FileErrorOf(12345).Japanese(),  // the system's own words in a Japanese sentence
  };
  for (const WorkbookError error :
       {WorkbookError::kDamaged, WorkbookError::kEncrypted, WorkbookError::kTooLarge,
        WorkbookError::kNoSheet, WorkbookError::kUnsupported}) {
    texts.push_back(WorkbookErrorMessage(error));
  }
  // A sheet's name is put after the message, and the text must still be recognised with that tail.
  // The name is in Latin letters so that it cannot itself be taken for untranslated Japanese.
  texts.push_back(WorkbookErrorMessage(WorkbookError::kNoSheet) + "「Bills」");
  // Walks the program's own codes by number, both ends included, so they have to stay without gaps
  // and kLastOwnCode has to be the last of them.
  for (int code = static_cast<int>(FileErrorCode::kNotRegularFile);
       code <= static_cast<int>(kLastOwnCode); ++code) {
    texts.push_back(OwnFileError(static_cast<FileErrorCode>(code)).Japanese());
  }
  // Starts at 1 because 0 is no error.
  for (int errnum = 1; errnum < 134; ++errnum) texts.push_back(FileErrorOf(errnum).Japanese());
  SourceReading reading;
  reading.unmapped_count = 5;
  reading.unmapped = {{0, 2, U'😀'}, {4, 1, U'𠮷'}};
  std::string unmapped = UnmappedMessage(reading);
  // Cuts the message into lines, since each is translated by itself. The last line has no newline:
  // find gives npos, min brings it back to the size, and the next start lies past the end.
  // "ab\ncd" gives "ab" with end 2, then "cd" with end 5, and start 6 ends the loop.
  for (std::size_t start = 0, end; start < unmapped.size(); start = end + 1) {
    end = std::min(unmapped.find('\n', start), unmapped.size());
    texts.push_back(unmapped.substr(start, end - start));
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string shown = InMessageLanguage(text);
    EXPECT_FALSE(HasJapanese(shown)) << shown;
  }
  // The values stand where the English puts them.
  EXPECT_EQ(InMessageLanguage(MissingColumnsMessage(12, {3, 4})),
            "records short of a column: 12 (the first is column 4 of line 3); the values were "
            "written empty");
  // The English found by way of the Japanese sentence has to be the one FileError gives directly.
  EXPECT_EQ(InMessageLanguage(FileErrorOf(ENOSPC).Japanese()), FileErrorOf(ENOSPC).English());
  // A line of no window text (a value, a file name) is left as it is.
  EXPECT_EQ(InMessageLanguage("住所録.csv"), "住所録.csv");
}

TEST(Catalogue, TheJapaneseIsTheWindowsOwnWords) {
  const testing::ScopedMessageLanguage japanese(Language::kJapanese);
  // The files' names in the messages have to be those of OwnFileJapanese; the checks below do the
  // same for catalogue entries whose text also exists in a core function, so a change on one side
  // alone fails here.
  for (const OwnFile own : {OwnFile::kSettings, OwnFile::kSettingsBackup, OwnFile::kSettingsLock,
                            OwnFile::kState}) {
    EXPECT_EQ(OwnFileShown(own), OwnFileJapanese(own));
  }
  EXPECT_EQ(Say(Msg::kMirnRules), RulesName(SourceRules::kMirn));
  EXPECT_EQ(Say(Msg::kSheetRules), RulesName(SourceRules::kSheet));
  EXPECT_EQ(Say(Msg::kEncodingCp932), EncodingName(SourceEncoding::kCp932));
  EXPECT_EQ(Say(Msg::kEncodingUtf8Bom), EncodingName(SourceEncoding::kUtf8Bom));
  EXPECT_EQ(Say(Msg::kOutOfMemory), kOutOfMemoryMessage);
  EXPECT_EQ(Say(Msg::kWorkbookDamaged), WorkbookErrorMessage(WorkbookError::kDamaged));
  EXPECT_EQ(Say(Msg::kWorkbookUnsupported), WorkbookErrorMessage(WorkbookError::kUnsupported));
  // The windows' texts pass as they stand.
  EXPECT_EQ(InMessageLanguage(MissingColumnsMessage(1, {2, 3})), MissingColumnsMessage(1, {2, 3}));
}

}  // namespace
}  // namespace mirn
