// The compound file (OLE2) that holds an older binary workbook: a FAT file
// system in one file, whose streams ("Workbook") are chains of sectors. Every
// sector number, chain and size is checked against the file, so a damaged or
// hostile file is refused and never read out of bounds; a stream read takes
// no more memory than the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/sheets/workbook.h"

namespace mirn {

// The little-endian numbers of the compound file and of the records kept in
// it; the caller has made sure the bytes are there.
inline std::uint16_t U16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

inline std::uint32_t U32(std::string_view bytes, std::size_t at) {
  const std::uint32_t low = U16(bytes, at), high = U16(bytes, at + 2);
  return low | high << 16;
}

class CompoundFile {
 public:
  explicit CompoundFile(std::string_view bytes);

  // kUnsupported: not a compound file of version 3 or 4; kDamaged: its
  // header, allocation table or directory broken.
  WorkbookError error() const { return error_; }

  // Whether the top storage holds a stream of this name (ASCII, compared
  // without case, as the file system compares names).
  bool Has(std::string_view name) const { return Find(name) != kNone; }

  // The bytes of the stream `name` as `*stream`: a view of the file's own
  // bytes when its sectors follow each other (as writers lay them out),
  // else copied into `*storage`. kNoSheet when there is none, kDamaged when
  // its chain of sectors is broken or shorter than its size.
  WorkbookError Read(std::string_view name, std::string* storage, std::string_view* stream) const;

 private:
  struct Entry {
    std::u16string name;
    std::uint8_t type = 0;  // 1 storage, 2 stream, 5 root
    std::uint32_t left = 0, right = 0, child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  WorkbookError ReadHeader();
  // Follows the chain from `start` in `table` over units of `unit` bytes
  // taken from `units` (whole sectors or mini sectors), appending `size`
  // bytes (all of the chain when `whole_chain`) to `out`.
  WorkbookError ReadChain(const std::vector<std::uint32_t>& table, std::string_view units,
                          std::size_t unit, std::uint32_t start, std::uint64_t size,
                          bool whole_chain, std::string* out) const;
  std::string_view Sector(std::uint32_t sector) const;
  // Whether the chain from `start` runs through `count` sectors one after
  // another, all within the file.
  bool Contiguous(std::uint32_t start, std::uint64_t count) const;
  std::size_t Find(std::string_view name) const;

  std::string_view bytes_;
  WorkbookError error_ = WorkbookError::kNone;
  std::size_t sector_size_ = 512;
  std::size_t mini_sector_size_ = 64;
  std::uint32_t sector_count_ = 0;  // whole sectors in the file after the header
  std::uint32_t mini_cutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<Entry> entries_;
};

}  // namespace mirn
