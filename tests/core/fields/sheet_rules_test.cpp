// The spreadsheet rules beside Mirn's own: the splitter, the records found
// over line breaks, the automatic choice by encoding, and the item names of
// headings that come out alike.
#include <gtest/gtest.h>

#include "core/fields/field_position.h"
#include "core/assignment/heading_names.h"
#include "core/assignment/item_lists.h"
#include "core/read/join_quoted_lines.h"
#include "core/commands/read_source_file.h"
#include "core/commands/source_answers.h"
#include "core/read/source_reading.h"
#include "core/commands/take_source_bytes.h"
#include "core/fields/split_line.h"
#include "core/convert/split_record.h"
#include "core/convert/shared_data.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/large_join_text.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::RecordingDesktop;
using testing::Sjis;
using Values = std::vector<std::string>;

// Values by the copying splitter, FieldList, under the sheet rules. ViewValues gets the same
// through FieldViews, and the table test below holds both to one set of expected values.
Values SheetValues(std::string_view line, char separator) {
  FieldList fields;
  SplitLine(line, separator, fields, SourceRules::kSheet);
  return fields.ToVector();
}

// The fields of FieldViews are numbered from 1, so the loop runs to count() inclusive. `limit`
// cuts the splitting short: with 1, only the first field comes back. The views are turned into
// strings so that they compare with SheetValues.
Values ViewValues(std::string_view line, char separator, std::size_t limit) {
  FieldViews views;
  views.Split(line, separator, limit, SourceRules::kSheet);
  Values values;
  for (std::size_t i = 1; i <= views.count(); ++i) values.emplace_back(views[i]);
  return values;
}

