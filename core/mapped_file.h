// A regular file mapped read-only into memory: its pages are the system's
// cache of the file, shared, not copied into memory of the program's own and
// never zero-filled first. A file that shrinks while it is mapped loses
// pages, and reading one would end the program; instead the lost pages read
// as zero bytes and the mapping tells that its file changed, so that nothing
// converted from it is written.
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
  // as zero bytes now.
  bool changed() const;

 private:
  MappedFile(char* data, std::size_t size, std::size_t slot)
      : data_(data), size_(size), slot_(slot) {}
  char* data_;
  std::size_t size_;
  std::size_t slot_;  // where the fault handler finds it
};

}  // namespace mirn
