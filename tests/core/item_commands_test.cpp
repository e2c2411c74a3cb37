/*
 * Runs the item commands on in-memory lists and compares the whole list afterwards, so an unwanted
 * change to another line shows up as well. Items() and Fields() build the two lists with their
 * selections already made, and a RecordingDesktop gathers the messages shown and hands out the
 * queued answers. The ConfirmWrite tests go on to the written bytes: on real files in a
 * ScratchDir, or on a MemoryFileStore where a path or a failure has to be arranged. An answer has
 * to be queued before the call that asks for it.
 */
#include "core/steps/item_commands.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/assign/item_lists.h"
#include "core/items/item_texts.h"
#include "core/steps/written_status.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;
using testing::Sjis;
using Texts = std::vector<std::string>;

const std::string kNew(kNewItemText);
const std::string kEnd(kEndMarker);

// Destination items "i1".."in" taking columns 1..n, then the end marker.
VectorTextList Items(std::size_t n, std::vector<std::size_t> selected = {}) {
  VectorTextList items;
  for (std::size_t i = 1; i <= n; ++i) {
    items.Append(DestItemText("i" + std::to_string(i), i, "v" + std::to_string(i)));
  }
  items.Append(kEnd);
  // Selected last, once the end marker is in the list, so that index n can be given to select the
  // marker itself: Items(3, {3}) selects the line behind the three items.
  for (std::size_t s : selected) items.SetSelected(s, true);
  return items;
}

// Source entries "f1".."fn" for columns 1..n, then the no-source entry at index n. Column k stands
// at index k - 1, so Fields(14, 3) has column 4 selected. Unlike the item list, this one is made
// for a single selection.
VectorTextList Fields(std::size_t n, std::optional<std::size_t> selected = std::nullopt) {
  VectorTextList fields(VectorTextList::Selection::kSingle);
  for (std::size_t k = 1; k <= n; ++k) fields.Append(SourceItemText(k, "f" + std::to_string(k)));
  fields.Append(std::string(kNoSourceEntry));
  if (selected) fields.SetSelected(*selected, true);
  return fields;
}

std::vector<std::size_t> Selected(const TextList& list) {
  std::vector<std::size_t> selected;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (list.IsSelected(i)) selected.push_back(i);
  }
  return selected;
}

// A number is filled up with blanks on the left to four positions. A longer one is shown in full
// and widens the text, as 12345 and 1000000 do.
TEST(RecordCounterText, FourPositions) {
  EXPECT_EQ(RecordCounterText(7, 125), "No.   7/ 125");
  EXPECT_EQ(RecordCounterText(1, 25), "No.   1/  25");
  EXPECT_EQ(RecordCounterText(11, 25), "No.  11/  25");
  EXPECT_EQ(RecordCounterText(12345, 1000000), "No.12345/1000000");
}

// The new item goes in front of the first selected line: with indexes 1 and 4 selected it lands at
// 1 and the later lines move down. The end marker counts as a line, so selecting it (index 3
// behind three items) puts the new item last and keeps the marker at the end. Without a selection,
// a list holding just the marker still gets its item at index 0, while a list with items is left
// alone.
TEST(AddNewItem, WhereTheNewItemGoes) {
  struct Case {
    const char* name;
    std::size_t items;
    std::vector<std::size_t> selected;
    // Index in the list before the call; empty where the list must stay as it is.
    std::optional<std::size_t> inserted_at;
  };
  const Case cases[] = {
      {"only the end marker, nothing selected: at the top", 0, {}, 0},
      {"items 2 and 5 selected: before item 2", 6, {1, 4}, 1},
      {"end marker selected: as the last item", 3, {3}, 3},
      {"nothing selected: nothing happens", 3, {}, std::nullopt},
      {"20 items: the 21st is added", 20, {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorTextList items = Items(c.items, c.selected);
    Texts expected = items.Texts();
    if (c.inserted_at) expected.insert(expected.begin() + *c.inserted_at, kNew);
    RecordingDesktop desktop;

    AddNewItem(items, desktop);

    EXPECT_EQ(items.Texts(), expected);
    EXPECT_TRUE(desktop.messages.empty());
  }
}

// The limit counts items without the end marker: 20 items still take one more in the test above,
// 21 do not. The 25 makes sure that a list already over the limit is refused too, not just one
// that stands exactly at it.
TEST(AddNewItem, RefusesPastTwentyOneItems) {
  for (std::size_t n : {21u, 25u}) {
    SCOPED_TRACE(n);
    VectorTextList items = Items(n, {0});
    const Texts before = items.Texts();
    RecordingDesktop desktop;
    AddNewItem(items, desktop);
    EXPECT_EQ(items.Texts(), before);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "変換先項目数は２１項目までです。");
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kExclamation);
  }
}