TEST(SheetRules, SplitsAsSpreadsheetsQuote) {
  struct Case {
    const char* name;
    char separator;
    std::string_view line;
    Values expected;
  };
  // Traced for `"a"",b",c`: the first quote opens, the doubled one gives a single quote and leaves
  // the value open, so the comma after it is data. The quote after b closes, and the next comma
  // separates: `a",b` and `c`. In the last case 0x5C is the second byte of a two-byte CP932
  // character, not a backslash, and must come through untouched.
  const Case cases[] = {
      {"plain", ',', "a,b,c", {"a", "b", "c"}},
      {"quoted separator", ',', "\"a,b\",c", {"a,b", "c"}},
      {"doubled quote stands for one", ',', "\"\"\"要\"\"確認\"", {"\"要\"確認"}},
      {"doubled quote before a separator", ',', "\"a\"\",b\",c", {"a\",b", "c"}},
      {"empty quoted field", ',', "\"\",x,\"\"", {"", "x", ""}},
      {"trailing empty field kept", ',', "a,b,", {"a", "b", ""}},
      {"empty line is one empty field", ',', "", {""}},
      {"stray quote in an unquoted field kept", ',', "5\" floppy,ab\"c", {"5\" floppy", "ab\"c"}},
      {"bytes after the closing quote kept", ',', "\"ab\" c,d", {"ab c", "d"}},
      {"quote that never closes runs to the end", ',', "a,\"b,c", {"a", "b,c"}},
      {"a TAB is data under comma", ',', "a\tb,c", {"a\tb", "c"}},
      {"TAB export, quoted TAB", '\t', "\"a\tb\"\tc", {"a\tb", "c"}},
      {"TAB export, quotes undone", '\t', "\"\"\"x\"\"\"\t\"y\"", {"\"x\"", "y"}},
      {"TAB export, comma is data", '\t', "a,b\t\"c,d\"", {"a,b", "c,d"}},
      {"trail byte 0x5C", ',', "\"\x95\x5C\",\x83\x5C", {"\x95\x5C", "\x83\x5C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SheetValues(c.line, c.separator), c.expected);
    // The writer's views give the same values, also when cut short.
    EXPECT_EQ(ViewValues(c.line, c.separator, kAllFields), c.expected);
    // Taking one value from begin() is valid because every case expects at least one: even the
    // empty line gives one empty field.
    const Values first(c.expected.begin(), c.expected.begin() + 1);
    EXPECT_EQ(ViewValues(c.line, c.separator, 1), first);
  }
}

// No rules are passed to SplitLine here, so these expectations also pin its default to Mirn's
// rules. The one FieldList is used for both lines, so the second split must leave nothing of the
// first behind.
TEST(SheetRules, MirnsRulesStayAsTheyWere) {
  // The lines that read differently: Mirn's rules keep a doubled quote, take
  // a quote in mid-field for quotes, drop a trailing empty field and split a
  // line holding a TAB at its TABs.
  FieldList fields;
  SplitLine("\"a\"\"b\",ab\"c,d\",x,", ',', fields);
  EXPECT_EQ(fields.ToVector(), (Values{"a\"\"b", "abc,d", "x"}));
  // The separator given is a comma, yet the TAB in the line wins, even between quotes. Split
  // there, neither piece is a whole quoted value, so both keep their quotes, and the comma in
  // `y",z` is data.
  SplitLine("\"x\ty\",z", ',', fields);
  EXPECT_EQ(fields.ToVector(), (Values{"\"x", "y\",z"}));
}

// `joined` counts records, not line breaks: `"c\nd\ne"` loses two breaks but adds one, which is
// why the last case expects 2 and not 3. The line end that closes a record keeps its own form, CR
// LF, LF or CR.
TEST(SheetRules, RecordsRunOverLineBreaksInsideQuotes) {
  struct Case {
    const char* name;
    char separator;
    std::string text;
    std::string expected;
    std::size_t joined;
  };
  // A quote opens a value only at the start of a field, so the separator decides: `a,"b` opens one
  // under comma but not under TAB. In `"a""\nb\n` the last two quotes are a doubled quote, so the
  // value is still open with no closing quote to follow, and the line break stays.
  const Case cases[] = {
      {"LF inside a value", ',', "花子,\"〒150-0001\n東京都渋谷区\"\r\nb\r\n",
       "花子,\"〒150-0001 東京都渋谷区\"\r\nb\r\n", 1},
      {"CR LF inside a value is one space", ',', "\"a\r\nb\r\nc\",d\r\n", "\"a b c\",d\r\n", 1},
      {"lone CR inside a value", ',', "\"a\rb\"\r", "\"a b\"\r", 1},
      {"an odd stray quote joins nothing", ',', "5\" floppy,x\r\ny\r\n",
       "5\" floppy,x\r\ny\r\n", 0},
      {"a doubled quote stays inside", ',', "\"a\"\"\nb\"\n", "\"a\"\" b\"\n", 1},
      {"quote after the separator opens", '\t', "a\t\"b\nc\"\td\n", "a\t\"b c\"\td\n", 1},
      {"quote after a comma opens nothing under TAB", '\t', "a,\"b\nc\"\n",
       "a,\"b\nc\"\n", 0},
      {"a quote that never closes ends at its line", ',', "\"a,b\nc,d\n", "\"a,b\nc,d\n", 0},
      {"doubled quote last: no closing quote", ',', "\"a\"\"\nb\n", "\"a\"\"\nb\n", 0},
      {"a line end at the end stays", ',', "\"a\nb\"\n", "\"a b\"\n", 1},
      {"two records joined", ',', "\"a\nb\"\n\"c\nd\ne\"", "\"a b\"\n\"c d e\"", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = Sjis(c.text);
    // Both overloads edit the text in place and return the count. The string and the ByteBuffer
    // must agree byte for byte, so each gets its own fresh copy of the input.
    EXPECT_EQ(JoinSheetRecords(bytes, c.separator, nullptr), c.joined);
    EXPECT_EQ(bytes, Sjis(c.expected));
    const std::string text = Sjis(c.text);
    ByteBuffer buffer(text.begin(), text.end());
    EXPECT_EQ(JoinSheetRecords(buffer, c.separator), c.joined);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), Sjis(c.expected));
  }
}


// A large text is walked in parts on several cores: a part may begin inside
// a quoted value, after a doubled quote, or in the quote-less tail after a
// value that never closes, and the records come out as one walk gives them.
TEST(SheetRules, ALargeTextJoinsAsASmallOneDoes) {
  // Each kind gives a piece of text, the same piece joined, and what it adds to the count. A value
  // over three lines still adds 1, and each CR LF becomes one space, so `"\r\n\r\n"` turns into
  // two spaces between quotes.
  const testing::JoinKind kinds[] = {
      {"\"a\r\nb\",M\r\n", "\"a b\",M\r\n", 1},
      {"\"a\nb\nc\",y\n", "\"a b c\",y\n", 1},
      {"p,\"q\"\"\r\nr\"\r\n", "p,\"q\"\" r\"\r\n", 1},
      {"5\" floppy,M\r\n", "5\" floppy,M\r\n", 0},
      {"plain,line\r\n", "plain,line\r\n", 0},
      {"\"x\",,\"M\"\r\n", "\"x\",,\"M\"\r\n", 0},
      {"\"\r\n\r\n\",M\r\n", "\"  \",M\r\n", 1},
  };
  testing::LargeJoinText large = testing::MakeLargeJoinText(kinds);
  // The last quote opens a value that never closes: no line end after it joins.
  const std::string tail = "\"open\n" + std::string(std::size_t{9} << 20, 'w') + "\nend\n";
  // The tail goes unchanged into both the text and the expected result, and large.joined is not
  // raised: the open quote is followed by more than 9 MiB without another quote, so both of its
  // later line ends must survive.
  large.text += tail;
  large.expected += tail;
  // Guards the check of the marks below, which would say little about a text carrying only a few.
  ASSERT_GT(large.marks.size(), 3u);

  ByteBuffer buffer(large.text.begin(), large.text.end());
  // The call gets a pointer to the marks and may change them. Working on a copy keeps those in
  // `large` as they were made for the comparison at the end.
  std::vector<Substitution> marks = large.marks;
  EXPECT_EQ(JoinSheetRecords(buffer, ',', &marks), large.joined);
  testing::ExpectJoinedAsExpected(buffer, large, marks);
}
// Only the first line decides: the comma in `a,b` on the second line doesn't count in the first
// case. One TAB beside two commas leaves the comma as separator, and an empty source falls back to
// the comma as well.
TEST(SheetRules, ACommaSourceWhoseFirstLineIsTabbedIsSplitAtTabs) {
  EXPECT_EQ(SheetCommaSeparator("名前\t住所\r\na,b\r\n"), '\t');
  EXPECT_EQ(SheetCommaSeparator("名前\t住所,1-2, 3F\r\n"), ',');
  EXPECT_EQ(SheetCommaSeparator("\"a\tb\tc\",d\r\n"), ',');  // TABs in quotes are data
  EXPECT_EQ(SheetCommaSeparator(""), ',');
}

// Both the window and the batch command say so when it happens.
TEST(SheetRules, ACommaSourceSplitAtTabsIsTold) {
  struct Case {
    ConvMode mode;
    SourceRules rules_used;
    char sheet_separator;
    bool told;
  };
  // All three conditions must hold together: comma mode, the sheet rules used, and a TAB as the
  // separator found. Each of the other rows breaks just one of them.
  const Case cases[] = {
      {kCommaMode, SourceRules::kSheet, '\t', true},
      {kCommaMode, SourceRules::kSheet, ',', false},
      {kTabMode, SourceRules::kSheet, '\t', false},    // the mode said TABs
      {kCommaMode, SourceRules::kMirn, '\t', false},   // Mirn's rules split a TAB line anyway
  };
  // No source is read here. The three fields are set by hand, so the answer has to come from what
  // the reading recorded and not from the lines.
  for (const Case& c : cases) {
    SharedData data;
    data.ConvMode = c.mode;
    data.SrcReading.rules_used = c.rules_used;
    data.SrcReading.sheet_separator = c.sheet_separator;
    EXPECT_EQ(SheetRulesSplitAtTabs(data), c.told)
        << static_cast<int>(c.mode) << " " << static_cast<int>(c.rules_used) << " "
        << c.sheet_separator;
  }
}

// Offsets count bytes from 0 and fields count from 1. The line is `"a,b",c,"d`: offset 2 is the
// comma inside the quotes, 5 the first real separator, which still belongs to the field before it,
// 6 is c, and 9 is d in a value left open. An offset past the end gives the last field.
TEST(SheetRules, FieldAtOffsetFollowsTheQuotes) {
  const std::string_view line = "\"a,b\",c,\"d";
  const Splitting sheet{',', SourceRules::kSheet};
  EXPECT_EQ(FieldAtOffset(line, 2, sheet), 1u);  // the quoted comma
  EXPECT_EQ(FieldAtOffset(line, 5, sheet), 1u);  // the comma that ends field 1
  EXPECT_EQ(FieldAtOffset(line, 6, sheet), 2u);
  EXPECT_EQ(FieldAtOffset(line, 9, sheet), 3u);
  EXPECT_EQ(FieldAtOffset(line, 99, sheet), 3u);
}

// Feeds bytes in as though they had been read from a file, so encoding, rules and joining are
// decided without a file store. The bytes are copied into a buffer of their own; the result is
// that of TakeSourceBytes.
bool TakeText(SharedData& data, std::string_view bytes, Desktop& desktop) {
  return TakeSourceBytes(data, ByteBuffer(bytes.begin(), bytes.end()), desktop);
}

// The same export shows which rules ran. Under the sheet rules record 1 runs over the break and
// gives three values; under Mirn's it ends at the LF, leaving `a,"b`, which splits into a and b.
TEST(SheetRules, TheAutomaticChoiceGoesByTheEncoding) {
  const std::string sheet_export = "a,\"b\nc\",\"\"\"d\"\"\"\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    RulesChoice choice;
    SourceRules expected;
    Values record1;
  };
  // The 東 after the last line end matters in the bare case: without it the bytes would be plain
  // ASCII, which reads the same as CP932 and as UTF-8. It stands on a line of its own, so record 1
  // is unaffected.
  const Case cases[] = {
      {"CP932: Mirn's", Sjis(sheet_export), RulesChoice::kAuto, SourceRules::kMirn,
       {"a", "b"}},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + sheet_export + "東", RulesChoice::kAuto,
       SourceRules::kSheet, {"a", "b c", "\"d\""}},
      {"bare UTF-8", sheet_export + "東", RulesChoice::kAuto, SourceRules::kSheet,
       {"a", "b c", "\"d\""}},
      {"UTF-16LE", testing::Convert("\xEF\xBB\xBF" + sheet_export, "UTF-16LE", "UTF-8"),
       RulesChoice::kAuto, SourceRules::kSheet, {"a", "b c", "\"d\""}},
      {"CP932 given the sheet rules", Sjis(sheet_export), RulesChoice::kSheet,
       SourceRules::kSheet, {"a", "b c", "\"d\""}},
      {"UTF-8 given Mirn's", "\xEF\xBB\xBF" + sheet_export, RulesChoice::kMirn,
       SourceRules::kMirn, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedData data;
    // The choice has to be set before the bytes are taken, since rules_used and the joining of
    // lines are settled during that call.
    data.SrcReading.rules = c.choice;
    RecordingDesktop desktop;
    ASSERT_TRUE(TakeText(data, c.bytes, desktop));
    EXPECT_EQ(data.SrcReading.rules_used, c.expected);
    // SplitRecord leaves its result in data.SrcFields. Records are numbered from 1, so this is the
    // first one.
    SplitRecord(data, data.SrcLines[1]);
    EXPECT_EQ(data.SrcFields.ToVector(), c.record1);
    // The spreadsheet rules ask nothing about joining.
    EXPECT_TRUE(desktop.messages.empty());
  }
}

