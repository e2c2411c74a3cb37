/*
 * Runs the start of a conversion from the choice of a source, through its reading, to the choice
 * of a destination. ChooseSourceFile is tried alone first, then StartConversion as a whole, with a
 * scripted chooser in place of the user and a desktop that records the messages. What a start
 * leaves behind is checked in SharedData: the names, the records and the failure flag, which
 * outlive one start and so can carry over into the next.
 */
#include "core/commands/start_conversion.h"

#include <gtest/gtest.h>

#include "core/convert/source_check.h"
#include "core/settings/state_file.h"
#include "tests/support/fake_chooser.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ChooserClosing;
using testing::FakeChooser;
using testing::MemoryFileStore;
using testing::RecordingDesktop;
using testing::ScratchDir;
using Calls = std::vector<std::string>;

const WindowRect kMainWindow{1500, 1500, 9435, 5220};

TEST(ChooseSourceFile, ReadsAConfirmedSource) {
  ScratchDir dir;
  // The last CR LF ends record 2 and begins no third, so the count below is 2.
  const std::string file = dir.Write("meibo.csv", "a,b\r\nc,d\r\n");
  SharedData data;
  FakeChooser chooser;
  chooser.typed = file;
  RecordingDesktop desktop;

  EXPECT_TRUE(ChooseSourceFile(data, chooser, kMainWindow, desktop));

  EXPECT_EQ(data.SrcFileName, file);
  EXPECT_EQ(data.SrcLineCount(), 2u);
  EXPECT_FALSE(data.SrcOpenFailed);
  EXPECT_TRUE(desktop.messages.empty());
}

TEST(ChooseSourceFile, CancelLeavesTheNameEmptyAndReadsNothing) {
  SharedData data;
  data.SrcFileName = "before.csv";
  // One record from an earlier source: a cancel that cleared the records would show as 0 below,
  // and one that read a file would most likely change the count too.
  data.SrcLines = SourceLines::FromBytes("kept\r\n");
  FakeChooser chooser;
  chooser.cancel = true;
  RecordingDesktop desktop;

  EXPECT_FALSE(ChooseSourceFile(data, chooser, kMainWindow, desktop));

  EXPECT_EQ(data.SrcFileName, "");
  EXPECT_TRUE(data.FileDlgCancelled);
  EXPECT_EQ(data.SrcLineCount(), 1u) << "the records of the earlier source stay";
  EXPECT_FALSE(data.SrcOpenFailed);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_TRUE(desktop.busy_calls.empty());
}

TEST(ChooseSourceFile, ASourceThatCannotBeOpenedIsReported) {
  ScratchDir dir;
  SharedData data;
  FakeChooser chooser;
  // Nothing is written under this name, so the failure comes from opening the file and not from
  // its contents.
  chooser.typed = dir.File("missing.csv");
  RecordingDesktop desktop;

  EXPECT_FALSE(ChooseSourceFile(data, chooser, kMainWindow, desktop));

  EXPECT_TRUE(data.SrcOpenFailed);
  EXPECT_EQ(desktop.MessageTexts(),
            (Calls{"ファイルが開けません．" + dir.File("missing.csv") + "\nファイルが見つかりません。"}));
}

// The captions the chooser was shown under, in order: which choices the
// start made.
Calls Choices(const FakeChooser& chooser) {
  Calls shown;
  for (const std::string& call : chooser.calls) {
    // With position 0 as its limit, rfind tests for a prefix alone; 8 is the length of "caption "
    // with its space, so "caption 変換元ファイル指定" gives "変換元ファイル指定".
    if (call.rfind("caption ", 0) == 0) shown.push_back(call.substr(8));
  }
  return shown;
}

constexpr const char* kSource = "変換元ファイル指定";
constexpr const char* kDest = "変換先ファイル指定";

