// What went wrong with a file, as one value: our own conditions by name, the
// system's by its errno, and the file it happened to. Its Japanese words (the
// windows and the batch command's lines) and its English words are made here
// and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace mirn {

// What a command says when memory ran out, and the Japanese of ENOMEM.
inline constexpr const char* kOutOfMemoryMessage = "メモリが足りません。";

enum class FileErrorCode {
  kNone,             // nothing went wrong
  kSystem,           // the system refused: FileError::errnum says why
  kNotRegularFile,   // a FIFO, a device or a directory where a file was wanted
  kUntrustedLink,    // another user's symbolic link in a folder others can write
  kLockHeld,         // another program holds the lock, and still did after a wait
  kNotSettingsText,  // a settings file that is no CP932 text is not rewritten
  kSettingsChanged,  // the settings file was rewritten since it was read
  kSourceChanged,    // the source shrank or grew since its size was taken
  kNotOwnFolder,     // another user's folder where one of the user's own was wanted
};
// The last of our own conditions.
inline constexpr FileErrorCode kLastOwnCode = FileErrorCode::kNotOwnFolder;

// The int a FileStore call (or a reader built on one) answers with for one of
// our own conditions: above every errno, so it cannot be mistaken for one.
// FileErrorOf turns it back into its code.
inline constexpr int kOwnCodeBase = 1 << 20;
constexpr int StoreCodeOf(FileErrorCode code) {
  return kOwnCodeBase + static_cast<int>(code);
}

struct FileError {
  FileErrorCode code = FileErrorCode::kNone;
  int errnum = 0;    // the system's errno, with kSystem; 0 otherwise
  std::string file;  // the file it happened to, as the user named it (may be empty)

  bool ok() const { return code == FileErrorCode::kNone; }
  bool operator==(const FileError&) const = default;
  // Whether the system refused with `system_errno` (ENOMEM for memory that
  // ran out, ENOENT for a missing file).
  bool Is(int system_errno) const {
    return code == FileErrorCode::kSystem && errnum == system_errno;
  }
  // Whether it is our own condition `own`.
  bool Is(FileErrorCode own) const { return code == own; }

  // Why, as a Japanese sentence; empty when nothing went wrong.
  std::string Japanese() const;
  // The same for a file that could not be opened to be read: a missing one
  // is a missing file, not a missing directory.
  std::string JapaneseForOpening() const;
  // Why, in English words for the batch command's own lines; empty when
  // nothing went wrong.
  std::string English() const;
};

// The error of a FileStore call's result (0, an errno, or StoreCodeOf one of
// our own conditions), about `file`.
FileError FileErrorOf(int store_result, std::string file = {});
// One of our own conditions, about `file`.
FileError OwnFileError(FileErrorCode code, std::string file = {});
// Memory that ran out while a file was worked on.
FileError OutOfMemoryError(std::string file = {});

// A message box's text for a failed file: `headline` (what was left as it
// was), the reason and the file's name, each on a line of its own.
std::string FileFailedMessage(std::string_view headline, const FileError& error);

}  // namespace mirn