// One line goes even when several are selected. Taking out index 1 moves item 5 from index 4 to
// index 3, and its selection has to move along. With no selection, or with the end marker as the
// selected line, the count stays at 3: two items and the marker.
TEST(DeleteItem, RemovesTheFirstSelectedItemOnly) {
  VectorTextList items = Items(6, {1, 4});
  Texts expected = items.Texts();
  expected.erase(expected.begin() + 1);
  DeleteItem(items);
  EXPECT_EQ(items.Texts(), expected);
  EXPECT_EQ(Selected(items), (std::vector<std::size_t>{3})) << "item 5 stays selected";

  VectorTextList none = Items(2);
  DeleteItem(none);
  EXPECT_EQ(none.Count(), 3u);

  VectorTextList marker = Items(2, {2});
  DeleteItem(marker);
  EXPECT_EQ(marker.Texts().back(), kEnd) << "the end marker is never removed";
  EXPECT_EQ(marker.Count(), 3u);
}

// The column is read from the item's text, so column 12 leads to index 11, and an item without a
// column leads to the no-source entry, index 14 behind fourteen fields. DeleteItem takes the first
// selected item, but here the last one counts: columns 2 and 5 give index 4. Where no entry fits
// (column 40 of 14, column 0, the end marker), index 3, selected beforehand, has to stay selected.
TEST(FindItem, SelectsTheSourceEntryOfTheColumn) {
  struct Case {
    const char* name;
    Texts items;
    std::vector<std::size_t> selected;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"column 12", {DestItemText("a", 12, "x"), kEnd}, {0}, 11},
      {"unassigned: the last entry", {kNew, kEnd}, {0}, 14},
      {"the last selected item wins", {DestItemText("a", 2, ""), DestItemText("b", 5, ""), kEnd},
       {0, 1}, 4},
      {"column past the record: unchanged", {DestItemText("a", 40, ""), kEnd}, {0}, 3},
      {"column 0: unchanged", {"a         : [ 0] : ", kEnd}, {0}, 3},
      {"the end marker: unchanged", {DestItemText("a", 2, ""), kEnd}, {1}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorTextList items(c.items);
    for (std::size_t s : c.selected) items.SetSelected(s, true);
    VectorTextList fields = Fields(14, 3);
    FindItem(items, fields);
    EXPECT_EQ(Selected(fields), (std::vector<std::size_t>{*c.expected}));
    EXPECT_EQ(items.Texts(), c.items);
  }
}

// The first selected item takes the column of the selected source entry: index 6 is column 7, and
// its text f7 replaces the old value. The ten bytes of the name, two double-byte characters and
// six blanks, must come through unchanged. The item loses its selection afterwards, which leaves
// just index 3 selected.
TEST(SelectItem, AssignsTheSelectedColumnKeepingTheName) {
  VectorTextList items = Items(4, {2, 3});
  items.Replace(2, Sjis("氏名      : [ 3] : old"));
  // Selected again after Replace, so that the test does not depend on what Replace does with a
  // line's selection.
  items.SetSelected(2, true);
  VectorTextList fields = Fields(8, 6);

  SelectItem(items, fields);

  EXPECT_EQ(items.Text(2), Sjis("氏名      : [ 7] : f7"));
  EXPECT_EQ(Selected(items), (std::vector<std::size_t>{3})) << "the other selection stays";

  // The last source entry gives the column just past the fields shown.
  VectorTextList one = Items(1, {0});
  // Behind eight fields, index 8 is that entry: the item gets number 9 and the fixed new-item text
  // in place of a field's value.
  VectorTextList no_source = Fields(8, 8);
  SelectItem(one, no_source);
  EXPECT_EQ(one.Text(0), Sjis("i1        : [ 9] : ///新規項目///"));
}

