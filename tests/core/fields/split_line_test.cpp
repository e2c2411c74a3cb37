#include "core/fields/split_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/convert/split_record.h"
#include "core/convert/shared_data.h"
#include "tests/support/each_instruction_set.h"
#include "tests/support/split_values.h"

namespace mirn {
namespace {

using testing::CsvValues;
using testing::LineValues;
using Values = std::vector<std::string>;

struct Case {
  const char* name;
  std::string_view line;
  Values expected;
};

TEST(SplitCsvLine, CommaRules) {
  const Case cases[] = {
      {"plain", "a,b,c", {"a", "b", "c"}},
      {"empty middle field kept", "a,,c", {"a", "", "c"}},
      {"trailing empty field dropped", "a,b,", {"a", "b"}},
      {"only a comma", ",", {""}},
      {"leading empty field kept", ",a", {"", "a"}},
      {"empty line", "", {}},
      {"comma inside quotes", "\"a,b\",c", {"a,b", "c"}},
      {"empty quoted then value", "\"\",x", {"", "x"}},
      {"only two quotes", "\"\"", {""}},
      {"lone quote", "\"", {}},
      {"doubled quote kept", "\"a\"\"b\"", {"a\"\"b"}},
      {"doubled quote before comma", "\"a\"\",b\"", {"a\"", "b"}},
      {"quote opens mid-field", "ab\"c,d", {"abc,d"}},
      {"space after closing quote keeps field open", "\"ab\" ,c", {"ab\" ,c"}},
      {"unclosed quote runs to the end", "\"a,b", {"a,b"}},
      {"spaces never trimmed", " a , b ", {" a ", " b "}},
      {"quoted field then trailing comma", "\"a\",", {"a"}},
      {"trail byte 0x5C", "\x95\x5C,\x83\x5C", {"\x95\x5C", "\x83\x5C"}},
      {"double-byte text in quotes", "\"\x93\x8C,\x8B\x9E\",x", {"\x93\x8C,\x8B\x9E", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CsvValues(c.line), c.expected);
    EXPECT_EQ(LineValues(c.line, ','), c.expected);
  }
}

TEST(SplitLine, TabRules) {
  const Case cases[] = {
      {"plain", "a\tb\tc", {"a", "b", "c"}},
      {"trailing TAB gives an empty field", "a\tb\t", {"a", "b", ""}},
      {"empty line is one empty field", "", {""}},
      {"no TAB is one field", "a,b", {"a,b"}},
      {"quotes are data", "\"a\"\t\"b", {"\"a\"", "\"b"}},
      {"only TABs", "\t\t", {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LineValues(c.line, '\t'), c.expected);
  }
}

TEST(SplitLine, ALineWithATabIsSplitAtTabsInCommaMode) {
  EXPECT_EQ(LineValues("\"x\ty\",z", ','), (Values{"\"x", "y\",z"}));
}

TEST(SplitRecord, ModeChoiceAndTheColumnsAroundTheFields) {
  struct ModeCase {
    const char* name;
    ConvMode mode;
    std::string_view line;
    Values expected;
  };
  const ModeCase cases[] = {
      {"comma mode, no TAB", kCommaMode, "a,\"b,c\"", {"a", "b,c"}},
      {"comma mode, TAB in the line", kCommaMode, "a,b\tc", {"a,b", "c"}},
      {"TAB mode, no TAB", kTabMode, "a,b", {"a,b"}},
      {"TAB mode, TAB", kTabMode, "a\t\"b\"", {"a", "\"b\""}},
      {"comma mode, empty line", kCommaMode, "", {}},
      {"TAB mode, empty line", kTabMode, "", {""}},
  };
  SharedData data;
  data.SrcFields.Add("left over from an earlier record");
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    data.ConvMode = c.mode;
    SplitRecord(data, c.line);
    EXPECT_EQ(data.SrcFields.ToVector(), c.expected);
    ASSERT_EQ(data.SrcFieldCount(), c.expected.size());
    EXPECT_EQ(data.SrcFields[0], "");
    EXPECT_EQ(data.SrcFields[data.SrcFieldCount() + 1], "");
  }
}

TEST(FieldList, ReusesItsStorageAcrossSplits) {
  FieldList fields;
  SplitCsvLine("longer,record,with,several,fields", fields);
  SplitCsvLine("a,b", fields);
  EXPECT_EQ(fields.ToVector(), (Values{"a", "b"}));
  EXPECT_EQ(fields[3], "");
}

Values ViewValues(const FieldViews& fields) {
  Values values;
  for (std::size_t i = 1; i <= fields.count(); ++i) values.emplace_back(fields[i]);
  return values;
}

// The writer's split, run with each set of instructions it is built for.
class FieldViewsWith : public testing::EachInstructionSet {};

// The writer's split stops after the highest column it needs; the fields it
// keeps are those of the whole split, and the count is exact below the limit.
TEST_P(FieldViewsWith, SplitsOnlyAsFarAsTheLimit) {
  struct LimitCase {
    const char* name;
    std::string_view line;
    char separator;
    std::size_t limit;
    Values expected;
  };
  const LimitCase cases[] = {
      {"stops at the limit", "a,b,c,d", ',', 2, {"a", "b"}},
      {"limit past the fields", "a,b", ',', 5, {"a", "b"}},
      {"no fields wanted", "a,b", ',', 0, {}},
      {"quoted field with a comma", "\"a,b\",c,d", ',', 2, {"a,b", "c"}},
      {"quote opens mid-field, joined", "x,ab\"c,d", ',', 2, {"x", "abc,d"}},
      {"doubled quote kept", "\"a\"\"b\",c", ',', 1, {"a\"\"b"}},
      {"closing quote before the end of the line", "a,\"b\"", ',', 3, {"a", "b"}},
      {"unclosed quote runs to the end", "a,\"b,c", ',', 3, {"a", "b,c"}},
      {"lone quote at the end is no field", "a,\"", ',', 3, {"a"}},
      {"trailing empty field dropped", "a,", ',', 3, {"a"}},
      {"TAB in comma mode", "a,b\tc\td", ',', 2, {"a,b", "c"}},
      {"TAB past the limit still chooses the TAB rules", "a,b,c\td", ',', 1, {"a,b,c"}},
      {"TAB mode", "\"a\"\tb\t", '\t', 5, {"\"a\"", "b", ""}},
      {"TAB mode, empty line", "", '\t', 2, {""}},
  };
  FieldViews fields;
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    fields.Split(c.line, c.separator, c.limit);
    EXPECT_EQ(ViewValues(fields), c.expected);
    EXPECT_EQ(fields[0], "");
    EXPECT_EQ(fields[fields.count() + 1], "");
    if (c.limit > 0 && fields.count() < c.limit) {
      EXPECT_EQ(ViewValues(fields), testing::LineValues(c.line, c.separator)) << "the whole split";
    }
  }
}

// The writer's split walks a line's quotes, commas and TABs 64 bytes at a
// time, a field's quotes and its closing comma often in different steps.
// Random lines short and long, cut at every field, against the split of the
// whole line; and the parity of the quotes it counts on the way.
TEST_P(FieldViewsWith, RandomLinesOfEveryLengthAgreeWithTheWholeSplit) {
  const std::vector<std::string> pieces = {
      "a", "\"", ",", "\t", "\",", "\"\"", " ", "\x95\x5C", "\x83\x5C\x83\x5C",
      std::string(63, 'x'), std::string(64, 'y'), std::string(200, 'z'), std::string(1, '\0')};
  // A closing quote as the last byte of a 64-byte word, its comma in the
  // next word; also further on in long lines.
  std::vector<std::string> lines;
  for (const std::size_t at : {63, 127, 511, 512}) {
    lines.push_back("\"" + std::string(at - 1, 'q') + "\",b,\"c\"\",d");
    lines.push_back(std::string(at, 'p') + ",\"e\"");
  }
  std::mt19937 random(4711);
  FieldViews fields;
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    const std::size_t length = random() % (round % 2 == 0 ? 80 : 700);
    while (line.size() < length) {
      const std::size_t piece = random() % pieces.size();
      if (piece == 3 && random() % 3 != 0) continue;  // TABs rarer
      line += pieces[piece];
    }
    if (random() % 4 == 0) line += '"';  // a quote as the last byte
    if (static_cast<std::size_t>(round) < lines.size()) line = lines[round];
    const char separator = round % 5 == 4 && static_cast<std::size_t>(round) >= lines.size() ? '\t' : ',';
    SCOPED_TRACE(::testing::PrintToString(line) + " separator " + separator);
    const Values whole = testing::LineValues(line, separator);
    const bool odd = std::count(line.begin(), line.end(), '"') % 2 == 1;
    for (std::size_t limit = 0; limit <= whole.size() + 1; ++limit) {
      fields.Split(line, separator, limit);
      const Values expected(whole.begin(),
                            whole.begin() + static_cast<std::ptrdiff_t>(std::min(limit, whole.size())));
      ASSERT_EQ(ViewValues(fields), expected) << "limit " << limit;
      ASSERT_EQ(fields.odd_quotes(), odd) << "limit " << limit;
      // The same record found in a text by its line end, or by the text's
      // end, as the conversion straight from a file splits it.
      for (const std::string_view after : {"", "\r\nx,\"y", "\n\"", "\r"}) {
        const std::string text = "a\"," + line + std::string(after);
        const char* const record = text.data() + 3;
        ASSERT_EQ(fields.SplitRecordAt(text.data(), record, text.data() + text.size(), separator,
                                       limit),
                  line.size())
            << "limit " << limit << " before " << ::testing::PrintToString(after);
        ASSERT_EQ(ViewValues(fields), expected) << "limit " << limit;
        ASSERT_EQ(fields.odd_quotes(), odd) << "limit " << limit;
      }
    }
  }
}

TEST_P(FieldViewsWith, JoinedFieldsStayValidWhileTheLineIsSplit) {
  // Many joined fields: the buffer that holds them must not move under the
  // views taken before.
  std::string line;
  Values expected;
  for (int i = 0; i < 200; ++i) {
    line += "p" + std::to_string(i) + "\"q,r\",";
    expected.push_back("p" + std::to_string(i) + "q,r");
  }
  FieldViews fields;
  fields.Split("short\"one\"", ',', 5);
  fields.Split(line, ',', 500);
  EXPECT_EQ(ViewValues(fields), expected);
  // The same line found by its end in a text that goes on.
  const std::string text = "short\"one\"\r\n" + line + "\r\n" + line;
  fields.SplitRecordAt(text.data(), text.data(), text.data() + text.size(), ',', 5);
  EXPECT_EQ(fields.SplitRecordAt(text.data(), text.data() + 12, text.data() + text.size(), ',',
                                 500),
            line.size());
  EXPECT_EQ(ViewValues(fields), expected);
}

INSTANTIATE_TEST_SUITE_P(EachSet, FieldViewsWith, testing::InstructionSets(),
                         testing::InstructionSetName);

}  // namespace
}  // namespace mirn
