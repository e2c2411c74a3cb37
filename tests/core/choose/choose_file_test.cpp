/*
 * Runs the file chooser against a fake dialog that logs the calls made on it, so the tests can
 * compare whole sequences of steps as text. ChooseFile fills and places the dialog, shows it, and
 * hands back the name box or nothing; ChooseSourceFile and ChooseDestFile launch it for one mode,
 * and the destination launcher also stores its results in SharedData. That struct carries state
 * both ways: the conversion mode and source name shape the dialog, while the cancel flag,
 * destination name and kind come back out. ProposedDestName supplies the name that the destination
 * dialog starts with.
 */
#include "core/choose/choose_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/choose/file_types.h"
#include "core/commands/start_conversion.h"
#include "tests/support/fake_chooser.h"
#include "tests/support/recording_desktop.h"

namespace mirn {
namespace {

using testing::FakeChooser;
using testing::RecordingDesktop;
using Calls = std::vector<std::string>;

// Left, top, width and height. The expected "move 2085,1845" agrees with a chooser of 8265 by 4530
// centred here: 1500 + (9435 - 8265) / 2 = 2085 and 1500 + (5220 - 4530) / 2 = 1845. Changing this
// rectangle changes the move step in the tables below.
const WindowRect kMainWindow{1500, 1500, 9435, 5220};

// The whole call list is compared, so an extra, missing or reordered step fails. The list is
// cleared before it is filled, entry 0 is selected as soon as it exists, and the dialog is moved
// before it is shown.
TEST(ChooseFile, SourceChooserOrderOfSteps) {
  struct Case {
    const char* name;
    ConvMode conv_mode;
    // Empty means no earlier choice, and then no "name" step is expected at all. A previous name
    // is put in after the types are listed and the first one selected.
    std::string previous_source;
    Calls calls;
  };
  const Case cases[] = {
      {"comma, first use", kCommaMode, "",
       {"caption 変換元ファイル指定", "clear", "add テキスト(*.csv)", "select 0",
        "add 全ファイル(*.*)", "add Excel ブック(*.xlsx)", "add OpenDocument スプレッドシート(*.ods)",
        "add Excel 97-2003 ブック(*.xls)", "add vCard 連絡先(*.vcf)", "move 2085,1845", "show"}},
      {"TAB, first use", kTabMode, "",
       {"caption 変換元ファイル指定", "clear", "add テキスト(*.txt)", "select 0",
        "add 全ファイル(*.*)", "add Excel ブック(*.xlsx)", "add OpenDocument スプレッドシート(*.ods)",
        "add Excel 97-2003 ブック(*.xls)", "add vCard 連絡先(*.vcf)", "move 2085,1845", "show"}},
      {"the previous source replaces the pattern", kCommaMode, "MEIBO.CSV",
       {"caption 変換元ファイル指定", "clear", "add テキスト(*.csv)", "select 0",
        "add 全ファイル(*.*)", "add Excel ブック(*.xlsx)", "add OpenDocument スプレッドシート(*.ods)",
        "add Excel 97-2003 ブック(*.xls)", "add vCard 連絡先(*.vcf)", "name MEIBO.CSV",
        "move 2085,1845", "show"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedData data;
    data.ConvMode = c.conv_mode;
    data.SrcFileName = c.previous_source;
    FakeChooser chooser;
    RecordingDesktop desktop;
    ChooseFile(data, chooser, ChooserMode::kSource, kMainWindow, desktop);
    EXPECT_EQ(chooser.calls, c.calls);
  }
}

// The proposed name is built from the source, so DATA.CSV gives "name DATA.mrs". The conversion
// mode changes just the second type, *.csv or *.txt; the .mrs entry stays first and selected in
// both modes.
TEST(ChooseFile, DestChooserOrderOfSteps) {
  struct Case {
    ConvMode conv_mode;
    const char* source;
    Calls calls;
  };
  const Case cases[] = {
      {kCommaMode, "DATA.CSV",
       {"caption 変換先ファイル指定", "clear", "add テキスト(*.mrs)", "select 0",
        "add テキスト(*.csv)", "add 全ファイル(*.*)", "add vCard (*.vcf)",
        "add vCard 2.1 Shift-JIS (*.vcf)", "add CSV UTF-8 (*.csv)", "name DATA.mrs",
        "move 2085,1845", "show"}},
      {kTabMode, "MEIBO.TXT",
       {"caption 変換先ファイル指定", "clear", "add テキスト(*.mrs)", "select 0",
        "add テキスト(*.txt)", "add 全ファイル(*.*)", "add vCard (*.vcf)",
        "add vCard 2.1 Shift-JIS (*.vcf)", "add CSV UTF-8 (*.csv)", "name MEIBO.mrs",
        "move 2085,1845", "show"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SharedData data;
    data.ConvMode = c.conv_mode;
    data.SrcFileName = c.source;
    FakeChooser chooser;
    RecordingDesktop desktop;
    ChooseFile(data, chooser, ChooserMode::kDest, kMainWindow, desktop);
    EXPECT_EQ(chooser.calls, c.calls);
  }
}

TEST(ChooseFile, TheDestinationsFileTypeChoosesItsKind) {
  struct Case {
    std::size_t type;
    bool cancel;
    DestKind kind;
  };
  const Case cases[] = {
      {0, false, DestKind::kMrs},     {1, false, DestKind::kMrs},
      {2, false, DestKind::kMrs},     {3, false, DestKind::kVcard30},
      {4, false, DestKind::kVcard21}, {5, false, DestKind::kCsvUtf8},
      {3, true, DestKind::kCsvUtf8},  // cancelled: the kind stays as it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SharedData data;
    // A starting kind other than the kVcard30 of type 3 lets the cancelled case show that the
    // selected type was ignored.
    data.DstKind = DestKind::kCsvUtf8;
    FakeChooser chooser;
    chooser.cancel = c.cancel;
    chooser.chosen_type = c.type;
    RecordingDesktop desktop;
    ChooseDestFile(data, chooser, kMainWindow, desktop);
    EXPECT_EQ(data.DstKind, c.kind);
  }
}

// The launchers hand the chooser its mode with the caption: nothing reads
// the mode back out of the caption.
TEST(ChooseFile, TheLaunchersPassTheModeWithTheCaption) {
  struct Case {
    // Both launchers share this signature, so one loop can run them through a plain function
    // pointer.
    bool (*launch)(SharedData&, FileChooser&, const WindowRect&, Desktop&);
    ChooserMode mode;
    const char* caption;
  };
  const Case cases[] = {
      {ChooseSourceFile, ChooserMode::kSource, "caption 変換元ファイル指定"},
      {ChooseDestFile, ChooserMode::kDest, "caption 変換先ファイル指定"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    SharedData data;
    FakeChooser chooser;
    chooser.cancel = true;  // nothing is read
    RecordingDesktop desktop;
    c.launch(data, chooser, kMainWindow, desktop);
    EXPECT_EQ(chooser.mode, c.mode);
    // The caption has to be the very first call on the dialog, ahead of the clearing of its type
    // list.
    EXPECT_EQ(chooser.calls.front(), c.caption);
  }
}

// Centring alone would put a chooser of 8265 by 4530 near 9367,8235, partly off the screen. At 15
// units a pixel the screen is 15360 by 11520, so the position is held back to 15360 - 8265 = 7095
// and 11520 - 4530 = 6990.
TEST(ChooseFile, CentresOverTheMainWindowWithinTheScreen) {
  SharedData data;
  FakeChooser chooser;
  RecordingDesktop desktop;  // 1024 x 768 pixels
  ChooseFile(data, chooser, ChooserMode::kSource, {12000, 9000, 3000, 3000}, desktop);
  // The last call is "show", so the move is the one before it. A new step between the two would
  // shift this index.
  EXPECT_EQ(chooser.calls[chooser.calls.size() - 2], "move 7095,6990");
}

// One SharedData serves all three calls on purpose: the cancel flag outlives a call, so a
// confirmed choice has to reset it.
TEST(ChooseFile, ReturnsTheNameBoxOnOkAndNothingOnCancel) {
  SharedData data;
  FakeChooser chooser;
  RecordingDesktop desktop;
  chooser.typed = "typed.csv";
  EXPECT_EQ(ChooseFile(data, chooser, ChooserMode::kSource, kMainWindow, desktop), "typed.csv");
  EXPECT_FALSE(data.FileDlgCancelled);

  chooser.cancel = true;
  EXPECT_EQ(ChooseFile(data, chooser, ChooserMode::kSource, kMainWindow, desktop), std::nullopt);
  EXPECT_TRUE(data.FileDlgCancelled);

  chooser.cancel = false;
  EXPECT_EQ(ChooseFile(data, chooser, ChooserMode::kSource, kMainWindow, desktop), "typed.csv");
  EXPECT_FALSE(data.FileDlgCancelled) << "a confirmed choice clears an earlier cancel";
}

TEST(ChooseDestFile, TakesTheResultEvenWhenCancelled) {
  SharedData data;
  data.SrcFileName = "meibo.csv";
  FakeChooser chooser;
  RecordingDesktop desktop;

  EXPECT_TRUE(ChooseDestFile(data, chooser, kMainWindow, desktop));
  // Nothing was typed, so the confirmed name is the one proposed from meibo.csv.
  EXPECT_EQ(data.DstFileName, "meibo.mrs");
  EXPECT_FALSE(data.FileDlgCancelled);

  chooser.cancel = true;
  EXPECT_FALSE(ChooseDestFile(data, chooser, kMainWindow, desktop));
  // Cancelling empties the destination name instead of keeping meibo.mrs from the call before.
  // Callers that need the old name must save it first.
  EXPECT_EQ(data.DstFileName, "");
  EXPECT_TRUE(data.FileDlgCancelled);
}

// The cut is made at the first dot after the last "/", so dots in directory names are left alone
// and A.B.CSV becomes A.mrs. A dot that begins the file name doesn't count: .hidden.csv is cut at
// its second dot, and .csv, having no other, gets .mrs appended.
TEST(ProposedDestName, BeforeTheFirstDotOfTheFileName) {
  struct Case {
    const char* source;
    const char* proposed;
  };
  const Case cases[] = {
      {"DATA.CSV", "DATA.mrs"},
      {"MEIBO.TXT", "MEIBO.mrs"},
      {"A.B.CSV", "A.mrs"},
      {"meibo", "meibo.mrs"},  // no "." at all: appended
      {"meibo.", "meibo.mrs"},
      {"名簿.csv", "名簿.mrs"},
      {"/home/mirn/data.2024/meibo.csv", "/home/mirn/data.2024/meibo.mrs"},
      {"../meibo.csv", "../meibo.mrs"},
      {"./A.B.CSV", "./A.mrs"},
      {"sub.dir/noext", "sub.dir/noext.mrs"},
      {".hidden.csv", ".hidden.mrs"},
      {".csv", ".csv.mrs"},
      {"*.csv", "*.mrs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(ProposedDestName(c.source), c.proposed);
  }
}

}  // namespace
}  // namespace mirn
