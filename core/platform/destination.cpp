/*
 * Picks a stream or a replaced file by the name given, and carries out the stream's side of the
 * writing. Failures to be reported go through Fail, which keeps the first one; from then on Append
 * writes nothing. Commit or Abandon settles the result once, and the destructor abandons what
 * neither has ended.
 */
#include "core/platform/destination.h"

#include <cerrno>
#include <optional>

#include "core/platform/replace_file.h"
#include "core/platform/stream_names.h"

namespace mirn {

StreamDestination::StreamDestination(FileStore& files, int descriptor, const std::string& name)
    : files_(files), name_(name) {
  Fail(files_.OpenOutputStream(descriptor, &file_));
  open_ = error_.ok();
}

StreamDestination::~StreamDestination() {
  if (!done_) Abandon();
}

void StreamDestination::Fail(int store_result) {
  if (error_.ok() && store_result != 0) error_ = FileErrorOf(store_result, name_);
}

void StreamDestination::Close() {
  if (!open_) return;
  open_ = false;
  Fail(files_.Close(file_));
}

const FileError& StreamDestination::Append(std::string_view bytes) {
  if (error_.ok() && !done_ && !bytes.empty()) Fail(WriteWhole(files_, file_, bytes));
  return error_;
}

FileError StreamDestination::Commit() {
  if (done_) return error_;
  // The handle is closed even after a failed write, but a failing close is reported only when
  // nothing failed earlier.
  Close();
  done_ = true;
  return error_;
}

void StreamDestination::Abandon() {
  if (open_) {
    open_ = false;
    files_.Close(file_);
  }
  // Yields to an earlier error; otherwise a Commit after this returns ECANCELED, not success.
  Fail(ECANCELED);
  done_ = true;
}

std::unique_ptr<Destination> OpenDestination(FileStore& files, const std::string& name) {
  if (const std::optional<int> stream = StreamDescriptor(name)) {
    return std::make_unique<StreamDestination>(files, *stream, name);
  }
  return std::make_unique<ReplaceFile>(files, name);
}

int WriteWhole(FileStore& files, FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t written = 0;
    const int error = files.WriteSome(file, bytes.data(), bytes.size(), &written);
    if (error == EINTR) continue;
    if (error != 0) return error;
    if (written == 0) return EIO;
    // If 4 of 10 bytes were taken, the next turn offers the remaining 6.
    bytes.remove_prefix(written);
  }
  return 0;
}

}  // namespace mirn
