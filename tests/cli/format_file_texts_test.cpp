#include "core/formats/format_file_texts.h"

#include "cli/messages.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace mirn {
namespace {

// Every state of the settings file, in the batch command's words and the
// windows': the states that keep the formats from being read stop the
// batch command, and only a store read whole may be rewritten.
TEST(FormatFileTexts, EveryStateInBothLanguages) {
  struct Case {
    FormatFileState state;
    const char* batch_line;  // after "mirn-convert: ", @ for the file
    bool usable;
    const char* refusal;  // empty: the store may be rewritten
  };
  const Case cases[] = {
      {FormatFileState::kWhole, "@: no settings file here (no formats stored)", true, ""},
      {FormatFileState::kTooManyFormats,
       "@: warning: more than 11 formats are described; only the first 11 are read", true,
       "設定ファイルに１１個を超える書式があるため、設定ファイルを書き換えません。"},
      {FormatFileState::kDamaged,
       "@: warning: the list of formats is damaged; only the formats before the damage are read",
       true, "設定ファイルの書式の一覧が壊れているため、設定ファイルを書き換えません。"},
      {FormatFileState::kUnplacedLines,
       "@: warning: lines that are not in the layout of the formats are left out", true,
       "設定ファイルに読み取れない行があるため、設定ファイルを書き換えません。"},
      {FormatFileState::kNotText,
       "warning: @ is not Shift-JIS (CP932) text; the formats are read as far as they read", true,
       "設定ファイルがシフトJISのテキストではないため、設定ファイルを書き換えません。"},
      {FormatFileState::kNotRegular, "@: the settings file is not a regular file", false,
       "設定ファイルが通常のファイルではないため、読み書きしません。"},
      {FormatFileState::kOutOfMemory, "@: out of memory", false,
       "メモリが足りません。設定ファイルを読み込めないため、書き換えません。"},
      {FormatFileState::kUnreadable, "@: cannot read the settings file", false,
       "設定ファイルを読めないため、設定ファイルを書き換えません。"},
  };
  const std::string file = "/app/Mirn.ini";
  SetMessageLanguage(Language::kEnglish);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch_line);
    NamedFormats formats;
    formats.FormatFile = c.state;
    std::string line = c.batch_line;
    line.replace(line.find('@'), 1, file);
    const FormatFileNote note = FormatFileNoteOf(formats, file);
    EXPECT_EQ(note.line, line);
    EXPECT_EQ(note.usable, c.usable);
    const std::optional<std::string> refusal = RewriteRefusalText(c.state, file);
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, std::nullopt);
    } else {
      EXPECT_EQ(refusal, c.refusal + ("\n" + file));
    }
    // Only the states that keep the store from being read have a message
    // of their own when the formats dialog opens.
    EXPECT_EQ(UnreadableFormatsText(formats, file).has_value(), !c.usable);
  }
}

}  // namespace
}  // namespace mirn
