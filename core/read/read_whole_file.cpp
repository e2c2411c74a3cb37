#include "core/read/read_whole_file.h"

#include <cerrno>
#include <new>
#include <optional>
#include <stdexcept>

#include "core/platform/stream_names.h"
#include "core/read/read_range.h"

namespace mirn {
namespace {

constexpr std::size_t kFirstChunk = std::size_t{1} << 16;

// Reads into `bytes` from where the handle stands until the end; returns 0
// or the errno.
int ReadToEnd(FileStore& files, FileHandle file, std::size_t size_hint, ByteBuffer& bytes) {
  // One byte more than the size, so that the end is seen without growing.
  bytes.resize(size_hint > 0 ? size_hint + 1 : kFirstChunk);
  std::size_t filled = 0;
  while (true) {
    const RangeRead read = ReadRange(files, file, ReadWay::kSequential, filled, bytes.size(),
                                     bytes.data() + filled);
    if (read.error != 0) return read.error;
    const bool full = read.end == bytes.size();
    filled = static_cast<std::size_t>(read.end);
    if (!full) break;
    bytes.resize(bytes.size() * 2);
  }
  bytes.resize(filled);
  return 0;
}

}  // namespace

int OpenToRead(FileStore& files, const std::string& file_name, bool regular_only,
               FileHandle* file) {
  if (const std::optional<int> stream = StreamDescriptor(file_name)) {
    return files.OpenStream(*stream, file);
  }
  return files.OpenForReading(file_name, regular_only, file);
}

ReadFileResult ReadWholeFile(FileStore& files, const std::string& file_name, bool regular_only) {
  FileHandle file = -1;
  ReadFileResult result;
  result.error = FileErrorOf(OpenToRead(files, file_name, regular_only, &file), file_name);
  if (!result.ok()) return result;
  return ReadOpenedFile(files, file, file_name);
}

ReadFileResult ReadOpenedFile(FileStore& files, FileHandle file, const std::string& file_name,
                              PieceObserver* observer) {
  ReadFileResult result;
  result.opened = true;
  // The size only sizes the buffer: a failure to learn it costs nothing. A
  // stream is read from where it stands, whatever stands behind it.
  FileStatus status;
  const std::size_t size_hint =
      !IsStreamName(file_name) && files.Status(file_name, &status) == 0 &&
              status.kind == FileKind::kRegular
          ? static_cast<std::size_t>(status.size)
          : 0;
  try {
    const PartRead parts = ReadInParts(files, file, size_hint, result.bytes, observer);
    result.error = parts.error;
    result.error.file = file_name;
    result.in_parts = parts.ok();
    if (parts.instead == ReadInstead::kSequentially) {
      result.error = FileErrorOf(ReadToEnd(files, file, size_hint, result.bytes), file_name);
    }
  } catch (const std::bad_alloc&) {
    result.error = OutOfMemoryError(file_name);
  } catch (const std::length_error&) {
    result.error = OutOfMemoryError(file_name);
  }
  files.Close(file);  // what was read is whole; closing a read changes nothing
  if (!result.ok()) {
    ByteBuffer().swap(result.bytes);
    result.in_parts = false;
  }
  return result;
}

}  // namespace mirn
