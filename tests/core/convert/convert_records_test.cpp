/*
 * Tests ConvertRecords, which writes the planned columns of each source record as quoted comma
 * lines, against results worked out here by slower, plainer code. Source text goes through Convert
 * to a StringSink, while ReferenceSplit or MakeAddressList supplies the same records as values and
 * FromValues turns those into bytes and a report. Small sources check the splitting rules; large
 * ones check that threads, progress, a stop and a failing sink keep record order and counts. Fixed
 * seeds make a failure repeatable.
 */
#include "core/convert/convert_records.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/sjis.h"
#include "tests/support/string_sink.h"

namespace mirn {
namespace {

using Values = std::vector<std::string>;

using testing::StringSink;

// The comma rules stated the long way, byte by byte with an in-quotes flag,
// as the oracle of the jumping scan.
Values ReferenceCsvSplit(std::string_view line) {
  Values fields;
  std::string f;
  bool q = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A quote opens a quoted stretch anywhere in a field, not just at its start: ab"c,d",e gives
    // abc,d and e. While q is set, commas are plain text.
    if (c == '"' && !q) {
      q = true;
    } else if (c == '"' && i + 1 == line.size()) {
      fields.push_back(f);
      f.clear();
      q = false;
    } else if (c == '"' && line[i + 1] == ',') {
      // Inside quotes, a quote closes the field only before a comma or at the end of the line;
      // otherwise it is kept, so "a""b" gives a""b with both quotes. The end of the line is tested
      // first, which keeps line[i + 1] in range.
      fields.push_back(f);
      f.clear();
      q = false;
      // Steps over the comma that ended the field; read again, it would add an empty field.
      ++i;
    } else if (c == ',' && !q) {
      fields.push_back(f);
      f.clear();
    } else {
      f.push_back(c);
    }
  }
  // An empty last field is dropped: "a," gives one value and an empty line gives none.
  if (!f.empty()) fields.push_back(f);
  return fields;
}

Values ReferenceSplit(std::string_view line, char separator) {
  // One TAB anywhere in a comma-mode line switches the whole line to the TAB rules, where commas
  // and quotes are plain bytes: a,b TAB c gives a,b and c.
  if (separator != '\t' && line.find('\t') == std::string_view::npos) {
    return ReferenceCsvSplit(line);
  }
  Values fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1) {
    fields.emplace_back(line.substr(start, tab - start));
  }
  // Unlike the comma rules, this keeps an empty last field, so an empty line gives one empty
  // value.
  fields.emplace_back(line.substr(start));
  return fields;
}

// What a conversion must give, from each record's values.
struct Expected {
  std::string bytes;
  ConvertReport report;
};

std::string LineOf(const Values& values, const ColumnPlan& plan, std::size_t record,
                   ConvertReport& report) {
  std::string line;
  bool short_record = false;
  for (std::size_t j = 0; j < plan.columns.size(); ++j) {
    const std::size_t c = plan.columns[j];
    if (j > 0) line += ',';
    line += '"';
    if (c >= 1 && c <= values.size()) line += values[c - 1];
    // Column 0 has no source and the column just past the last value reads as empty, so neither
    // counts as missing. With two values, column 3 is merely empty and column 4 is missing; a
    // record without values already misses column 2.
    if (c > values.size() + 1) {
      ++report.missing_values;
      // Records are numbered from 1, so record 0 means that nothing has been missing yet.
      if (report.first_missing.record == 0) report.first_missing = {record, c};
      report.last_missing = {record, c};
      short_record = true;
    }
    line += '"';
  }
  if (short_record) ++report.short_records;
  return line + "\r\n";
}

Expected FromValues(const std::vector<Values>& records, const ColumnPlan& plan) {
  Expected expected;
  for (std::size_t r = 0; r < records.size(); ++r) {
    expected.bytes += LineOf(records[r], plan, r + 1, expected.report);
  }
  expected.report.records_done = records.size();
  return expected;
}