// The order of the answers matters: the encoding is asked first and the joining second. Refusing
// UTF-8 leads the automatic choice to Mirn's rules, and only then does the joining question come
// up, since the sheet rules join without asking.
TEST(SheetRules, TheQuestionsAnsweredAreKeptForTheSource) {
  SharedData data;
  data.SrcReading.bare_utf8 = ReadingAnswer::kAsk;
  data.SrcReading.join_quoted_lines = ReadingAnswer::kAsk;
  RecordingDesktop desktop;
  desktop.answers = {MessageAnswer::kCancel, MessageAnswer::kOk};  // いいえ to UTF-8, はい to joining
  ASSERT_TRUE(TakeText(data, "東,\"a\nb\"\n", desktop));
  EXPECT_EQ(data.SrcReading.bare_utf8_answer, ReadingAnswer::kNo);
  EXPECT_EQ(data.SrcReading.join_answer, ReadingAnswer::kYes);
  EXPECT_EQ(data.SrcReading.rules_used, SourceRules::kMirn);  // read as CP932 bytes
  // The yes to joining shows here: `東,"a` and `b"` have become one record.
  EXPECT_EQ(data.SrcLineCount(), 1u);
}

// The mark at the start makes this UTF-8 and so brings in the sheet rules. The heading takes up
// two lines of the text but must be removed as one record; otherwise `名",住所` would be left as data
// and the count would be 2.
TEST(SheetRules, TheHeadingLineGoesOverALineBreakToo) {
  SharedData data;
  data.SrcReading.heading = true;
  RecordingDesktop desktop;
  ASSERT_TRUE(TakeText(data, "\xEF\xBB\xBF\"氏\n名\",住所\r\nx,y\r\n", desktop));
  EXPECT_EQ(Headings(data), (Values{Sjis("氏 名"), Sjis("住所")}));
  EXPECT_EQ(data.SrcLineCount(), 1u);
}

