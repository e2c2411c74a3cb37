/*
 * Turns the answers about a source into a state-file value and back, fills them into the next
 * reading, reads a source again under a changed choice, and marks undo states with the choice they
 * were made under. Before a reading, ApplyAnswers completes the request; after it, AnswersAfter
 * merges what was answered, for Keep to store. The functions that read again share data.SrcReading
 * as both request and result: they save it, set it for one reading, then put the request fields
 * back. The undo functions look only at the front entry, so stacked marks come off in reverse
 * order.
 */
#include "core/commands/source_answers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/commands/read_source_file.h"
#include "core/read/conversion_source.h"
#include "core/settings/state_file.h"

namespace mirn {
namespace {

char AnswerLetter(ReadingAnswer answer) {
  return answer == ReadingAnswer::kYes ? 'y' : answer == ReadingAnswer::kNo ? 'n' : '-';
}

std::optional<ReadingAnswer> AnswerOfLetter(char c) {
  if (c == 'y') return ReadingAnswer::kYes;
  if (c == 'n') return ReadingAnswer::kNo;
  if (c == '-') return ReadingAnswer::kAsk;
  return std::nullopt;
}

char RulesLetter(RulesChoice rules) {
  return rules == RulesChoice::kSheet ? 's' : rules == RulesChoice::kMirn ? 'm' : 'a';
}

std::optional<RulesChoice> RulesOfLetter(char c) {
  if (c == 's') return RulesChoice::kSheet;
  if (c == 'm') return RulesChoice::kMirn;
  if (c == 'a') return RulesChoice::kAuto;
  return std::nullopt;
}

}  // namespace

std::string AnswersValue(const std::string& absolute_name, const SourceAnswers& answers) {
  return std::string{AnswerLetter(answers.bare_utf8), AnswerLetter(answers.join),
                     RulesLetter(answers.rules), ','} +
         absolute_name;
}

// Only the comma at index 3 is checked, so a file name may hold commas itself. Five characters are
// the least: three letters, the comma and one character of name. One unknown letter rejects the
// whole value.
std::optional<std::pair<std::string, SourceAnswers>> ParseAnswersValue(const std::string& value) {
  if (value.size() < 5 || value[3] != ',') return std::nullopt;
  const std::optional<ReadingAnswer> bare_utf8 = AnswerOfLetter(value[0]);
  const std::optional<ReadingAnswer> join = AnswerOfLetter(value[1]);
  const std::optional<RulesChoice> rules = RulesOfLetter(value[2]);
  if (!bare_utf8 || !join || !rules) return std::nullopt;
  return std::make_pair(value.substr(4), SourceAnswers{*bare_utf8, *join, *rules});
}

// The state file is read at each call, so nothing is cached between calls. A file with no entry
// gives the default answers, the same as one never asked about.
SourceAnswers StateFileAnswers::Recall(const std::string& file_name) {
  const std::string name = absolute_(file_name);
  const StateFile state = StateFile::Read(files_, state_file_);
  for (const StateEntry& entry : state.Section(kSourceAnswersSection)) {
    const auto parsed = ParseAnswersValue(entry.value);
    if (parsed && parsed->first == name) return parsed->second;
  }
  return {};
}

// Rewrites the section with this file in front and the others behind in their old order, so that
// the entry falling off the end is the one unused longest.
void StateFileAnswers::Keep(const std::string& file_name, const SourceAnswers& answers) {
  const std::string name = absolute_(file_name);
  StateFile state = StateFile::Read(files_, state_file_);
  // A state that could not be read is not written back.
  if (!state.read_error().ok()) return;
  // A source that was asked nothing leaves the state as it is.
  const bool nothing = answers == SourceAnswers();
  bool known = false;
  StateEntries entries;
  if (!nothing) entries.push_back({"1", AnswersValue(name, answers)});
  for (const StateEntry& entry : state.Section(kSourceAnswersSection)) {
    // The new entry counts towards the limit: with 32 others stored, 31 of them stay.
    if (entries.size() == kRememberedSources) break;
    const auto parsed = ParseAnswersValue(entry.value);
    if (parsed && parsed->first == name) known = true;
    // The file's own old entry is skipped so that it stands once, and values that do not parse are
    // dropped whenever the section is rewritten.
    if (!parsed || parsed->first == name) continue;
    // Keys are numbered anew: behind a new entry "1" the first old one becomes "2"; when an entry
    // is only taken out, it becomes "1".
    entries.push_back({std::to_string(entries.size() + 1), entry.value});
  }
  // Default answers for a file that has an entry go on to the save, which removes that entry.
  if (nothing && !known) return;
  // A name the state file cannot hold (a line break in it) is not kept.
  if (state.SetSection(kSourceAnswersSection, entries)) state.Save(files_);
}

// What the reading already asks for outright wins over what is remembered; only open questions are
// filled in.
void ApplyAnswers(const SourceAnswers& remembered, SourceReading& reading) {
  if (reading.bare_utf8 == ReadingAnswer::kAsk) {
    if (remembered.bare_utf8 != ReadingAnswer::kAsk) reading.bare_utf8 = remembered.bare_utf8;
  }
  if (reading.join_quoted_lines == ReadingAnswer::kAsk) {
    if (remembered.join != ReadingAnswer::kAsk) reading.join_quoted_lines = remembered.join;
  }
  if (reading.rules == RulesChoice::kAuto) reading.rules = remembered.rules;
}

SourceAnswers AnswersAfter(const SourceAnswers& remembered, const SourceReading& asked,
                           const SourceReading& found) {
  SourceAnswers answers = remembered;
  if (found.bare_utf8_answer != ReadingAnswer::kAsk) answers.bare_utf8 = found.bare_utf8_answer;
  if (found.join_answer != ReadingAnswer::kAsk) answers.join = found.join_answer;
  // Taken from the request, not from found.rules_used: rules the reader picked by itself are no
  // choice to remember.
  if (asked.rules != RulesChoice::kAuto) answers.rules = asked.rules;
  return answers;
}

namespace {

// Entries that stand before the items; each is compared by its first 10
// bytes like an item's name, so a change of rules counts as a step.
constexpr const char* kMirnRulesEntry = "rules:mirn";
constexpr const char* kSheetRulesEntry = "rules:shee";
// Padded with spaces to ten bytes, the length of the other marks.
constexpr const char* kJoinedEntry = "join:yes  ";
constexpr const char* kNotJoinedEntry = "join:no   ";

}  // namespace

AssignmentState StateWithRules(SourceRules rules, AssignmentState state) {
  state.insert(state.begin(), rules == SourceRules::kSheet ? kSheetRulesEntry : kMirnRulesEntry);
  return state;
}

SourceRules RulesOfState(const AssignmentState& state) {
  return !state.empty() && state.front() == kSheetRulesEntry ? SourceRules::kSheet
                                                             : SourceRules::kMirn;
}

// Takes off the first entry whatever it is, unlike the sheet and join versions below, so the state
// must have come from StateWithRules.
AssignmentState StateWithoutRules(AssignmentState state) {
  if (!state.empty()) state.erase(state.begin());
  return state;
}

AssignmentState StateWithSheet(std::size_t sheet, AssignmentState state) {
  // "sheet" and five digits: ten bytes, compared like an item's name.
  char entry[16];
  // Sheet 2 gives "sheet00002"; the remainder keeps the number to five digits, and so the entry to
  // ten bytes.
  std::snprintf(entry, sizeof entry, "sheet%05zu", sheet % 100000);
  state.insert(state.begin(), entry);
  return state;
}

// A state without a sheet mark gives 0, the same as the first sheet.
std::size_t SheetOfState(const AssignmentState& state) {
  if (state.empty() || !state.front().starts_with("sheet")) return 0;
  return static_cast<std::size_t>(std::strtoul(state.front().c_str() + 5, nullptr, 10));
}

AssignmentState StateWithoutSheet(AssignmentState state) {
  if (!state.empty() && state.front().starts_with("sheet")) state.erase(state.begin());
  return state;
}

bool ReadSourceAgainOnSheet(ConversionSource& data, std::size_t sheet, Desktop& desktop,
                            FileStore& files) {
  // A full copy, because a successful reading replaces data.SrcReading, sheet names included;
  // `reading` below then refers to the new contents.
  const SourceReading before = data.SrcReading;
  if (sheet >= before.sheet_names.size()) return false;
  const bool failed_before = data.SrcOpenFailed;
  SourceReading& reading = data.SrcReading;
  // By its number (two sheets may share a name), unless a sheet is named
  // with that number: then by its name.
  const std::vector<std::string>& names = before.sheet_names;
  reading.sheet = std::to_string(sheet + 1);
  // SheetIndex tries names before numbers. With sheets "2" and "Data", place 1 would be asked for
  // as "2" and find the first sheet, so "Data" is asked for instead.
  if (std::find(names.begin(), names.end(), reading.sheet) != names.end()) {
    reading.sheet = names[sheet];
  }
  reading.ask_sheet = false;
  reading.heading = before.has_heading;
  reading.report_unmapped = false;
  if (!ReadSourceFileAsAsked(data, data.SrcFileName, desktop, files)) {
    data.SrcReading = before;
    data.SrcOpenFailed = failed_before;
    return false;
  }
  // What the next reading is asked stays as it was.
  reading.sheet = before.sheet;
  reading.ask_sheet = before.ask_sheet;
  reading.heading = before.heading;
  reading.report_unmapped = before.report_unmapped;
  return true;
}

namespace {

// Reads data's source again under `rules`, its quoted line breaks joined or
// not as `join` says (as answered before when it says nothing).
bool ReadAgain(ConversionSource& data, SourceRules rules, std::optional<bool> join, Desktop& desktop,
               FileStore& files) {
  const SourceReading before = data.SrcReading;
  const bool failed_before = data.SrcOpenFailed;
  SourceReading& reading = data.SrcReading;
  reading.rules = rules == SourceRules::kSheet ? RulesChoice::kSheet : RulesChoice::kMirn;
  // The encoding is settled from what was found, so the question about bare UTF-8 does not come up
  // again.
  reading.bare_utf8 =
      before.found == SourceEncoding::kUtf8 ? ReadingAnswer::kYes : ReadingAnswer::kNo;
  if (before.join_answer != ReadingAnswer::kAsk) reading.join_quoted_lines = before.join_answer;
  // Tests whether `join` holds a value, not whether it is true: a given false becomes kNo, and
  // only an absent one leaves the earlier answer in force.
  const std::optional<ReadingAnswer> join_told =
      join ? std::optional(*join ? ReadingAnswer::kYes : ReadingAnswer::kNo) : std::nullopt;
  if (join_told) reading.join_quoted_lines = *join_told;
  reading.heading = before.has_heading;
  reading.report_unmapped = false;
  if (!ReadSourceFileAsAsked(data, data.SrcFileName, desktop, files)) {
    data.SrcReading = before;
    data.SrcOpenFailed = failed_before;
    return false;
  }
  // What the next reading is asked stays as it was.
  ReadingAnswer join_answer = reading.join_answer;
  if (join_told) join_answer = *join_told;
  reading.bare_utf8 = before.bare_utf8;
  // A join choice just made stays in the request, while the rules go back to what was asked;
  // rules_used still tells which were applied.
  reading.join_quoted_lines = join_told ? *join_told : before.join_quoted_lines;
  reading.rules = before.rules;
  reading.heading = before.heading;
  reading.report_unmapped = before.report_unmapped;
  // The yes or no set above came from the encoding, not from the user, so the earlier answer is
  // restored before anything is remembered.
  reading.bare_utf8_answer = before.bare_utf8_answer;
  reading.join_answer = join_answer != ReadingAnswer::kAsk ? join_answer : before.join_answer;
  if (data.SrcAnswers != nullptr) {
    // Starts from the stored answers, so that a question not answered this time keeps its old
    // answer.
    SourceAnswers answers = data.SrcAnswers->Recall(data.SrcFileName);
    if (reading.bare_utf8_answer != ReadingAnswer::kAsk) answers.bare_utf8 = reading.bare_utf8_answer;
    if (reading.join_answer != ReadingAnswer::kAsk) answers.join = reading.join_answer;
    // Set after a change of joining too, so the rules then in use are remembered as chosen for the
    // file.
    answers.rules = rules == SourceRules::kSheet ? RulesChoice::kSheet : RulesChoice::kMirn;
    data.SrcAnswers->Keep(data.SrcFileName, answers);
  }
  return true;
}

}  // namespace

bool ReadSourceAgainUnderRules(ConversionSource& data, SourceRules rules, Desktop& desktop,
                               FileStore& files) {
  return ReadAgain(data, rules, std::nullopt, desktop, files);
}

bool ReadSourceAgainJoined(ConversionSource& data, bool join, Desktop& desktop, FileStore& files) {
  // Passes rules_used, since the requested rules may still be kAuto.
  return ReadAgain(data, data.SrcReading.rules_used, join, desktop, files);
}

AssignmentState StateWithJoin(bool joined, AssignmentState state) {
  state.insert(state.begin(), joined ? kJoinedEntry : kNotJoinedEntry);
  return state;
}

// False also when the front entry is no join mark, so a false alone does not prove that one is
// there.
bool JoinOfState(const AssignmentState& state) {
  return !state.empty() && state.front() == kJoinedEntry;
}

AssignmentState StateWithoutJoin(AssignmentState state) {
  if (!state.empty() && (state.front() == kJoinedEntry || state.front() == kNotJoinedEntry)) {
    state.erase(state.begin());
  }
  return state;
}

}  // namespace mirn
