#include "core/read/source_units.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "core/read/unit_scan.h"

namespace mirn {
namespace {

// The units of `text` (ASCII) in `encoding`; a '#' stands for a unit beyond
// ASCII one of whose bytes is that of a quote, CR or LF in turn.
std::string InUnits(const std::string& text, SourceEncoding encoding) {
  if (encoding != SourceEncoding::kUtf16Le && encoding != SourceEncoding::kUtf16Be) return text;
  const bool big = encoding == SourceEncoding::kUtf16Be;
  static const char kTraps[] = {'"', '\r', '\n'};
  std::string units;
  std::size_t trap = 0;
  for (const char c : text) {
    char low = c;
    char high = 0;
    if (c == '#') {
      low = kTraps[trap++ % 3];
      high = low;  // U+2230, U+0D30, U+0A30: no quote, CR or LF
      low = '\x30';
    }
    units += big ? high : low;
    units += big ? low : high;
  }
  return units;
}

// Every stop a walk from unit to unit finds: the quotes, CRs and LFs alone,
// across the 64-unit windows and in every encoding's units.
TEST(UnitStops, StopAtEveryQuoteAndLineEndAndNothingElse) {
  std::mt19937 random(34);
  const std::string alphabet = "ab,\"\r\n#\t";
  for (const SourceEncoding encoding :
       {SourceEncoding::kCp932, SourceEncoding::kUtf16Le, SourceEncoding::kUtf16Be}) {
    for (int round = 0; round < 50; ++round) {
      std::string text;
      const std::size_t length = random() % 300;
      for (std::size_t i = 0; i < length; ++i) {
        text += random() % 4 == 0 ? alphabet[random() % alphabet.size()] : 'x';
      }
      const std::string bytes = InUnits(text, encoding);
      const SourceUnits units(encoding);
      std::vector<std::size_t> want;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' || text[i] == '\r' || text[i] == '\n') want.push_back(i * units.size());
      }
      UnitStops stops(bytes.data(), bytes.size(), units);
      std::vector<std::size_t> got;
      // Asked from every stop on, and now and then from a unit before one.
      for (std::size_t at = stops.From(0); at < bytes.size(); at = stops.From(at + units.size())) {
        got.push_back(at);
        if (at >= units.size() && random() % 3 == 0) {
          const char before = text[at / units.size() - 1];
          const bool stop = before == '"' || before == '\r' || before == '\n';
          EXPECT_EQ(stops.From(at - units.size()), stop ? at - units.size() : at);
        }
      }
      EXPECT_EQ(got, want) << text;
    }
  }
}

// The one classifier gives the same bits with every set of compares, for
// whole blocks and for the short ones at a text's end.
TEST(ClassifyUnits, TheSameBitsWithEveryCompare) {
  std::mt19937 random(64);
  const std::string alphabet = "\"\r\nab,";
  for (int round = 0; round < 200; ++round) {
    std::string block(64, 'x');
    for (char& c : block) c = alphabet[random() % alphabet.size()];
    const UnitClasses scalar = ClassifyBytes<ScalarCompares>(block.data());
    const UnitClasses built = ClassifyBytes(block.data());
    EXPECT_EQ(built.quote, scalar.quote);
    EXPECT_EQ(built.cr, scalar.cr);
    EXPECT_EQ(built.lf, scalar.lf);
    const std::size_t n = random() % 65;
    const UnitClasses part = ClassifyUnits(block.data(), n, 1, false);
    const std::uint64_t kept = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    EXPECT_EQ(part.quote, scalar.quote & kept);
    EXPECT_EQ(part.cr, scalar.cr & kept);
    EXPECT_EQ(part.lf, scalar.lf & kept);
  }
}

// The spreadsheet rules' steps between stops: a quote opens a value only at
// the start of a field, a doubled quote stays inside, a line end inside a
// value leaves it open and one that ends the record closes it.
TEST(RecordFields, QuotesOpenOnlyAtTheStartOfAField) {
  RecordFields fields;
  EXPECT_EQ(fields.Quote('a'), 1u);  // at the start of the record
  EXPECT_TRUE(fields.quoted);
  EXPECT_EQ(fields.Quote('"'), 2u);  // doubled: still inside
  EXPECT_TRUE(fields.quoted);
  fields.LineEnd();
  EXPECT_TRUE(fields.quoted);
  EXPECT_EQ(fields.Quote(','), 1u);  // closes
  EXPECT_FALSE(fields.quoted);
  fields.Between('b');  // "...",b"  : a quote inside a field is data
  EXPECT_EQ(fields.Quote('c'), 1u);
  EXPECT_FALSE(fields.quoted);
  fields.Between(',');
  EXPECT_EQ(fields.Quote('d'), 1u);
  EXPECT_TRUE(fields.quoted);
  fields.RecordEnd();
  EXPECT_FALSE(fields.quoted);
  EXPECT_TRUE(fields.field_start);
  EXPECT_TRUE(fields.StartsAfter('\n'));
  EXPECT_FALSE(fields.StartsAfter('\t'));
}

TEST(SheetCommaSeparatorOf, TheFirstLineOfAnyEncodingsUnits) {
  const SourceUnits utf16(SourceEncoding::kUtf16Le);
  const std::string tabs = InUnits("a\tb\t\"c,d,e\"\r\n1,2,3,4\r\n", SourceEncoding::kUtf16Le);
  EXPECT_EQ(SheetCommaSeparatorOf(tabs, 0, false, utf16), '\t');
  // From past a mark, and not known before the first line ends.
  EXPECT_EQ(SheetCommaSeparatorOf("\xEF\xBB\xBF" "a,b\tc\n", 3, false,
                                  SourceUnits(SourceEncoding::kUtf8)),
            ',');
  EXPECT_EQ(SheetCommaSeparatorOf("a\tb\tc", 0, false, SourceUnits(SourceEncoding::kUtf8)),
            std::nullopt);
  EXPECT_EQ(SheetCommaSeparatorOf("a\tb\tc", 0, true, SourceUnits(SourceEncoding::kUtf8)), '\t');
}

}  // namespace
}  // namespace mirn