// Leaves out threads, which differs between the runs compared, and the odd-quote counts, which
// FromValues does not work out.
void ExpectSameReport(const ConvertReport& actual, const ConvertReport& expected) {
  EXPECT_EQ(actual.records_done, expected.records_done);
  EXPECT_EQ(actual.missing_values, expected.missing_values);
  EXPECT_EQ(actual.short_records, expected.short_records);
  EXPECT_EQ(actual.first_missing.record, expected.first_missing.record);
  EXPECT_EQ(actual.first_missing.column, expected.first_missing.column);
  EXPECT_EQ(actual.last_missing.record, expected.last_missing.record);
  EXPECT_EQ(actual.last_missing.column, expected.last_missing.column);
  EXPECT_EQ(actual.stopped, expected.stopped);
}

ColumnPlan Plan(std::vector<std::optional<std::size_t>> columns) {
  return PlanFromColumns(columns);
}

// With threads left at 0 the count is up to ConvertRecords; the small sources of the table are
// expected to get 1.
StringSink Convert(const std::string& source, char separator, const ColumnPlan& plan,
                   ConvertReport* report, std::size_t threads = 0) {
  const SourceLines lines = SourceLines::FromBytes(source);
  StringSink sink;
  ConvertOptions options;
  options.threads = threads;
  *report = ConvertRecords(lines, separator, plan, sink, options);
  return sink;
}

