// Reading a whole file into memory through the file store: one buffer sized
// from the file, large reads straight into it, no copy.
#pragma once

#include <string>

#include "core/platform/byte_buffer.h"
#include "core/platform/file_error.h"
#include "core/platform/file_store.h"
#include "core/read/read_in_parts.h"

namespace mirn {

struct ReadFileResult {
  FileError error;  // of the failed open or read, about the file; ENOMEM when memory ran out
  bool opened = false;  // the file was opened (so a failure came after)
  ByteBuffer bytes;
  bool in_parts = false;  // read in parts: the bytes are those the observer was shown
  bool ok() const { return error.ok(); }
};

// Opens `file_name` for reading through the store; a name that stands for a
// descriptor (core/platform/stream_names.h) is that stream, as the store
// hands it out, read from where it stands.
int OpenToRead(FileStore& files, const std::string& file_name, bool regular_only,
               FileHandle* file);

// Reads `file_name` to its end (a stream's name: the stream). A file that grows meanwhile is still read
// whole; a failed read gives its error and no bytes, never a part of the
// file. With `regular_only` anything but a regular file is refused at once
// (kNotRegularFile). Memory running out is an error (ENOMEM), not a crash.
ReadFileResult ReadWholeFile(FileStore& files, const std::string& file_name, bool regular_only);

// The same for a file already opened with OpenToRead, which it closes. A file read in parts shows its pieces to `observer` as they come.
ReadFileResult ReadOpenedFile(FileStore& files, FileHandle file, const std::string& file_name,
                              PieceObserver* observer = nullptr);

}  // namespace mirn
