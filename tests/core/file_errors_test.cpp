#include "core/platform/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/platform/file_store.h"

namespace mirn {
namespace {

TEST(DescribeFileError, JapaneseForEveryError) {
  struct Case {
    int error;
    const char* text;
  };
  const Case cases[] = {
      {ENOSPC, "ディスクの空き容量が足りません。"},
      {ENOMEM, "メモリが足りません。"},
      {kNotRegularFile, "通常のファイルではありません。"},
      {EINVAL, "この操作はできません。"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeFileError(c.error), c.text);
  // One we have no words for is still a Japanese sentence.
  EXPECT_EQ(DescribeFileError(EXDEV).rfind("ファイルの操作に失敗しました（", 0), 0u);
}

}  // namespace
}  // namespace mirn