// Names are limited to 10 bytes, number included. お名前（漢字） is 14 bytes in CP932 and is cut to
// お名前（漢, exactly 10. Its twin needs one byte for the 2, which leaves 9, and as a two-byte
// character can't be halved, only お名前（ (8 bytes) stays before the number. For A, A2, A the third
// can't become A2, which is a heading already, so it gets 3.
TEST(HeadingNames, HeadingsCutAlikeGetNumbers) {
  struct Case {
    const char* name;
    Values headings;
    Values expected;
  };
  const Case cases[] = {
      {"distinct stay", {"氏名", "住所"}, {"氏名", "住所"}},
      {"the same twice", {"氏名", "氏名", "氏名"}, {"氏名", "氏名2", "氏名3"}},
      {"alike once cut to 10 bytes", {"お名前（漢字）", "お名前（漢字２）"},
       {"お名前（漢", "お名前（2"}},
      {"trailing blanks count as none", {"TEL", "TEL "}, {"TEL", "TEL2"}},
      {"a number already taken", {"A", "A2", "A"}, {"A", "A2", "A3"}},
      {"empty headings keep no name", {"", "", "x"}, {"", "", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Values headings;
    // The conversion comes before the call because the limit counts CP932 bytes, where these
    // characters take two each instead of the three of UTF-8.
    for (const std::string& h : c.headings) headings.push_back(Sjis(h));
    Values expected;
    for (const std::string& e : c.expected) expected.push_back(Sjis(e));
    EXPECT_EQ(DistinctItemNames(headings), expected);
  }
}

// The items are built in steps that depend on each other: ShowRecord gives the fields of record 1,
// FillItemList makes an item of each, and NameItemsFromHeadings then renames the items already
// there. The names are padded to 10 bytes, so 氏名 is followed by six blanks and 氏名2 by five, and
// the end marker keeps its place and text.
TEST(HeadingNames, TheInitialItemsOfTwinHeadingsAreDistinct) {
  SharedData data;
  data.SrcReading.heading = true;
  RecordingDesktop desktop;
  ASSERT_TRUE(TakeText(data, Sjis("氏名,氏名,電話\r\n山田,太郎,03\r\n"), desktop));
  VectorTextList fields;
  VectorTextList items;
  ShowRecord(data, 1, fields);
  FillItemList(fields, items);
  NameItemsFromHeadings(data, items);
  EXPECT_EQ(items.Texts(), (std::vector<std::string>{
                               Sjis("氏名      : [ 1] : 山田"), Sjis("氏名2     : [ 2] : 太郎"),
                               Sjis("電話      : [ 3] : 03"), "----End Of List---"}));
  // A name by heading stays the exact heading: the first of the twins.
  EXPECT_EQ(HeadingColumn(Headings(data), Sjis("氏名")), 1u);
}

}  // namespace
}  // namespace mirn

