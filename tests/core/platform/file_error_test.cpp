#include "core/platform/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/platform/file_store.h"

namespace mirn {
namespace {

TEST(FileError, JapaneseForEveryError) {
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
  for (const Case& c : cases) EXPECT_EQ(FileErrorOf(c.error).Japanese(), c.text);
  // One we have no words for is still a Japanese sentence.
  EXPECT_EQ(FileErrorOf(EXDEV).Japanese().rfind("ファイルの操作に失敗しました（", 0), 0u);
}

// The store's own codes become conditions of their own, never an errno, and
// every condition has words in both languages.
TEST(FileError, TheStoresCodesAndOurOwnConditions) {
  struct Case {
    FileError error;
    FileErrorCode code;
    const char* japanese;
    const char* english;
  };
  const Case cases[] = {
      {FileErrorOf(0), FileErrorCode::kNone, "", ""},
      {FileErrorOf(kUntrustedLink), FileErrorCode::kUntrustedLink,
       "ほかのユーザーが書き込めるフォルダーにある、ほかのユーザーのシンボリックリンクです。",
       "a symbolic link of another user in a folder others can write"},
      {FileErrorOf(kLockHeld), FileErrorCode::kLockHeld,
       "ほかのプログラムが設定ファイルを書き換え中です。しばらくしてからやり直してください。",
       "another program is rewriting the settings file"},
      {FileErrorOf(kNotRegularFile), FileErrorCode::kNotRegularFile,
       "通常のファイルではありません。", "not a regular file"},
      // Next to our own codes, but no code of ours: the system's, as it said.
      {FileErrorOf(kOwnCodeBase - 1), FileErrorCode::kSystem, nullptr, nullptr},
      {FileErrorOf(StoreCodeOf(kLastOwnCode) + 1), FileErrorCode::kSystem,
       nullptr, nullptr},
      {OwnFileError(FileErrorCode::kSourceChanged), FileErrorCode::kSourceChanged,
       "変換元ファイルが、読み込んだ後で変更されました。",
       "the source file changed since it was read"},
      {OwnFileError(FileErrorCode::kSettingsChanged), FileErrorCode::kSettingsChanged,
       "設定ファイルが読み込んだ後で書き換えられています。書式の画面を開き直してください。",
       "the settings file was rewritten since it was read"},
      {OwnFileError(FileErrorCode::kNotSettingsText), FileErrorCode::kNotSettingsText,
       "シフトJISのテキストではありません。", "not Shift-JIS (CP932) text"},
      {FileErrorOf(ENOENT), FileErrorCode::kSystem, "指定されたディレクトリが見つかりません。",
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english != nullptr ? c.english : std::to_string(c.error.errnum));
    EXPECT_EQ(c.error.code, c.code);
    EXPECT_EQ(c.error.ok(), c.code == FileErrorCode::kNone);
    EXPECT_TRUE(c.error.Is(c.code));
    if (c.japanese != nullptr) {
      EXPECT_EQ(c.error.Japanese(), c.japanese);
      EXPECT_EQ(c.error.English(), c.english);
    } else {
      EXPECT_FALSE(c.error.Japanese().empty());  // the system's, in a sentence of ours
    }
  }
  // Every condition of ours survives a store call's int, and no errno a
  // system gives is taken for one of them.
  for (int own = static_cast<int>(FileErrorCode::kNotRegularFile);
       own <= static_cast<int>(kLastOwnCode); ++own) {
    const auto code = static_cast<FileErrorCode>(own);
    SCOPED_TRACE(own);
    EXPECT_EQ(FileErrorOf(StoreCodeOf(code), "/f"), OwnFileError(code, "/f"));
    EXPECT_GT(StoreCodeOf(code), 4095);  // the kernel's errnos stay below 4096
  }
  // Our own conditions are no errno, whatever their number once was.
  for (const FileErrorCode own : {FileErrorCode::kSourceChanged, FileErrorCode::kNotOwnFolder}) {
    EXPECT_FALSE(OwnFileError(own).Is(ENODATA));
    EXPECT_FALSE(OwnFileError(own).Is(EILSEQ));
    EXPECT_FALSE(OwnFileError(own).Japanese().empty());
  }
  EXPECT_TRUE(FileErrorOf(kOwnCodeBase - 1).Is(kOwnCodeBase - 1));
  EXPECT_TRUE(OutOfMemoryError().Is(ENOMEM));
  EXPECT_FALSE(FileErrorOf(kNotRegularFile).Is(kNotRegularFile));
}

TEST(FileError, TheMessageOfAFailedFile) {
  EXPECT_EQ(FileFailedMessage("変換先ファイルは作成しませんでした。", FileErrorOf(ENOSPC, "/d/x.csv")),
            "変換先ファイルは作成しませんでした。\nディスクの空き容量が足りません。\n/d/x.csv");
}

}  // namespace
}  // namespace mirn