// Every way the start can end, for a source chosen and a source named.
TEST(StartConversion, EachWayItEnds) {
  struct Case {
    const char* name;
    std::optional<std::string> named;  // none: chosen
    // One entry for each time the chooser is shown: true is a cancel, false with a name picks that
    // name, and false with an empty name accepts the one proposed.
    std::vector<ChooserClosing> closings;
    StartEnd end;
    Calls choices;
    Calls messages;
    std::size_t records;  // read when the start ended
    std::string source_name;
    std::string dest_name;
  };
  const std::string open_refused = "ファイルが開けません．/missing.csv\nファイルが見つかりません。";
  const std::string no_records = std::string(kNoRecordsMessage) + "/empty.csv";
  // Refusing the destination leads back to the source choice when the source was chosen, but ends
  // the start with kDestCancelled when it was named. After /meibo.csv, a refusal and a cancel, the
  // choices are source, destination, source; the name is then empty while the 2 records read stay.
  // An accepted proposal turns /meibo.csv into /meibo.mrs.
  const Case cases[] = {
      {"the source choice cancelled", std::nullopt, {{true, ""}}, StartEnd::kSourceCancelled,
       {kSource}, {}, 0, "", ""},
      {"a source that cannot be read", std::nullopt, {{false, "/missing.csv"}},
       StartEnd::kSourceUnread, {kSource}, {open_refused}, 0, "/missing.csv", ""},
      {"a source without records", std::nullopt, {{false, "/empty.csv"}}, StartEnd::kNoRecords,
       {kSource}, {no_records}, 0, "/empty.csv", ""},
      {"both chosen", std::nullopt, {{false, "/meibo.csv"}, {false, ""}}, StartEnd::kChosen,
       {kSource, kDest}, {}, 2, "/meibo.csv", "/meibo.mrs"},
      {"the destination refused, then the source choice cancelled", std::nullopt,
       {{false, "/meibo.csv"}, {true, ""}, {true, ""}}, StartEnd::kSourceCancelled,
       {kSource, kDest, kSource}, {}, 2, "", ""},
      {"the destination refused, then another source and a destination", std::nullopt,
       {{false, "/meibo.csv"}, {true, ""}, {false, "/other.csv"}, {false, "/out.mrs"}},
       StartEnd::kChosen, {kSource, kDest, kSource, kDest}, {}, 3, "/other.csv", "/out.mrs"},
      {"a named source that cannot be read", "/missing.csv", {}, StartEnd::kSourceUnread, {},
       {open_refused}, 0, "/missing.csv", ""},
      {"a named source without records", "/empty.csv", {}, StartEnd::kNoRecords, {},
       {no_records}, 0, "/empty.csv", ""},
      {"a named source, the destination refused", "/meibo.csv", {{true, ""}},
       StartEnd::kDestCancelled, {kDest}, {}, 2, "/meibo.csv", ""},
      {"a named source and a destination", "/meibo.csv", {{false, ""}}, StartEnd::kChosen,
       {kDest}, {}, 2, "/meibo.csv", "/meibo.mrs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Store, data and chooser are new for each case, since names, records and flags left by one
    // start would blur what the next one did.
    MemoryFileStore files;
    files.files["/meibo.csv"] = "a,b\r\nc,d\r\n";
    files.files["/other.csv"] = "1\r\n2\r\n3\r\n";
    files.files["/empty.csv"] = "";
    SharedData data;
    FakeChooser chooser;
    // Copied, because the case is const while the chooser uses its list up; the check that the
    // list ends empty relies on that.
    chooser.closings.assign(c.closings.begin(), c.closings.end());
    RecordingDesktop desktop;

    EXPECT_EQ(StartConversion(data, {kTabMode, c.named}, chooser, kMainWindow, desktop, files),
              c.end);

    EXPECT_EQ(Choices(chooser), c.choices);
    EXPECT_TRUE(chooser.closings.empty()) << "every closing the user would make was asked for";
    EXPECT_EQ(desktop.MessageTexts(), c.messages);
    EXPECT_EQ(data.SrcLineCount(), c.records);
    EXPECT_EQ(data.SrcFileName, c.source_name);
    EXPECT_EQ(data.DstFileName, c.dest_name);
    // The mode is kept however the start ends, even when the source choice is cancelled.
    EXPECT_EQ(data.ConvMode, kTabMode);
    // An empty file counts as read: it ends in kNoRecords with the flag down, unlike a file that
    // cannot be opened.
    EXPECT_EQ(data.SrcOpenFailed, c.end == StartEnd::kSourceUnread);
  }
}

// A source chosen again after the destination was refused is proposed in the
// source chooser, as the one just read.
TEST(StartConversion, TheSourceChooserProposesTheSourceJustChosen) {
  MemoryFileStore files;
  files.files["/meibo.csv"] = "a,b\r\n";
  SharedData data;
  FakeChooser chooser;
  // The source is picked, the destination refused, and the second source chooser cancelled, which
  // ends the start.
  chooser.closings = {{false, "/meibo.csv"}, {true, ""}, {true, ""}};
  RecordingDesktop desktop;
  StartConversion(data, {kCommaMode, std::nullopt}, chooser, kMainWindow, desktop, files);
  std::size_t proposed = 0;
  // Each comparison adds 0 or 1. SrcFileName is still empty when the first source chooser opens,
  // so that one has no earlier choice to propose.
  for (const std::string& call : chooser.calls) proposed += call == "name /meibo.csv";
  EXPECT_EQ(proposed, 1u) << "the second source chooser shows the first one's choice";
}

// An earlier failed reading does not end a start whose source reads.
TEST(StartConversion, AnEarlierFailedReadingIsForgotten) {
  MemoryFileStore files;
  files.files["/meibo.csv"] = "a,b\r\n";
  SharedData data;
  data.SrcOpenFailed = true;
  // No closings are scripted, yet the start is expected to end in kChosen: the chooser accepts the
  // destination proposed to it.
  FakeChooser chooser;
  RecordingDesktop desktop;
  EXPECT_EQ(StartConversion(data, {kCommaMode, "/meibo.csv"}, chooser, kMainWindow, desktop, files),
            StartEnd::kChosen);
  EXPECT_FALSE(data.SrcOpenFailed);
}

// The windows' reading options are set before the source is read: the
// heading choice the state file keeps takes record 1 out, and the questions
// are asked again whatever an earlier reading was told.
TEST(StartConversion, ReadsWithTheWindowsOptions) {
  for (const bool heading : {false, true}) {
    SCOPED_TRACE(heading);
    MemoryFileStore files;
    // Stored under the name StateFileName gives, as the start is handed no path for it; the entry
    // lives in the memory store, so no real state file is written.
    files.files[StateFileName()] = std::string("[Options]\nheading=") + (heading ? "1" : "0") + "\n";
    files.files["/headings.csv"] = "name,town\r\n";
    files.files["/meibo.csv"] = "name,town\r\na,b\r\n";
    SharedData data;
    // Set to kNo so that the kAsk expected below can only come from the start itself.
    data.SrcReading.bare_utf8 = ReadingAnswer::kNo;
    data.SrcReading.join_quoted_lines = ReadingAnswer::kNo;
    FakeChooser chooser;
    RecordingDesktop desktop;

    // /headings.csv has a single line. With the heading on, that line is taken out and 0 records
    // remain, hence kNoRecords; with it off, the line is record 1 and the start goes on to the
    // destination.
    EXPECT_EQ(StartConversion(data, {kCommaMode, "/headings.csv"}, chooser, kMainWindow, desktop,
                              files),
              heading ? StartEnd::kNoRecords : StartEnd::kChosen);
    EXPECT_EQ(data.SrcReading.heading, heading);
    EXPECT_EQ(data.SrcReading.bare_utf8, ReadingAnswer::kAsk);
    EXPECT_EQ(data.SrcReading.join_quoted_lines, ReadingAnswer::kAsk);

    // The same SharedData serves a second start, so with the heading on this also shows that an
    // end in kNoRecords does not hold up the next one. Of the 2 lines in /meibo.csv, 1 is left as
    // a record with the heading on and 2 with it off.
    EXPECT_EQ(StartConversion(data, {kCommaMode, "/meibo.csv"}, chooser, kMainWindow, desktop,
                              files),
              StartEnd::kChosen);
    EXPECT_EQ(data.SrcLineCount(), heading ? 1u : 2u);
  }
}

}  // namespace
}  // namespace mirn