namespace mirn {
namespace {

// Copies the records, numbered from 1, into strings of their own, so that a result can still be
// compared after the source has been read again.
std::vector<std::string> RecordsOf(const SharedData& data) {
  std::vector<std::string> records;
  for (std::size_t r = 1; r <= data.SrcLineCount(); ++r) records.emplace_back(data.SrcLines[r]);
  return records;
}

// A memory of answers in a vector, for the tests.
class KeptAnswers : public AnswerMemory {
 public:
  // Searches from the back because Keep appends without removing older answers for the same name.
  // An unknown name gives default answers, as though nothing had been asked.
  SourceAnswers Recall(const std::string& file_name) override {
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
      if (it->first == file_name) return it->second;  // the latest
    }
    return {};
  }
  // Appending rather than replacing lets a test see how often answers were kept and what each call
  // held.
  void Keep(const std::string& file_name, const SourceAnswers& answers) override {
    kept.emplace_back(file_name, answers);
  }
  // Oldest first, so kept.back() is what the last reading stored.
  std::vector<std::pair<std::string, SourceAnswers>> kept;
};

// A good read sets the starting point, a counting store lists the calls a read makes, and then
// each call is failed in its own round. A round may end in two ways only: the new records whole,
// or the old records, rules and state untouched.
TEST(ReadSourceAgainUnderRules, AFailedReadKeepsTheRecordsAndTheRules) {
  testing::ScratchDir dir;
  SharedData data;
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows: written in one piece, \xBF would swallow the a.
  data.SrcFileName = dir.Write("list.csv", "\xEF\xBB\xBF" "a,\"b\nc\"\r\n");
  RecordingDesktop desktop;
  ASSERT_TRUE(ReadSourceFile(data, data.SrcFileName, desktop));
  const std::vector<std::string> sheet_records = RecordsOf(data);
  ASSERT_EQ(sheet_records, (std::vector<std::string>{"a,\"b c\""}));

  testing::FaultyFileStore counting(SystemFileStore());
  {
    SharedData copy;
    copy.SrcFileName = data.SrcFileName;
    ASSERT_TRUE(ReadSourceFile(copy, copy.SrcFileName, desktop, counting));
  }
  ASSERT_FALSE(counting.calls.empty());
  std::size_t refused = 0;
  // fail_at counts from 1, hence the `fail - 1` for the name of the call. Each round reads the
  // file afresh into its own SharedData, so what one failure leaves behind can't reach the next.
  for (std::size_t fail = 1; fail <= counting.calls.size(); ++fail) {
    SCOPED_TRACE(counting.calls[fail - 1]);
    SharedData tried;
    tried.SrcFileName = data.SrcFileName;
    ASSERT_TRUE(ReadSourceFile(tried, tried.SrcFileName, desktop));
    testing::FaultyFileStore failing(SystemFileStore());
    failing.fail_at = fail;
    RecordingDesktop told;
    if (ReadSourceAgainUnderRules(tried, SourceRules::kMirn, told, failing)) {
      // A call whose failure costs nothing (a size asked for ahead): read whole.
      EXPECT_EQ(RecordsOf(tried), (std::vector<std::string>{"a,\"b", "c\""}));
      continue;
    }
    ++refused;
    EXPECT_EQ(RecordsOf(tried), sheet_records);
    EXPECT_EQ(tried.SrcReading.rules_used, SourceRules::kSheet);
    EXPECT_FALSE(tried.SrcOpenFailed);
    EXPECT_EQ(told.messages.size(), 1u);  // the reader said why
  }
  // Without this the test would also pass if every round took the branch above and no failed read
  // were ever checked.
  EXPECT_GT(refused, 0u);
}

// Three readings share one memory: the first asks about UTF-8, the second changes the rules and
// asks about joining, and the third, in a fresh SharedData, must get by on what was kept.
TEST(ReadSourceAgainUnderRules, TheOtherRulesAreKeptForTheFile) {
  testing::ScratchDir dir;
  KeptAnswers memory;
  SharedData data;
  data.SrcAnswers = &memory;
  data.SrcReading.bare_utf8 = ReadingAnswer::kAsk;
  data.SrcReading.join_quoted_lines = ReadingAnswer::kAsk;
  data.SrcFileName = dir.Write("list.csv", "東,\"a\nb\"\r\n");
  RecordingDesktop desktop;
  desktop.answers = {MessageAnswer::kOk};  // はい to UTF-8
  ASSERT_TRUE(ReadSourceFile(data, data.SrcFileName, desktop));
  ASSERT_EQ(memory.kept.size(), 1u);
  // The joining is still kAsk here: accepting UTF-8 led to the sheet rules, under which that
  // question doesn't arise.
  EXPECT_EQ(memory.kept[0].second, (SourceAnswers{ReadingAnswer::kYes, ReadingAnswer::kAsk,
                                                  RulesChoice::kAuto}));
  // One answer is enough for the second reading, as the yes to UTF-8 is already known for this
  // file. Were the encoding asked again, this no would go to it and the records would not come out
  // as below.
  desktop.answers = {MessageAnswer::kCancel};  // いいえ to joining
  ASSERT_TRUE(ReadSourceAgainUnderRules(data, SourceRules::kMirn, desktop));
  EXPECT_EQ(RecordsOf(data), (std::vector<std::string>{Sjis("東,\"a"), "b\""}));
  EXPECT_EQ(memory.kept.back().second, (SourceAnswers{ReadingAnswer::kYes, ReadingAnswer::kNo,
                                                      RulesChoice::kMirn}));
  // What the next source is asked stays as it was.
  EXPECT_EQ(data.SrcReading.bare_utf8, ReadingAnswer::kAsk);
  EXPECT_EQ(data.SrcReading.rules, RulesChoice::kAuto);

  // The same file read again asks nothing and takes the rules kept.
  desktop.messages.clear();
  // Shares only the memory with `data`, so the rules and the encoding checked below can have come
  // only by way of Recall under the file name.
  SharedData again;
  again.SrcAnswers = &memory;
  again.SrcReading.bare_utf8 = ReadingAnswer::kAsk;
  again.SrcReading.join_quoted_lines = ReadingAnswer::kAsk;
  ASSERT_TRUE(ReadSourceFile(again, data.SrcFileName, desktop));
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(again.SrcReading.rules_used, SourceRules::kMirn);
  EXPECT_EQ(again.SrcReading.found, SourceEncoding::kUtf8);
}

// Joining changed in the window: the records follow, the answer is kept for
// the file, and a failed read again keeps the records as they were.
TEST(ReadSourceAgainJoined, JoinsOrSplitsAndAFailedReadKeepsTheRecords) {
  testing::ScratchDir dir;
  KeptAnswers memory;
  SharedData data;
  data.SrcAnswers = &memory;
  data.SrcReading.join_quoted_lines = ReadingAnswer::kNo;  // as remembered
  data.SrcFileName = dir.Write("notes.csv", "a,\"b\r\nc\"\r\nd\r\n");
  RecordingDesktop desktop;
  ASSERT_TRUE(ReadSourceFile(data, data.SrcFileName, desktop));
  const std::vector<std::string> split = {"a,\"b", "c\"", "d"};
  ASSERT_EQ(RecordsOf(data), split);
  // The breaks inside quotes are reported even though nothing was joined, so a caller can tell
  // that joining would change this source.
  EXPECT_TRUE(data.SrcReading.quoted_line_breaks);
  EXPECT_EQ(data.SrcReading.joined_records, 0u);

  // The answer comes with the call, so the kNo set above is overruled for this file and no
  // question is put. The new answer is then kept for it.
  ASSERT_TRUE(ReadSourceAgainJoined(data, true, desktop));
  EXPECT_EQ(RecordsOf(data), (std::vector<std::string>{"a,\"b c\"", "d"}));
  EXPECT_EQ(data.SrcReading.joined_records, 1u);
  EXPECT_TRUE(desktop.messages.empty());  // nothing asked
  EXPECT_EQ(memory.kept.back().second.join, ReadingAnswer::kYes);

  // The same source, joined, as the window holds it.
  const auto joined = [&](SharedData& held) {
    // SrcAnswers is left unset, so this setting alone decides the joining and the rounds below add
    // nothing to `memory`.
    held.SrcReading.join_quoted_lines = ReadingAnswer::kYes;
    held.SrcFileName = data.SrcFileName;
    RecordingDesktop quiet;
    return ReadSourceFile(held, held.SrcFileName, quiet);
  };
  testing::FaultyFileStore counting(SystemFileStore());
  {
    SharedData copy;
    ASSERT_TRUE(joined(copy));
    // Only the second reading goes through the counting store; the one in `joined` uses the
    // default store. The numbers in `calls` therefore match those the failing store meets in the
    // loop.
    ASSERT_TRUE(ReadSourceAgainJoined(copy, false, desktop, counting));
    EXPECT_EQ(RecordsOf(copy), split);
  }
  std::size_t refused = 0;
  for (std::size_t fail = 1; fail <= counting.calls.size(); ++fail) {
    SCOPED_TRACE(counting.calls[fail - 1]);
    SharedData tried;
    ASSERT_TRUE(joined(tried));
    testing::FaultyFileStore failing(SystemFileStore());
    failing.fail_at = fail;
    RecordingDesktop told;
    // A failure the reading can do without still ends in success, and there is then no kept state
    // to check.
    if (ReadSourceAgainJoined(tried, false, told, failing)) continue;
    ++refused;
    EXPECT_EQ(RecordsOf(tried), (std::vector<std::string>{"a,\"b c\"", "d"}));
    EXPECT_EQ(tried.SrcReading.joined_records, 1u);
  }
  EXPECT_GT(refused, 0u);
}

// The sheet and the joining are wrapped around the item list as further entries of the state. They
// come off in the reverse order, joining first, and the bare list must then equal the original. A
// state without a sheet entry gives 0.
TEST(SourceAnswers, TheUndoEntriesOfSheetAndJoin) {
  const AssignmentState items = {"i1", "----End Of List---"};
  const AssignmentState both = StateWithJoin(true, StateWithSheet(3, items));
  EXPECT_TRUE(JoinOfState(both));
  EXPECT_EQ(SheetOfState(StateWithoutJoin(both)), 3u);
  EXPECT_EQ(StateWithoutSheet(StateWithoutJoin(both)), items);
  EXPECT_FALSE(JoinOfState(StateWithJoin(false, items)));
  EXPECT_EQ(SheetOfState(items), 0u);
  // Another sheet or joining is another state.
  EXPECT_FALSE(SameAssignment(StateWithSheet(1, items), StateWithSheet(2, items)));
  EXPECT_FALSE(SameAssignment(StateWithJoin(true, items), StateWithJoin(false, items)));
}

// The value is three letters, a comma and the file name. For `y-s` they are yes to UTF-8, joining
// not answered, and the sheet rules. The name starts after the comma in fourth place and runs to
// the end, so a comma within it needs no escaping.
TEST(SourceAnswers, TheStateFileValues) {
  const SourceAnswers answers{ReadingAnswer::kYes, ReadingAnswer::kAsk, RulesChoice::kSheet};
  EXPECT_EQ(AnswersValue("/home/u/a,b.csv", answers), "y-s,/home/u/a,b.csv");
  const auto parsed = ParseAnswersValue("y-s,/home/u/a,b.csv");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->first, "/home/u/a,b.csv");
  EXPECT_EQ(parsed->second, answers);
  // Rejected in turn: nothing at all, letters without a name, an unknown third letter, one letter
  // too few, and a wrong character where the comma belongs.
  for (const char* wrong : {"", "yns", "ynx,/a", "yn,/a", "yns;/a"}) {
    EXPECT_FALSE(ParseAnswersValue(wrong)) << wrong;
  }
}

