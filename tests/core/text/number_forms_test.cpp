/*
 * Checks the number formatters and the lenient number parser, whose padding widths are minimums: a
 * longer number is written whole, never cut.
 */
#include "core/text/number_forms.h"

#include <gtest/gtest.h>

namespace mirn {
namespace {

TEST(NumberForms, FixedPositions) {
  EXPECT_EQ(FormatTwoDigits(7), "07");
  EXPECT_EQ(FormatTwoDigits(12), "12");
  EXPECT_EQ(FormatTwoDigits(123), "123");
  EXPECT_EQ(FormatAt2(7), " 7");
  EXPECT_EQ(FormatAt2(12), "12");
  EXPECT_EQ(FormatAt2(100), "100");
  EXPECT_EQ(FormatAt4(7), "   7");
  EXPECT_EQ(FormatAt4(125), " 125");
  EXPECT_EQ(FormatAt4(123456), "123456");
}

TEST(NumberForms, Grouped) {
  struct Case {
    double value;
    const char* expected;
  };
  // Rounding comes before grouping, so 999.5 gains a digit and a comma. A half goes up, and a
  // value that rounds to 0 gives an empty text, not "0".
  const Case cases[] = {
      {12056.33, "12,056"}, {0.49, ""},   {0.5, "1"},         {999.5, "1,000"},
      {123, "123"},         {1234, "1,234"}, {1234567.8, "1,234,568"}, {0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatGrouped(c.value), c.expected);
  }
}

TEST(NumberForms, LeadingNumber) {
  EXPECT_EQ(ParseLeadingNumber(" 7"), 7);
  EXPECT_EQ(ParseLeadingNumber("12"), 12);
  // No leading digits means 0, so a caller cannot tell "--" from a real 0.
  EXPECT_EQ(ParseLeadingNumber("--"), 0);
  EXPECT_EQ(ParseLeadingNumber(""), 0);
  EXPECT_EQ(ParseLeadingNumber("3x"), 3);
}

}  // namespace
}  // namespace mirn
