#include "core/read/read_whole_file.h"

#include <cerrno>
#include <new>
#include <stdexcept>


namespace mirn {
namespace {

constexpr std::size_t kFirstChunk = std::size_t{1} << 16;

// Reads into `bytes` until the end; returns 0 or the errno.
int ReadToEnd(FileStore& files, FileHandle file, std::size_t size_hint, ByteBuffer& bytes) {
  // One byte more than the size, so that the end is seen without growing.
  bytes.resize(size_hint > 0 ? size_hint + 1 : kFirstChunk);
  std::size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    std::size_t got = 0;
    const int error = files.ReadSome(file, bytes.data() + filled, bytes.size() - filled, &got);
    if (error == EINTR) continue;
    if (error != 0) return error;
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return 0;
}

}  // namespace

ReadFileResult ReadWholeFile(FileStore& files, const std::string& file_name, bool regular_only) {
  FileHandle file = -1;
  ReadFileResult result;
  result.error = files.OpenForReading(file_name, regular_only, &file);
  if (result.error != 0) return result;
  return ReadOpenedFile(files, file, file_name);
}

ReadFileResult ReadOpenedFile(FileStore& files, FileHandle file, const std::string& file_name,
                              PieceObserver* observer) {
  ReadFileResult result;
  result.opened = true;
  // The size only sizes the buffer: a failure to learn it costs nothing.
  FileStatus status;
  const std::size_t size_hint =
      files.Status(file_name, &status) == 0 && status.kind == FileKind::kRegular
          ? static_cast<std::size_t>(status.size)
          : 0;
  try {
    result.error = ReadInParts(files, file, size_hint, result.bytes, observer);
    result.in_parts = result.error == 0;
    if (result.error == kReadSequentially) {
      result.error = ReadToEnd(files, file, size_hint, result.bytes);
    }
  } catch (const std::bad_alloc&) {
    result.error = ENOMEM;
  } catch (const std::length_error&) {
    result.error = ENOMEM;
  }
  files.Close(file);  // what was read is whole; closing a read changes nothing
  if (result.error != 0) {
    ByteBuffer().swap(result.bytes);
    result.in_parts = false;
  }
  return result;
}

}  // namespace mirn