TEST(SourceAnswers, KeptInTheStateFileNewestFirst) {
  testing::ScratchDir dir;
  const std::string state = dir.File("mirn/state.ini");
  // The function given turns a file name into the form that is stored, so a.csv is written as
  // /d/a.csv, and Recall finds it again by the short name.
  StateFileAnswers memory(state, [](const std::string& name) { return "/d/" + name; });
  memory.Keep("a.csv", {ReadingAnswer::kYes, ReadingAnswer::kAsk, RulesChoice::kAuto});
  memory.Keep("b.csv", {ReadingAnswer::kNo, ReadingAnswer::kYes, RulesChoice::kMirn});
  // Keeping a.csv again replaces its entry and moves it to the front: the file below lists it
  // once, as number 1 and with the new rules, ahead of b.csv.
  memory.Keep("a.csv", {ReadingAnswer::kYes, ReadingAnswer::kAsk, RulesChoice::kSheet});
  memory.Keep("c.csv", {});  // nothing answered: nothing kept
  EXPECT_EQ(testing::ReadBytes(state),
            "[SourceAnswers]\r\n1=y-s,/d/a.csv\r\n2=nym,/d/b.csv\r\n");
  EXPECT_EQ(memory.Recall("b.csv"),
            (SourceAnswers{ReadingAnswer::kNo, ReadingAnswer::kYes, RulesChoice::kMirn}));
  EXPECT_EQ(memory.Recall("c.csv"), SourceAnswers());
  // The list is bounded. With 40 newer names in front, a.csv would stand 41st or later and has
  // been dropped, while the newest, f39, is still there.
  for (int i = 0; i < 40; ++i) {
    memory.Keep("f" + std::to_string(i), {ReadingAnswer::kYes, ReadingAnswer::kAsk,
                                          RulesChoice::kAuto});
  }
  EXPECT_EQ(memory.Recall("a.csv"), SourceAnswers());  // the oldest went
  EXPECT_EQ(memory.Recall("f39").bare_utf8, ReadingAnswer::kYes);
}

}  // namespace
}  // namespace mirn
