// The answers the windows got about a source file (convert bare UTF-8, join
// quoted line breaks, which rules), remembered per file so that the same
// file asks once. The batch command remembers nothing: it is told.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/assignment/assignment_history.h"
#include "core/platform/file_store.h"
#include "core/read/source_reading.h"

namespace mirn {

struct SourceAnswers {
  ReadingAnswer bare_utf8 = ReadingAnswer::kAsk;  // kAsk: never answered
  ReadingAnswer join = ReadingAnswer::kAsk;
  RulesChoice rules = RulesChoice::kAuto;  // kAuto: never chosen
  bool operator==(const SourceAnswers&) const = default;
};

// Where the answers are kept.
class AnswerMemory {
 public:
  virtual ~AnswerMemory() = default;
  virtual SourceAnswers Recall(const std::string& file_name) = 0;
  // A memory that cannot be written costs only the convenience: nothing is
  // reported.
  virtual void Keep(const std::string& file_name, const SourceAnswers& answers) = 0;
};

// The sources whose answers are kept, the last used first.
inline constexpr std::size_t kRememberedSources = 32;
inline constexpr const char* kSourceAnswersSection = "SourceAnswers";

// The answers in the state file `state_file`, section "SourceAnswers": keys
// "1", "2", ..., each value three letters and the file's absolute name
// ("yns,/home/u/contacts.csv": UTF-8 converted, not joined, the spreadsheet
// rules; "-" for a question never answered, "a" for rules never chosen).
// `absolute` makes a file name absolute as the program opens it.
class StateFileAnswers : public AnswerMemory {
 public:
  StateFileAnswers(std::string state_file,
                   std::function<std::string(const std::string&)> absolute,
                   FileStore& files = SystemFileStore())
      : state_file_(std::move(state_file)), absolute_(std::move(absolute)), files_(files) {}

  SourceAnswers Recall(const std::string& file_name) override;
  void Keep(const std::string& file_name, const SourceAnswers& answers) override;

 private:
  std::string state_file_;
  std::function<std::string(const std::string&)> absolute_;
  FileStore& files_;
};

// The value kept for a file, and the answers and file name read back from
// one (nothing for a value in no such form).
std::string AnswersValue(const std::string& absolute_name, const SourceAnswers& answers);
std::optional<std::pair<std::string, SourceAnswers>> ParseAnswersValue(const std::string& value);

// The reading asked for with the answers remembered filled in where it
// would ask or choose by itself.
void ApplyAnswers(const SourceAnswers& remembered, SourceReading& reading);

// What to remember after a reading that found `found`, asked for as
// `asked`, with `remembered` known before.
SourceAnswers AnswersAfter(const SourceAnswers& remembered, const SourceReading& asked,
                           const SourceReading& found);

// An undo state of the field assignment window with the rules the source
// was read by first, so that one step takes back a change of rules.
AssignmentState StateWithRules(SourceRules rules, AssignmentState state);
SourceRules RulesOfState(const AssignmentState& state);
AssignmentState StateWithoutRules(AssignmentState state);

// The same with the sheet of a workbook read (its place from 0), so that one
// step takes back a change of sheet.
AssignmentState StateWithSheet(std::size_t sheet, AssignmentState state);
std::size_t SheetOfState(const AssignmentState& state);
AssignmentState StateWithoutSheet(AssignmentState state);

// The same with whether quoted line breaks were joined.
AssignmentState StateWithJoin(bool joined, AssignmentState state);
bool JoinOfState(const AssignmentState& state);
AssignmentState StateWithoutJoin(AssignmentState state);

struct ConversionSource;
class Desktop;

// Reads data's source again under `rules`: the encoding as found before, the
// questions as they were answered, the heading choice as it stands, and
// nothing reported twice; the rules are remembered for the file (with
// data.SrcAnswers). False, with data as it was, when the file cannot be read
// again (the reader said why).
bool ReadSourceAgainUnderRules(ConversionSource& data, SourceRules rules, Desktop& desktop,
                               FileStore& files = SystemFileStore());

// Reads data's source again under the rules it was read by, its quoted
// line breaks joined (`join`) or not, remembered for the file as the
// answer to the question about them.
bool ReadSourceAgainJoined(ConversionSource& data, bool join, Desktop& desktop,
                           FileStore& files = SystemFileStore());

// Reads data's workbook again on sheet `sheet` (its place from 0 in
// data.SrcReading.sheet_names), the heading choice as it stands. False,
// with data as it was, when it cannot be read (the reader said why).
bool ReadSourceAgainOnSheet(ConversionSource& data, std::size_t sheet, Desktop& desktop,
                            FileStore& files = SystemFileStore());

}  // namespace mirn
