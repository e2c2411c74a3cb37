// Reading the chosen source file into the shared records.
#pragma once

#include <string>

#include "core/platform/desktop.h"
#include "core/platform/file_error.h"
#include "core/platform/file_store.h"
#include "core/read/conversion_source.h"

namespace mirn {

// The messages of the reader; the file name follows them directly.
inline constexpr const char* kCannotOpenMessage = "ファイルが開けません．";
inline constexpr const char* kCannotReadMessage = "ファイルを最後まで読めません．";
// Memory ran out for the file's bytes or its records: kOutOfMemoryMessage
// (core/platform/file_error.h), the file name on a line of its own.

// Reads the whole file into data.SrcLines, under the hourglass. A file that
// cannot be opened (missing, no access, a directory) shows
// "ファイルが開けません．" + the name, sets SrcOpenFailed (and SrcOpenError
// to why) and keeps the records read before. A read error after the file
// was opened is treated the same way, with its own message: a part of a
// file never passes for the whole of it. A successful read leaves SrcOpenFailed as it was.
// A source too large for the memory is refused the same way with
// "メモリが足りません。". Every file call goes through `files`.
// Returns true when the records were replaced.
// With data.SrcAnswers, the answers remembered for the file stand in for
// its questions, and the answers given are remembered.
bool ReadSourceFile(ConversionSource& data, const std::string& file_name, Desktop& desktop,
                    FileStore& files = SystemFileStore());

// The same, every question as data.SrcReading asks it.
bool ReadSourceFileAsAsked(ConversionSource& data, const std::string& file_name, Desktop& desktop,
                           FileStore& files = SystemFileStore());

}  // namespace mirn
