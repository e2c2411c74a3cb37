#include "core/formats/format_dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace mirn {
namespace {

TEST(PatternDialog, EachModeHasItsCaptionAndPrompt) {
  EXPECT_EQ(std::string(FormatDialogCaption(FormatMode::kRegister)), "書式の登録");
  EXPECT_EQ(std::string(FormatDialogPrompt(FormatMode::kRegister)),
            "登録書式名を入力または選択してください");
  EXPECT_EQ(std::string(FormatDialogCaption(FormatMode::kLoad)), "書式の読み込み");
  EXPECT_EQ(std::string(FormatDialogPrompt(FormatMode::kLoad)), "書式名を選択してください");
}

TEST(LoadCommandEnabled, OnlyWhenTheTitlesCountFormats) {
  struct Case {
    const char* titles;
    bool enabled;
  };
  const Case cases[] = {
      {"00", false},          // a store made empty and never rewritten
      {"", false},            // no titles value at all
      {"0", false},
      {"x1", false},          // no number: none counted
      {"02", true},           // rewritten without formats: the header alone
      {"04", true},
      {" 2", true},           // a blank before the digit is skipped
      {"060508", true},       // only the first two bytes count
      {"10", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadCommandEnabled(c.titles), c.enabled) << "titles «" << c.titles << "»";
  }
}

}  // namespace
}  // namespace mirn
