/*
 * Implements the store on POSIX calls, turning failures into returned errno values. Write carries
 * its first error to the end, so the descriptor is closed on each path after a successful open.
 */
#include "core/file_store.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "core/read_whole_file.h"

namespace mirn {
namespace {

class PosixFileStore : public FileStore {
 public:
  int Read(const std::string& name, std::string* bytes) override {
    int error = 0;
    const int fd = OpenForReading(name, &error);
    if (fd < 0) return error;
    ReadFileResult file = ReadAndClose(fd);
    if (!file.ok) return file.error;
    *bytes = std::move(file.bytes);
    return 0;
  }

  int Write(const std::string& name, std::string_view bytes) override {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = 0;
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done. Empty input skips it
    // and leaves an empty file.
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A return of 0 sets no errno, so EIO stands in for it.
        error = n < 0 ? errno : EIO;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    // The data must be on the disk before a rename makes it the settings file.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    // close can fail too, but must not hide an earlier error.
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
  }

  int Rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int Remove(const std::string& name) override {
    return ::unlink(name.c_str()) == 0 ? 0 : errno;
  }
};

}  // namespace

FileStore& SystemFileStore() {
  static PosixFileStore store;
  return store;
}

}  // namespace mirn
