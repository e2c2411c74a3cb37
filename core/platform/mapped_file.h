// A regular file mapped read-only into memory: its pages are the system's
// cache of the file, shared, not copied into memory of the program's own and
// never zero-filled first. A file that shrinks while it is mapped loses
// pages, and reading one would end the program; instead the lost pages read
// as zero bytes and the mapping tells that its file changed, so that nothing
// converted from it is written. A file written in place (its bytes seen
// through the mapping as they change), or grown, tells it by its size and
// modification time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace mirn {

class MappedFile {
 public:
  // Maps the first `size` bytes (at least one) of the open regular file
  // `fd`; 0 or the errno.
  static int Map(int fd, std::uint64_t size, std::unique_ptr<MappedFile>* mapping);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // A page of the file was lost (it shrank, or could not be read) and reads
  // as zero bytes now, or the file was written since it was mapped.
  bool changed() const;

 private:
  // What tells that the file was written: its size and modification time
  // (not its change time: a file renamed or removed keeps its bytes).
  struct Stamp {
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  static bool StampOf(int fd, Stamp* stamp);

  MappedFile(char* data, std::size_t size, std::size_t slot, int fd, Stamp stamp)
      : data_(data), size_(size), slot_(slot), fd_(fd), stamp_(stamp) {}
  char* data_;
  std::size_t size_;
  std::size_t slot_;  // where the fault handler finds it
  int fd_;            // the file, to look at its stamp again
  Stamp stamp_;       // as it was mapped
};

}  // namespace mirn
