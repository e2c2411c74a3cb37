/*
 * Checks that the fields of the record on show can be put back after another record was split into
 * the same SharedData. The tests split one record first and then ask for one by its number,
 * counted from 1.
 */
#include "core/assign/item_lists.h"

#include <gtest/gtest.h>

#include "core/convert/split_record.h"

namespace mirn {
namespace {

// The records have 2, 4 and 1 fields, so the field count alone tells which one was split last.
SharedData ThreeRecords() {
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a,b\r\nc,d,e,f\r\ng\r\n");
  return data;
}

TEST(SplitShownRecordAgain, TheFieldsAreTheShownRecordsAfterAnotherWasSplit) {
  SharedData data = ThreeRecords();
  // The writer goes through every record and leaves the last one split.
  SplitRecord(data, data.SrcLines[3]);
  ASSERT_EQ(data.SrcFieldCount(), 1u);

  SplitShownRecordAgain(data, 2);

  ASSERT_EQ(data.SrcFieldCount(), 4u);
  EXPECT_EQ(data.SrcFields[1], "c");
  EXPECT_EQ(data.SrcFields[4], "f");
}

// 0 and 4 lie just outside the three records; the two fields of record 1 have to remain.
TEST(SplitShownRecordAgain, ARecordOutsideTheSourceLeavesTheFieldsAlone) {
  for (std::size_t n : {std::size_t{0}, std::size_t{4}}) {
    SharedData data = ThreeRecords();
    SplitRecord(data, data.SrcLines[1]);
    SplitShownRecordAgain(data, n);
    EXPECT_EQ(data.SrcFieldCount(), 2u) << "record " << n;
  }
  SharedData empty;
  SplitShownRecordAgain(empty, 1);
  EXPECT_EQ(empty.SrcFieldCount(), 0u);
}

}  // namespace
}  // namespace mirn
