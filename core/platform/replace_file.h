// Replacing a file so that a failure loses nothing. The new bytes go into a
// new file beside the old one (same directory, a unique hidden name, created
// exclusively, never through a symbolic link), which is renamed over the old
// file only when every byte was written, flushed and closed; the directory is
// synced after the rename. The old file's permission bits are kept, and a
// symbolic link is written through: the file it ends in is replaced, the link
// stays; but a link that another user may have planted (see MayFollowLink in
// core/file_store.h) is refused (kUntrustedLink). Any failure removes the new
// file and leaves the old one byte for byte.
//
// A target that is a device (a terminal, /dev/null) cannot be replaced and is
// written directly. A FIFO or a socket is refused (kNotRegularFile), never
// waited on, unless its name stands for a descriptor (core/stream_names.h).
//
// The new file is locked (flock) while it is written. Before it is made, new
// files of this program's own pattern in the same directory, for any target,
// that killed runs left behind are removed: the user's, older than this
// process, no link, and not locked by a run that still writes them.
//
//   ReplaceFile out(files, name);
//   out.Append(bytes);            // as often as needed
//   if (!out.Commit().ok()) { /* nothing replaced */ }
//
// Every call returns ok() or the first error met, about the target as named
// (core/platform/file_error.h): after an error the later calls do nothing
// and return it again, so a caller may check once, at Commit. Destroying it
// uncommitted abandons it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/platform/background_writeback.h"
#include "core/platform/destination.h"
#include "core/platform/file_error.h"
#include "core/platform/file_store.h"

namespace mirn {

// What is replaced when the target is a symbolic link.
enum class LinkHandling {
  kWriteThrough,  // the file the link ends in; the link stays
  kReplaceName,   // the name itself: the link becomes the new file
};

class ReplaceFile : public Destination {
 public:
  ReplaceFile(FileStore& files, const std::string& target,
              LinkHandling links = LinkHandling::kWriteThrough);
  ~ReplaceFile() override;
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Writes `bytes` after those appended before, retrying an interrupted or
  // short write until all are written.
  const FileError& Append(std::string_view bytes) override;
  // Flushes, closes and renames the new file over the target. On an error
  // the new file is removed and the target is as it was (a target written
  // directly keeps what reached it).
  FileError Commit() override;
  // Closes and removes the new file; the target is as it was.
  void Abandon() override;

  const FileError& error() const override { return error_; }
  // The target is no regular file and is written directly.
  bool direct() const override { return direct_; }
  // Whether a file stood (or may have stood) at the target when writing began.
  bool replaces_existing() const override { return existed_; }
  // The file that is replaced: the target, or the end of its links.
  const std::string& path() const { return path_; }
  // The new file beside it (empty when written directly or not created).
  const std::string& scratch_path() const { return scratch_; }

 private:
  void Begin(const std::string& target, LinkHandling links);
  void RemoveStaleScratchFiles(const std::string& directory);
  // Keeps the first error: a store call's result (0 changes nothing).
  void Fail(int store_result);
  // Closes the new file (once the writeback is done with it).
  int CloseFile();

  FileStore& files_;
  std::string target_;  // as named
  std::string path_;
  std::string scratch_;
  FileHandle file_ = -1;
  FileError error_;
  bool direct_ = false;
  bool existed_ = true;  // until the target is known to be missing
  bool open_ = false;
  bool done_ = false;
  std::uint64_t written_ = 0;       // bytes appended so far
  std::uint64_t written_back_ = 0;  // of them, the ones asked to go to the disk
  std::unique_ptr<BackgroundWriteback> writeback_;  // for a large file
};

// Replaces `target` with `bytes` in one go.
FileError ReplaceFileWith(FileStore& files, const std::string& target, std::string_view bytes,
                          LinkHandling links = LinkHandling::kWriteThrough);

// Whether `name` (a file name without directory) is one of the new files
// ReplaceFile makes for the file `base`: "." + base + "." + 8 letters or
// digits + ".new".
bool IsScratchNameOf(std::string_view name, std::string_view base);

// Whether `name` is such a new file for any file (a base of one byte or more).
bool IsScratchName(std::string_view name);

}  // namespace mirn
