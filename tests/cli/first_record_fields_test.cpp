/*
 * Checks that the first record alone decides the list of source entries: one per field, then the
 * no-source entry, which stands alone when there are no fields.
 */
#include "cli/first_record_fields.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"

namespace mirn {
namespace {

TEST(ListFirstRecordFields, OneEntryPerFieldWithoutValues) {
  struct Case {
    const char* name;
    std::string source;
    std::size_t entries;  // the fields, then "[--]"
  };
  const Case cases[] = {
      {"three fields", "a,\"b,c\",d\r\nx\r\n", 4},
      {"an empty first record", "\r\nx,y\r\n", 1},
      {"no records", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedData data;
    data.SrcLines = SourceLines::FromBytes(c.source);
    // The old entry must disappear: the list is replaced, not extended.
    VectorTextList fields({"stale"});
    ListFirstRecordFields(data, fields);
    ASSERT_EQ(fields.Count(), c.entries);
    // Entry texts count from 1, list positions from 0.
    for (std::size_t k = 1; k < c.entries; ++k) {
      EXPECT_EQ(fields.Text(k - 1), SourceItemText(k, ""));
    }
    EXPECT_EQ(fields.Text(c.entries - 1), kNoSourceEntry);
    EXPECT_EQ(data.SrcFieldCount(), 0u);
  }
}

}  // namespace
}  // namespace mirn
