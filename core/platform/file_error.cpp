/*
 * Turns the plain int a store call returns into a FileError, and a FileError into words.
 * FileErrorOf sorts the int into success, one of the program's own conditions or a system errno.
 * The wording methods then switch on the code: own conditions have fixed sentences, while kSystem
 * leaves the switch and is worded from errnum.
 */
#include "core/platform/file_error.h"

#include <cerrno>
#include <cstring>
#include <utility>


namespace mirn {
namespace {

// The system's reasons we have Japanese words for; nullptr for the rest.
const char* JapaneseOfErrno(int errnum) {
  switch (errnum) {
    case ENOSPC: return "ディスクの空き容量が足りません。";
    case EDQUOT: return "ディスクの使用量の上限を超えました。";
    case EACCES:
    case EPERM: return "アクセスが拒否されました。";
    // ENOENT is worded as a missing directory here; JapaneseForOpening replaces that sentence
    // where the file itself was to be read.
    case ENOENT: return "指定されたディレクトリが見つかりません。";
    case ENOTDIR: return "パスの途中にディレクトリでないものがあります。";
    case EISDIR: return "同じ名前のディレクトリがあります。";
    case EROFS: return "読み取り専用のファイルシステムです。";
    case ENAMETOOLONG: return "ファイル名が長すぎます。";
    case EFBIG: return "ファイルが大きすぎます。";
    case EIO: return "入出力エラーが発生しました。";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます。";
    case ETXTBSY: return "ファイルが使用中です。";
    case ELOOP: return "シンボリックリンクが多すぎます。";
    case ENOMEM: return kOutOfMemoryMessage;
    case EEXIST: return "同じ名前のファイルがあります。";
    case EBUSY: return "ファイルが使用中です。";
    case EPIPE: return "書き込み先が閉じられました。";
    case ENXIO:
    case ENODEV: return "装置が見つかりません。";
    case EINVAL: return "この操作はできません。";
    // The null return makes Japanese() build its general sentence around strerror, as happens for
    // ECANCELED from an abandoned stream.
    default: return nullptr;
  }
}

}  // namespace

std::string FileError::Japanese() const {
  switch (code) {
    case FileErrorCode::kNone: return {};
    // Only this code goes on past the switch, since errnum holds a reason for no other.
    case FileErrorCode::kSystem: break;
    case FileErrorCode::kNotRegularFile: return "通常のファイルではありません。";
    case FileErrorCode::kUntrustedLink:
      return "ほかのユーザーが書き込めるフォルダーにある、ほかのユーザーのシンボリックリンクです。";
    case FileErrorCode::kLockHeld:
      return "ほかのプログラムが設定ファイルを書き換え中です。しばらくしてからやり直してください。";
    case FileErrorCode::kNotSettingsText: return "シフトJISのテキストではありません。";
    case FileErrorCode::kSettingsChanged:
      return "設定ファイルが読み込んだ後で書き換えられています。書式の画面を開き直してください。";
    case FileErrorCode::kSourceChanged: return "変換元ファイルが、読み込んだ後で変更されました。";
    case FileErrorCode::kNotOwnFolder: return "ほかのユーザーのフォルダーです。";
  }
  if (const char* text = JapaneseOfErrno(errnum)) return text;
  // Still a Japanese sentence, with the system's own words for the rest.
  return std::string("ファイルの操作に失敗しました（") + std::strerror(errnum) + "）。";
}

std::string FileError::JapaneseForOpening() const {
  // Is(ENOENT) also requires kSystem, so own conditions keep their usual wording.
  if (Is(ENOENT)) return "ファイルが見つかりません。";
  return Japanese();
}

std::string FileError::English() const {
  switch (code) {
    case FileErrorCode::kNone: return {};
    case FileErrorCode::kSystem: break;
    case FileErrorCode::kNotRegularFile: return "not a regular file";
    case FileErrorCode::kUntrustedLink:
      return "a symbolic link of another user in a folder others can write";
    case FileErrorCode::kLockHeld: return "another program is rewriting the settings file";
    case FileErrorCode::kNotSettingsText: return "not Shift-JIS (CP932) text";
    case FileErrorCode::kSettingsChanged: return "the settings file was rewritten since it was read";
    case FileErrorCode::kSourceChanged: return "the source file changed since it was read";
    case FileErrorCode::kNotOwnFolder: return "a folder of another user";
  }
  // The batch command keeps the C locale: the system's words are English.
  return std::strerror(errnum);
}

FileError FileErrorOf(int store_result, std::string file) {
  FileError error;
  error.file = std::move(file);
  // Success still carries the file name, so it differs under operator== from a default FileError
  // that names no file; ok() looks at the code alone.
  if (store_result == 0) return error;
  // Our own conditions come back as the codes StoreCodeOf gave them; every
  // other int is the system's errno.
  constexpr int kFirstOwn = StoreCodeOf(FileErrorCode::kNotRegularFile);
  // The range ends at kLastOwnCode: a condition added after it in the enum would be taken for an
  // errno until that constant moves too.
  constexpr int kLastOwn = StoreCodeOf(kLastOwnCode);
  if (store_result >= kFirstOwn && store_result <= kLastOwn) {
    // Subtracting the base recovers the enum value: kLockHeld is 4, travels as 1048580 and comes
    // back as 4. The range starts at kNotRegularFile, so kNone and kSystem are never produced by
    // this cast.
    error.code = static_cast<FileErrorCode>(store_result - kOwnCodeBase);
    return error;
  }
  error.code = FileErrorCode::kSystem;
  error.errnum = store_result;
  return error;
}

FileError OwnFileError(FileErrorCode code, std::string file) {
  FileError error;
  error.code = code;
  error.file = std::move(file);
  return error;
}

// Memory running out is stored as a system error, so Is(ENOMEM) holds for it just as when a store
// call returned ENOMEM.
FileError OutOfMemoryError(std::string file) { return FileErrorOf(ENOMEM, std::move(file)); }

std::string FileFailedMessage(std::string_view headline, const FileError& error) {
  // The line breaks are fixed: an error with no file name leaves the text ending in a newline.
  return std::string(headline) + "\n" + error.Japanese() + "\n" + error.file;
}

}  // namespace mirn
