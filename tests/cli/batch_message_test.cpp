/*
 * Checks how a message box's text becomes the lines a batch run prints: program name, file, then
 * the sentences run together. The same kind of input is tried in Japanese, where the wording is
 * kept, and in English, where the sentences are replaced but the values stay. A last test fixes
 * the Japanese reasons for a file that does not open.
 */
#include "cli/batch_message.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/platform/file_error.h"
#include "tests/support/message_locale.h"

namespace mirn {
namespace {

TEST(BatchMessageLines, NameTheFileThenTheReasonOnOneLine) {
  const testing::ScopedMessageLanguage japanese(Language::kJapanese);
  // Each pair holds the name as the message text carries it and the name to print instead, so a
  // descriptor path comes out as standard input.
  const std::vector<NamedFile> files = {{"/proc/self/fd/5", "標準入力"},
                                        {"out.mrs", "out.mrs"},
                                        {"標準出力", "標準出力"}};
  struct Case {
    const char* name;
    std::string text;
    std::string reason;
    std::string expected;
  };
  // A file name counts when it ends the first line or fills a line of its own; it is then cut out
  // and moved to the front. In the last case out.mrs opens a sentence, so it stays there and the
  // line is headed by the third argument, 標準入力.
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
    EXPECT_EQ(BatchMessageLines(c.text, files, "標準入力", c.reason), c.expected) << c.name;
  }
}

// In English the box's sentences are the catalogue's, joined by colons; the
// values, the lists' numbers and the file keep their bytes.
TEST(BatchMessageLines, InEnglishEveryLineIsTheCataloguesEnglish) {
  const testing::ScopedMessageLanguage english(Language::kEnglish);
  const std::vector<NamedFile> files = {{"/proc/self/fd/5", "standard input"},
                                        {"out.mrs", "out.mrs"},
                                        {"標準出力", "standard output"}};
  struct Case {
    const char* name;
    std::string text;
    std::string reason;
    std::string expected;
  };
  const Case cases[] = {
      {"the reason of an open", "ファイルが開けません．/proc/self/fd/5", "ファイルが見つかりません。",
       "mirn-convert: standard input: cannot open the file: " + FileErrorOf(ENOENT).English() +
           "\n"},
      {"a failed destination and the system's reason",
       "変換先ファイルは作成しませんでした。\nディスクの空き容量が足りません。\nout.mrs", "",
       "mirn-convert: out.mrs: the destination file was not made: " +
           FileErrorOf(ENOSPC).English() + "\n"},
      {"our own reason", "変換先に最後まで書き込めませんでした。\n通常のファイルではありません。\n標準出力",
       "", "mirn-convert: standard output: the destination could not be written to its end: "
           "not a regular file\n"},
      {"numbers put in their places",
       "2 件のレコードで列が不足しています（最初は 5 行目の 3 列目）。空の値を書き込みました。", "",
       "mirn-convert: standard input: records short of a column: 2 (the first is column 3 of "
       "line 5); the values were written empty\n"},
      {"a list keeps its values",
       "変換元ファイルに、シフトJIS で表せない文字があります。〓 に置き換えて読み込みます。\n"
       "シフトJIS にない文字 (〓 に置き換え): 3\n  見出し行 2 列目 😀 (U+1F600)\n"
       "  4 件目 1 列目 𠮷 (U+20BB7)\n  ほか 1 文字",
       "",
       "mirn-convert: standard input: the source holds characters Shift-JIS cannot hold; they are "
       "read as 〓\ncharacters not in Shift-JIS (read as 〓): 3\n  heading line field 2 😀 "
       "(U+1F600)\n  record 4 field 1 𠮷 (U+20BB7)\n  1 more\n"},
      {"a sheet named that is not there",
       "ブックに指定のシートがありません。「請求」\nシート:\n1: 名簿", "",
       "mirn-convert: standard input: the workbook has no sheet \"請求\"\nsheets:\n1: 名簿\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BatchMessageLines(c.text, files, "standard input", c.reason), c.expected) << c.name;
  }
}

// Error 0 gives an empty text, the same value the cases above pass when there is no separate
// reason to add.
TEST(JapaneseForOpening, AMissingFileIsAFileNotADirectory) {
  EXPECT_EQ(FileErrorOf(ENOENT).JapaneseForOpening(), "ファイルが見つかりません。");
  EXPECT_EQ(FileErrorOf(EACCES).JapaneseForOpening(), "アクセスが拒否されました。");
  EXPECT_EQ(FileErrorOf(0).JapaneseForOpening(), "");
}

}  // namespace
}  // namespace mirn
