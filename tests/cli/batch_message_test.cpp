/*
 * Checks the text the batch command prints for a message: the program's name, the file's shown
 * name, then the message with its reason. A table of cases runs through BatchMessageLines() with
 * one shared list of files, and a second test pins the Japanese reasons made from system error
 * numbers.
 */
#include "cli/batch_message.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/platform/file_error.h"

namespace mirn {
namespace {

TEST(BatchMessageLines, NameTheFileThenTheReasonOnOneLine) {
  // The first string is looked for in the message, the second is printed: "/proc/self/fd/5" comes
  // out as 標準入力.
  const std::vector<NamedFile> files = {{"/proc/self/fd/5", "標準入力"},
                                        {"out.mrs", "out.mrs"},
                                        {"標準出力", "標準出力"}};
  struct Case {
    const char* name;
    std::string text;
    std::string reason;
    std::string expected;
  };
  const Case cases[] = {
      {"the name at the end of the first line, with the reason added",
       "ファイルが開けません．/proc/self/fd/5", "ファイルが見つかりません。",
       "mirn-convert: 標準入力: ファイルが開けません．ファイルが見つかりません。\n"},
      {"the name on a line of its own, the sentences joined",
       "変換先ファイルは置き換えませんでした（元のままです）。\nアクセスが拒否されました。\nout.mrs", "",
       "mirn-convert: out.mrs: 変換先ファイルは置き換えませんでした（元のままです）。"
       "アクセスが拒否されました。\n"},
      {"no name: the file worked on", "1 件のレコードで列が不足しています。", "",
       "mirn-convert: 標準入力: 1 件のレコードで列が不足しています。\n"},
      {"a list after the headline keeps its lines",
       "文字があります。\n数: 2\n  1 件目 𠮷\n  2 件目 😀", "",
       "mirn-convert: 標準入力: 文字があります。\n数: 2\n  1 件目 𠮷\n  2 件目 😀\n"},
      {"a name inside a sentence is not taken for the file", "out.mrs は使えません。", "",
       "mirn-convert: 標準入力: out.mrs は使えません。\n"},
  };
  for (const Case& c : cases) {
    // The third argument names the file for messages that do not end with a listed name.
    EXPECT_EQ(BatchMessageLines(c.text, files, "標準入力", c.reason), c.expected) << c.name;
  }
}

TEST(JapaneseForOpening, AMissingFileIsAFileNotADirectory) {
  EXPECT_EQ(FileErrorOf(ENOENT).JapaneseForOpening(), "ファイルが見つかりません。");
  EXPECT_EQ(FileErrorOf(EACCES).JapaneseForOpening(), "アクセスが拒否されました。");
  // Error number 0 has no reason to give, so the text is empty.
  EXPECT_EQ(FileErrorOf(0).JapaneseForOpening(), "");
}

}  // namespace
}  // namespace mirn
