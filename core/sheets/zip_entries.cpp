/*
 * Opens a zip archive through libzip and hands the inflated bytes of an entry to a callback piece
 * by piece. The constructor builds a libzip source over memory or over a read callback and opens
 * it; if that fails, the mapped error is kept and later reads return it. Reading locates the
 * entry, refuses encrypted or oversized ones from their metadata, then counts the real output
 * against the same limits as it inflates. The workbook bytes are borrowed, so they must outlive
 * the archive.
 */
#include "core/sheets/zip_entries.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace mirn {
namespace {

constexpr std::size_t kPieceBytes = 64 << 10;

WorkbookError ErrorOfZip(int code) {
  switch (code) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
      return WorkbookError::kEncrypted;
    default:
      return WorkbookError::kDamaged;
  }
}

// An archive read where its file lies, through WorkbookBytes::read: what
// libzip asks of a source it may seek in.
struct FileSource {
  // Not owned: libzip reads through it for as long as the archive is open.
  const WorkbookBytes* bytes;
  std::uint64_t at = 0;
  zip_error_t error;
};

zip_int64_t FileSourceCall(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* file = static_cast<FileSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      file->at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // Clamped to what is left, so a read at the end gives 0, which libzip takes as end of file:
      // with size 100 and at 90, a request for 64 reads 10 and the next reads 0.
      const std::uint64_t size = std::min<std::uint64_t>(length, file->bytes->size - std::min(file->at, file->bytes->size));
      if (size > 0 && !file->bytes->read(file->at, static_cast<std::size_t>(size), static_cast<char*>(data))) {
        zip_error_set(&file->error, ZIP_ER_READ, EIO);
        return -1;
      }
      file->at += size;
      return static_cast<zip_int64_t>(size);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = file->bytes->size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&file->error, data, length);
    // libzip sends this when it drops the source, and the state must not be touched afterwards.
    case ZIP_SOURCE_FREE:
      zip_error_fini(&file->error);
      delete file;
      return 0;
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t at =
          zip_source_seek_compute_offset(file->at, file->bytes->size, data, length, &file->error);
      if (at < 0) return -1;
      file->at = static_cast<std::uint64_t>(at);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(file->at);
    case ZIP_SOURCE_SUPPORTS:
      // Seek and tell must be listed for libzip to treat the source as seekable, as finding the
      // directory at a zip's end requires; -1 ends the argument list.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
                                            -1);
    default:
      zip_error_set(&file->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_source_t* SourceOf(const WorkbookBytes& bytes, zip_error_t* error) {
  // The 0 leaves ownership of the buffer with the caller, and libzip does not copy it.
  if (!bytes.read) return zip_source_buffer_create(bytes.held.data(), bytes.held.size(), 0, error);
  auto* file = new FileSource{&bytes, 0, {}};
  zip_error_init(&file->error);
  zip_source_t* source = zip_source_function_create(FileSourceCall, file, error);
  // Without a source no free command will come, so the state is released here.
  if (source == nullptr) {
    zip_error_fini(&file->error);
    delete file;
  }
  return source;
}

}  // namespace

ZipEntries::ZipEntries(const WorkbookBytes& bytes, const WorkbookLimits& limits) : limits_(limits) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = SourceOf(bytes, &error);
  if (source != nullptr) {
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    // Opening takes the source over only when it succeeds; after a failure it is still ours to
    // free.
    if (archive_ == nullptr) zip_source_free(source);
  }
  if (archive_ == nullptr) error_ = ErrorOfZip(zip_error_code_zip(&error));
  zip_error_fini(&error);
}

ZipEntries::~ZipEntries() {
  // Closes without writing anything back, and releases the source too.
  if (archive_ != nullptr) zip_discard(archive_);
}

bool ZipEntries::Has(const std::string& name) const {
  return archive_ != nullptr && zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

// Gives 0 for a missing entry or an unknown size as well as for an empty entry.
std::uint64_t ZipEntries::DeclaredSize(const std::string& name) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (archive_ == nullptr || zip_stat(archive_, name.c_str(), 0, &stat) != 0 ||
      !(stat.valid & ZIP_STAT_SIZE)) {
    return 0;
  }
  return stat.size;
}

WorkbookError ZipEntries::Read(const std::string& name,
                               const std::function<bool(std::string_view)>& piece) const {
  if (archive_ == nullptr) return error_;
  const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
  if (index < 0) return WorkbookError::kDamaged;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
    return WorkbookError::kDamaged;
  }
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
    return WorkbookError::kEncrypted;
  }
  // At least 1, as it divides below.
  const std::uint64_t compressed =
      (stat.valid & ZIP_STAT_COMP_SIZE) && stat.comp_size > 0 ? stat.comp_size : 1;
  const auto beyond = [&](std::uint64_t inflated) {
    // The ratio counts only above the floor, and the division rounds down: with 10 bytes
    // compressed and a limit of 100, 1009 inflated bytes pass and 1010 do not.
    return inflated > limits_.max_entry_bytes ||
           (inflated > limits_.ratio_floor_bytes && inflated / compressed > limits_.max_ratio);
  };
  if ((stat.valid & ZIP_STAT_SIZE) && beyond(stat.size)) return WorkbookError::kTooLarge;

  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
      zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0), zip_fclose);
  if (!file) return ErrorOfZip(zip_error_code_zip(zip_get_error(archive_)));
  std::unique_ptr<char[]> buffer(new char[kPieceBytes]);
  std::uint64_t inflated = 0;
  while (true) {
    const zip_int64_t n = zip_fread(file.get(), buffer.get(), kPieceBytes);
    if (n < 0) return ErrorOfZip(zip_error_code_zip(zip_file_get_error(file.get())));
    if (n == 0) return WorkbookError::kNone;
    inflated += static_cast<std::uint64_t>(n);
    // The declared size may lie: what comes out is counted.
    if (beyond(inflated)) return WorkbookError::kTooLarge;
    // The view is good only during the call, as the next read overwrites the buffer. A callback
    // that stops early is no error.
    if (!piece(std::string_view(buffer.get(), static_cast<std::size_t>(n)))) {
      return WorkbookError::kNone;
    }
  }
}

}  // namespace mirn