// Two cases lack one of the two selections; in the third the selected line is the end marker,
// index 2 behind two items. The whole list is compared, so a marker overwritten with a column
// would be noticed.
TEST(SelectItem, DoesNothingWithoutBothSelectionsOrOnTheEndMarker) {
  struct Case {
    const char* name;
    std::vector<std::size_t> item_selection;
    std::optional<std::size_t> field_selection;
  };
  const Case cases[] = {
      {"no item selected", {}, 1},
      {"no source entry selected", {0}, std::nullopt},
      {"end marker selected", {2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorTextList items = Items(2, c.item_selection);
    const Texts before = items.Texts();
    SelectItem(items, Fields(3, c.field_selection));
    EXPECT_EQ(items.Texts(), before);
  }
}

// The three calls share one destination, so their order matters: the first creates the file, the
// second finds it and is cancelled, the third replaces it.
TEST(ConfirmWrite, AsksOnlyBeforeReplacingAFile) {
  ScratchDir dir;
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a,b\r\n");
  data.DstFileName = dir.File("out.mrs");
  // Without items a record still becomes a line, a bare CR LF. That content tells the replacement
  // at the end from the "b" line of the first call.
  const VectorTextList items = Items(0);
  VectorTextList two;
  two.Append(DestItemText("x", 2, ""));
  two.Append(kEnd);
  RecordingDesktop desktop;

  EXPECT_TRUE(ConfirmWrite(data, two, desktop));
  EXPECT_TRUE(desktop.messages.empty()) << "a new file is written without a question";
  EXPECT_EQ(ReadBytes(data.DstFileName), "\"b\"\r\n");

  desktop.answers.push_back(MessageAnswer::kCancel);
  EXPECT_FALSE(ConfirmWrite(data, items, desktop));
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, "上書きしますか");
  EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kQuestion);
  EXPECT_EQ(desktop.messages[0].buttons, MessageButtons::kOkCancel);
  EXPECT_EQ(ReadBytes(data.DstFileName), "\"b\"\r\n") << "Cancel leaves the file untouched";

  desktop.answers.push_back(MessageAnswer::kOk);
  EXPECT_TRUE(ConfirmWrite(data, items, desktop));
  // Messages add up over the calls, so 2 means that the third call asked once more and showed
  // nothing else.
  EXPECT_EQ(desktop.messages.size(), 2u);
  EXPECT_EQ(ReadBytes(data.DstFileName), "\r\n");
}

// The settings file, its backup and lock, and the state file are refused as
// the destination before anything is asked: the formats and the remembered
// state stay.
TEST(ConfirmWrite, TheProgramsOwnFilesAreRefused) {
  ScratchDir state_dir;
  const std::string state = testing::KeepStateIn(state_dir);
  testing::MemoryFileStore files;
  files.directories = {"/d", state_dir.path().string() + "/mirn"};
  files.files["/d/Mirn.ini"] = "[Mirn]\r\ntitles=00\r\n";
  files.files["/d/Mirn.ini.bak"] = "[Mirn]\r\ntitles=02\r\n";
  files.files[state] = "[Recent]\r\n";
  // A copy of the whole store, so that the comparison after each case also catches a file that was
  // added. The lock file has no entry here: it has to be refused although there is nothing to
  // replace.
  const auto kept = files.files;
  // The second destination spells the path of the settings file in another way, which a plain
  // comparison of the two strings would miss. The message shows the path as it was given, not its
  // short form.
  const struct {
    std::string dest;
    const char* is;
  } cases[] = {
      {"/d/Mirn.ini", "設定ファイル"},
      {"/d/x/../Mirn.ini", "設定ファイル"},
      {"/d/Mirn.ini.bak", "設定ファイルの控え"},
      {"/d/Mirn.ini.lock", "設定ファイルのロック"},
      {state, "状態ファイル"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest);
    SharedData data;
    data.IniFileName = "/d/Mirn.ini";
    data.SrcLines = SourceLines::FromBytes("a,b\r\n");
    data.DstFileName = c.dest;
    RecordingDesktop desktop;
    // No answer is queued, because the refusal has to come instead of the question: the single
    // message carries the exclamation icon, not the question mark.
    EXPECT_FALSE(ConfirmWrite(data, Items(1), desktop, {}, files));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, std::string("変換先ファイルは") + c.is +
                                            "と同じファイルです。\n変換先にはできません。\n" +
                                            c.dest);
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kExclamation);
    EXPECT_EQ(files.files, kept);
  }
}