TEST(ConvertRecords, LinesOfTheValuesOfThePlannedColumns) {
  struct Case {
    const char* name;
    char separator;
    std::string source;
    ColumnPlan plan;
    std::string expected;
    std::size_t missing;
  };
  const Case cases[] = {
      {"reordered, quoted comma kept", ',', "1,\"a, b\",x\r\n", Plan({2, 1}),
       "\"a, b\",\"1\"\r\n", 0},
      {"an item without source", ',', "a,b\r\n", Plan({std::nullopt, 1}), "\"\",\"a\"\r\n", 0},
      {"same column twice", ',', "a,b\r\n", Plan({2, 2}), "\"b\",\"b\"\r\n", 0},
      {"column just past the last field is empty", ',', "a,b\r\n", Plan({3}), "\"\"\r\n", 0},
      {"two past the last field is missing", ',', "a,b\r\n", Plan({4, 1}), "\"\",\"a\"\r\n", 1},
      {"empty comma record, column 1", ',', "\r\n", Plan({1, 2}), "\"\",\"\"\r\n", 1},
      {"no items", ',', "a\r\nb\r\n", Plan({}), "\r\n\r\n", 0},
      {"joined field", ',', "ab\"c,d\",e\r\n", Plan({2, 1}), "\"e\",\"abc,d\"\r\n", 0},
      {"TAB rules keep quotes", '\t', "\"a\"\t,b\r\n", Plan({2, 1}), "\",b\",\"\"a\"\"\r\n", 0},
      {"TAB line in comma mode", ',', "a,b\tc\r\n", Plan({2, 1}), "\"c\",\"a,b\"\r\n", 0},
      {"double-byte values", ',', testing::Sjis("東京,表示\r\n"), Plan({2, 1}),
       testing::Sjis("\"表示\",\"東京\"\r\n"), 0},
      {"no records", ',', "", Plan({1}), "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConvertReport report;
    EXPECT_EQ(Convert(c.source, c.separator, c.plan, &report).bytes_, c.expected);
    EXPECT_EQ(report.missing_values, c.missing);
    EXPECT_EQ(report.threads, 1u);
  }
}

// Random records of the bytes that matter to the rules, against the long
// form of the rules: the jumping scans, the early stop at the highest column
// and the missing-column rule together.
TEST(ConvertRecords, RandomRecordsAgreeWithTheRulesByteByByte) {
  std::mt19937 random(7);
  const char* const pieces[] = {"a", "\"", ",", "\t", " ", "\x95\x5C", "\"\"", "\",", "xyz"};
  for (int round = 0; round < 40; ++round) {
    const char separator = round % 4 == 3 ? '\t' : ',';
    std::string source;
    std::vector<Values> records;
    for (int r = 0; r < 200; ++r) {
      std::string line;
      const int length = static_cast<int>(random() % 14);
      for (int i = 0; i < length; ++i) {
        const std::size_t piece = random() % 9;
        // A TAB turns a comma record over to the TAB rules, so more of them would leave fewer
        // records to exercise the quote rules.
        if (piece == 3 && random() % 4 != 0) continue;  // TABs rarer
        line += pieces[piece];
      }
      source += line + "\r\n";
      records.push_back(ReferenceSplit(line, separator));
    }
    std::vector<std::optional<std::size_t>> columns;
    const int items = static_cast<int>(random() % 6);
    for (int j = 0; j < items; ++j) {
      const std::size_t c = random() % 9;
      columns.push_back(c == 0 ? std::nullopt : std::optional<std::size_t>(c));
    }
    const ColumnPlan plan = Plan(columns);
    SCOPED_TRACE("round " + std::to_string(round));

    ConvertReport report;
    const std::string bytes = Convert(source, separator, plan, &report).bytes_;
    const Expected expected = FromValues(records, plan);
    EXPECT_EQ(bytes, expected.bytes);
    ExpectSameReport(report, expected.report);
  }
}

// An address list of several megabytes, with records short of a column
// spread over many blocks.
struct AddressList {
  std::string source;
  std::vector<Values> records;
};

AddressList MakeAddressList(char separator, std::size_t count) {
  std::mt19937 random(2026);
  const std::string names[] = {testing::Sjis("井上　さくら"), testing::Sjis("ｲﾉｳｴ ｻｸﾗ"), "Smith"};
  const std::string addresses[] = {testing::Sjis("岡山県倉敷市大手町2-20-1"),
                                   testing::Sjis("東京都千代田区, 3F"), "1-2-3 \"Kita\""};
  AddressList list;
  for (std::size_t r = 0; r < count; ++r) {
    // In comma mode an empty last value leaves a trailing comma, which the rules read as four
    // values, not five. Column 5 is then just past the end, empty but not missing, so the five
    // values kept in records still give the right bytes and report.
    Values values = {std::to_string(r), names[random() % 3], addresses[random() % 3],
                     std::to_string(random() % 1000) + "-" + std::to_string(random() % 10000),
                     random() % 5 == 0 ? "" : "086-406-2467"};
    // Keeps one or two values. With two, the plan of the large test (3, 1, none, 5, 2, 4) misses
    // columns 4 and 5 but not 3; with one, it misses 3, 4 and 5.
    if (random() % 997 == 0) values.resize(1 + random() % 2);  // a short record
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) line += separator;
      // Inner quotes are not doubled, since the comma rules keep them: 1-2-3 "Kita" is written
      // "1-2-3 "Kita"" and reads back unchanged, the last quote closing the field because a comma
      // follows. TAB rules would keep the added quotes as part of the value.
      const bool quote = separator == ',' && values[i].find_first_of(",\"") != std::string::npos;
      line += quote ? "\"" + values[i] + "\"" : values[i];
    }
    list.source += line + (r % 3 == 0 ? "\n" : "\r\n");
    list.records.push_back(values);
  }
  return list;
}

TEST(ConvertRecords, ALargeSourceOnManyThreadsGivesTheBytesAndReportOfOneThread) {
  for (char separator : {',', '\t'}) {
    SCOPED_TRACE(separator == ',' ? "comma" : "TAB");
    const AddressList list = MakeAddressList(separator, 100000);
    ASSERT_GT(list.source.size(), std::size_t{4} << 20);
    const ColumnPlan plan = Plan({3, 1, std::nullopt, 5, 2, 4});
    const Expected expected = FromValues(list.records, plan);
    ASSERT_GT(expected.report.short_records, 20u) << "short records in many blocks";

    ConvertReport single;
    const StringSink one = Convert(list.source, separator, plan, &single, 1);
    EXPECT_EQ(single.threads, 1u);
    EXPECT_TRUE(one.bytes_ == expected.bytes);
    ExpectSameReport(single, expected.report);

    for (std::size_t threads : {2, 3}) {
      SCOPED_TRACE(threads);
      ConvertReport parallel;
      const StringSink many = Convert(list.source, separator, plan, &parallel, threads);
      EXPECT_EQ(parallel.threads, threads);
      EXPECT_GT(many.appends_, 2 * threads) << "blocks handed on one by one";
      EXPECT_TRUE(many.bytes_ == one.bytes_);
      ExpectSameReport(parallel, single);
    }
  }
}

