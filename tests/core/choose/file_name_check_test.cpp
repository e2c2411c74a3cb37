#include "core/choose/file_name_check.h"

#include <gtest/gtest.h>

namespace mirn {
namespace {

TEST(IsAcceptedFileName, RefusesTheSeparatorLikeCharacters) {
  const char* const refused[] = {
      "my file.csv", "a,b.csv", "a+b.csv", "a|b.csv", "a;b.csv", "a>b.csv",
      " ",           ";",       "data.csv ",
  };
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsAcceptedFileName(name));
  }
}

TEST(IsAcceptedFileName, AcceptsEverythingElse) {
  const char* const accepted[] = {
      "meibo.csv",             // a plain name with an extension
      "/home/mirn/meibo.csv",  // a name with a directory path
      "C:\\DATA\\MEIBO.CSV",   // drive, backslash and colon
      "*.csv",                 // wildcards are the caller's concern
      "a?.csv",
      "名簿＊.csv",  // double-byte asterisk
      "名　簿.csv",  // double-byte space
      "../up.csv",
  };
  for (const char* name : accepted) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsAcceptedFileName(name));
  }
}

}  // namespace
}  // namespace mirn