// Standard output by its name is written as the stream; a write of it that
// fails is told once, after the write, and the status says it failed.
TEST(ConfirmWrite, AStreamThatFailsIsToldOnce) {
  testing::MemoryFileStore files;
  files.fail_at = 1;  // the first write
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a,b\r\n");
  data.DstFileName = "/dev/stdout";
  RecordingDesktop desktop;
  const std::optional<WriteReport> report = ConfirmWrite(data, Items(2), desktop, {}, files);
  // A write that was tried and failed still returns a report. In these tests an empty result
  // stands for a write that was refused, cancelled or stopped, so a caller has to look at
  // written() as well.
  ASSERT_TRUE(report);
  EXPECT_FALSE(report->written());
  EXPECT_EQ(report->stream_error.errnum, ENOSPC);
  EXPECT_EQ(desktop.MessageTexts(), Texts{"ディスクの空き容量が足りません。\n/dev/stdout"});
  // The full output would be nine bytes, "a","b" and CR LF. The first four got through before the
  // failure, and what went to a stream cannot be taken back.
  EXPECT_EQ(files.files[testing::MemoryFileStore::StreamName(1)], "\"a\",")
      << "what reached the stream stays";
  EXPECT_TRUE(WrittenStatusText(*report, 1, "/dev/stdout").starts_with("書き込めませんでした"));
}

// The existence check goes through the file store: a check that fails for
// another reason than a missing file asks, rather than replace unasked.
TEST(ConfirmWrite, AnExistenceCheckThatFailsAsks) {
  // Fails the status of the destination alone and leaves the other names to the memory store, so
  // the rest of the write runs as usual.
  struct Failing : testing::MemoryFileStore {
    int status_error = EACCES;
    int Status(const std::string& name, FileStatus* status) override {
      return name == "/d/out.mrs" ? status_error : MemoryFileStore::Status(name, status);
    }
  } files;
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a\r\n");
  data.DstFileName = "/d/out.mrs";
  RecordingDesktop desktop;
  desktop.answers.push_back(MessageAnswer::kCancel);
  EXPECT_FALSE(ConfirmWrite(data, Items(1), desktop, {}, files));
  EXPECT_EQ(desktop.MessageTexts(), std::vector<std::string>{"上書きしますか"});
  EXPECT_TRUE(files.files.empty());

  // The same store now answers "no such file". The message list still holds the question of the
  // first call, so a count of 1 shows that the second call asked nothing.
  files.status_error = ENOENT;
  EXPECT_TRUE(ConfirmWrite(data, Items(1), desktop, {}, files));
  EXPECT_EQ(desktop.messages.size(), 1u) << "a missing file is written without a question";
}

// The check before writing reports how far it got; stopped there, nothing is
// written and the old file stays. A finished write returns its report.
TEST(ConfirmWrite, AStoppedCheckWritesNothing) {
  ScratchDir dir;
  SharedData data;
  std::string source;
  // Enough for two steps of 16,384 records (32,768) but not for a third (49,152). The full check
  // below therefore reports twice, and the stopped one has records left when it ends.
  constexpr std::size_t kRecords = 40000;
  for (std::size_t i = 0; i < kRecords; ++i) source += "a,b\r\n";
  data.SrcLines = SourceLines::FromBytes(source);
  data.DstFileName = dir.Write("out.mrs", "old");
  RecordingDesktop desktop;
  desktop.answers = {MessageAnswer::kOk};  // replace the old file
  std::vector<std::size_t> told;
  // Returning false stops the check. A second entry in told would mean that it went on regardless.
  const auto stop_at_once = [&](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, kRecords);
    told.push_back(done);
    return false;
  };
  EXPECT_EQ(ConfirmWrite(data, Items(2), desktop, {}, SystemFileStore(), stop_at_once),
            std::nullopt);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_GT(told[0], 0u);
  EXPECT_LT(told[0], kRecords);
  // The question was already answered with OK when the check stopped, so the old file has to
  // survive even after the user agreed to replace it.
  EXPECT_EQ(ReadBytes(data.DstFileName), "old");
  EXPECT_EQ(desktop.MessageTexts(), Texts{"上書きしますか"});

  desktop.answers = {MessageAnswer::kOk};
  told.clear();
  const std::optional<WriteReport> report =
      ConfirmWrite(data, Items(2), desktop, {}, SystemFileStore(),
                   [&](std::size_t done, std::size_t) { told.push_back(done); return true; });
  ASSERT_TRUE(report.has_value());
  EXPECT_TRUE(report->ok());
  EXPECT_EQ(told.size(), 2u);  // every 16,384 records
  EXPECT_EQ(ReadBytes(data.DstFileName).size(), kRecords * 9);  // "a","b" CR LF
}

}  // namespace
}  // namespace mirn