TEST(ConvertRecords, ProgressCountsRecordsInOrderAndCanStop) {
  const AddressList list = MakeAddressList(',', 60000);
  const SourceLines lines = SourceLines::FromBytes(list.source);
  const ColumnPlan plan = Plan({2, 1});
  const std::string whole = FromValues(list.records, plan).bytes;
  for (std::size_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    std::vector<std::size_t> seen;
    StringSink sink;
    ConvertOptions options;
    options.threads = threads;
    // Pushes to a vector without a lock, so calls from a conversion on many threads must not
    // overlap. The third call returns false, and the block it reports has already reached the
    // sink: three appends, seen[2] records.
    options.progress = [&](std::size_t done) {
      seen.push_back(done);
      return seen.size() < 3;
    };
    const ConvertReport report = ConvertRecords(lines, ',', plan, sink, options);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], seen[2]);
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.records_done, seen[2]);
    EXPECT_EQ(sink.appends_, 3u) << "no block after the stop";
    // What reached the sink is exactly the first records_done lines.
    std::size_t end = 0;
    // No value holds a LF, so each LF in the expected bytes ends one record, and end lands just
    // after line seen[2].
    for (std::size_t r = 0; r < seen[2]; ++r) end = whole.find('\n', end) + 1;
    EXPECT_TRUE(sink.bytes_ == whole.substr(0, end));

    options.progress = [&](std::size_t done) {
      seen.push_back(done);
      return true;
    };
    seen.clear();
    StringSink all;
    ConvertRecords(lines, ',', plan, all, options);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), lines.count());
  }
}

TEST(ConvertRecords, ASinkThatFailsStopsEveryThread) {
  const AddressList list = MakeAddressList(',', 60000);
  const SourceLines lines = SourceLines::FromBytes(list.source);
  class FailingSink : public ByteSink {
   public:
    void Append(std::string_view) override {
      // The first block goes through, so the failure comes with the conversion under way. The
      // count is raised before the throw: 2 at the end means that no thread appended again after
      // the failure.
      if (++appends == 2) throw std::runtime_error("sink failed");
    }
    int appends = 0;
  } sink;
  ConvertOptions options;
  options.threads = 4;
  EXPECT_THROW(ConvertRecords(lines, ',', Plan({1}), sink, options), std::runtime_error);
  EXPECT_EQ(sink.appends, 2);
}

}  // namespace
}  // namespace mirn

namespace mirn {
namespace {

// Records with an odd number of quotes are counted across blocks and
// threads, the first numbered in the whole source; the spreadsheet rules,
// which find their records over line breaks, count none.
TEST(ConvertRecords, OddQuotesAreCountedInEveryBlock) {
  std::string source;
  std::size_t odd = 0;
  for (int i = 1; i <= 200000; ++i) {
    // A cut record holds one quote, the others six. Records 997, 1994 and so on up to 199400 are
    // cut, so odd ends at 200 and the first is 997.
    const bool cut = i % 997 == 0;
    source += std::to_string(i) + (cut ? ",\"a\r\n" : ",\"a\"\"b\",\"c\"\r\n");
    odd += cut ? 1 : 0;
  }
  const ColumnPlan plan = PlanFromColumns({2, 1});
  for (const std::size_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    ConvertReport report;
    Convert(source, ',', plan, &report, threads);
    EXPECT_EQ(report.odd_quote_records, odd);
    EXPECT_EQ(report.first_odd_quote, 997u);
    const SourceLines lines = SourceLines::FromBytes(source);
    testing::StringSink sink;
    ConvertOptions options;
    options.threads = threads;
    // The records are still the lines of FromBytes, so this setting alone turns the count off.
    options.rules = SourceRules::kSheet;
    EXPECT_EQ(ConvertRecords(lines, ',', plan, sink, options).odd_quote_records, 0u);
  }
}

}  // namespace
}  // namespace mirn
