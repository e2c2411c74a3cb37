/*
 * Turns the state of the settings file into the Japanese message for the user, one function for a
 * refused rewrite and one for formats that could not be read, with nullopt meaning there is
 * nothing to report.
 */
#include "core/formats/format_file_texts.h"

#include "core/platform/file_error.h"

namespace mirn {

std::optional<std::string> RewriteRefusalText(FormatFileState state, const std::string& ini_file) {
  const std::string file = "\n" + ini_file;
  switch (state) {
    case FormatFileState::kWhole: return std::nullopt;
    case FormatFileState::kUnplacedLines:
      return "設定ファイルに読み取れない行があるため、設定ファイルを書き換えません。" + file;
    case FormatFileState::kNotRegular:
      return "設定ファイルが通常のファイルではないため、読み書きしません。" + file;
    case FormatFileState::kOutOfMemory:
      return "メモリが足りません。設定ファイルを読み込めないため、書き換えません。" + file;
    case FormatFileState::kTooManyFormats:
      return "設定ファイルに１１個を超える書式があるため、設定ファイルを書き換えません。" + file;
    case FormatFileState::kDamaged:
      return "設定ファイルの書式の一覧が壊れているため、設定ファイルを書き換えません。" + file;
    case FormatFileState::kUnreadable:
      return "設定ファイルを読めないため、設定ファイルを書き換えません。" + file;
    case FormatFileState::kNotText:
      return "設定ファイルがシフトJISのテキストではないため、設定ファイルを書き換えません。" + file;
  }
  // Reached only by a state without a case above; it gives the same answer as kWhole, so a new
  // state needs its own case to be reported.
  return std::nullopt;
}

std::optional<std::string> UnreadableFormatsText(const NamedFormats& formats,
                                                 const std::string& ini_file) {
  const std::string file = "\n" + ini_file;
  switch (formats.FormatFile) {
    case FormatFileState::kNotRegular:
      return "設定ファイルが通常のファイルではないため、書式を読み込めません。" + file;
    case FormatFileState::kUnreadable:
      // The one text of three lines: the message, the description of the read error, then the file
      // name.
      return "設定ファイルを読めないため、書式を読み込めません。\n" +
             formats.read_error().Japanese() + file;
    case FormatFileState::kOutOfMemory:
      return "メモリが足りません。設定ファイルの書式を読み込めません。" + file;
    // kTooManyFormats, kDamaged, kUnplacedLines and kNotText end here with kWhole: they have a
    // text for a refused rewrite but none for reading.
    default:
      return std::nullopt;
  }
}

}  // namespace mirn
