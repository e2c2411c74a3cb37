/*
 * Maps a nonzero store result straight to a Japanese sentence, the errno values and several of the
 * store's own codes in one switch, without going through a FileError.
 */
#include "core/platform/file_errors.h"

#include <cerrno>
#include <cstring>

#include "core/platform/file_store.h"
#include "core/settings/settings_file.h"

namespace mirn {

// Call it only after a failure: 0 has no case and would come out as a failed operation. The
// store's own codes share the switch with the errno values, so they must differ from each of them
// or the labels would clash and not compile.
std::string DescribeFileError(int errnum) {
  switch (errnum) {
    case ENOSPC: return "ディスクの空き容量が足りません。";
    case EDQUOT: return "ディスクの使用量の上限を超えました。";
    case EACCES:
    case EPERM: return "アクセスが拒否されました。";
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
    case ENOMEM: return "メモリが足りません。";
    case kNotRegularFile: return "通常のファイルではありません。";
    case kUntrustedLink:
      return "ほかのユーザーが書き込めるフォルダーにある、ほかのユーザーのシンボリックリンクです。";
    case kNotSettingsText: return "シフトJISのテキストではありません。";
    case kLockHeld:
      return "ほかのプログラムが設定ファイルを書き換え中です。しばらくしてからやり直してください。";
    case EEXIST: return "同じ名前のファイルがあります。";
    case EBUSY: return "ファイルが使用中です。";
    case EPIPE: return "書き込み先が閉じられました。";
    case ENXIO:
    case ENODEV: return "装置が見つかりません。";
    case EINVAL: return "この操作はできません。";
    // The source's records changed under the conversion (its file shrank).
    case ENODATA: return "変換元ファイルが、読み込んだ後で変更されました。";
    default: break;
  }
  // Still a Japanese sentence, with the system's own words for the rest.
  return std::string("ファイルの操作に失敗しました（") + std::strerror(errnum) + "）。";
}

}  // namespace mirn
