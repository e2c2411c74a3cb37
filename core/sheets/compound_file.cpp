/*
 * Opens an OLE2 container held in memory and hands out its streams by name. The constructor does
 * the parsing once and keeps the outcome in error_, which the lookup and the read test before they
 * touch the directory. Each step rests on the one before: the header gives the sector size and
 * count, these allow the allocation table to be gathered, the table allows the directory chain to
 * be followed, and the directory's root entry later locates the mini stream. One chain walker
 * serves both the ordinary and the mini sectors. The object keeps a view of the caller's bytes, so
 * those bytes must outlive it.
 */
#include "core/sheets/compound_file.h"

#include <algorithm>

namespace mirn {
namespace compound {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
// The same bit pattern as kFreeSector, but compared with directory indexes, not sector numbers.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::size_t kHeaderDifatCount = 109;
constexpr std::size_t kEntrySize = 128;

// Appends, so calling it sector after sector in list order builds one table in which entry n is
// the successor of sector n.
void AppendTable(std::string_view sector, std::vector<std::uint32_t>* table) {
  for (std::size_t at = 0; at + 4 <= sector.size(); at += 4) table->push_back(U32(sector, at));
}

}  // namespace
}  // namespace compound

CompoundFile::CompoundFile(std::string_view bytes) : bytes_(bytes) { error_ = ReadHeader(); }

// The header fills the first block, so sector 0 begins one sector size into the file. The number
// must be checked against sector_count_ first.
std::string_view CompoundFile::Sector(std::uint32_t sector) const {
  return bytes_.substr((static_cast<std::size_t>(sector) + 1) * sector_size_, sector_size_);
}

WorkbookError CompoundFile::ReadHeader() {
  // 512 bytes cover the header fields read below: the last of the 109 listed sectors ends at 76 +
  // 4 * 109 = 512.
  if (bytes_.size() < 512 || bytes_.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") != 0) {
    return WorkbookError::kDamaged;
  }
  const std::uint16_t major = U16(bytes_, 26);
  const std::uint16_t shift = U16(bytes_, 30);
  // A mini shift of 6 means 64 bytes, the size mini_sector_size_ holds without being read from the
  // file.
  if (U16(bytes_, 28) != 0xFFFE || U16(bytes_, 32) != 6 ||
      !((major == 3 && shift == 9) || (major == 4 && shift == 12))) {
    return WorkbookError::kUnsupported;
  }
  sector_size_ = std::size_t{1} << shift;
  // With 4096-byte sectors the first test is not enough: a shorter file would make the count below
  // 0 - 1 and wrap around.
  if (bytes_.size() < sector_size_) return WorkbookError::kDamaged;
  // A last sector cut short is not counted: nothing may be read from it.
  sector_count_ = static_cast<std::uint32_t>(
      std::min<std::size_t>(bytes_.size() / sector_size_ - 1, compound::kFreeSector - 16));
  mini_cutoff_ = U32(bytes_, 56);

  // The sectors of the allocation table: 109 listed in the header, the rest
  // in a chain of sectors of the same lists.
  const std::uint32_t fat_sectors = U32(bytes_, 44);
  if (fat_sectors > sector_count_) return WorkbookError::kDamaged;
  std::vector<std::uint32_t> fat_list;
  for (std::size_t i = 0; i < compound::kHeaderDifatCount && fat_list.size() < fat_sectors; ++i) {
    fat_list.push_back(U32(bytes_, 76 + 4 * i));
  }
  std::uint32_t difat = U32(bytes_, 68);
  std::vector<bool> seen(sector_count_);
  // Each list sector ends with the number of the next one, so 512 bytes hold 127 table sectors and
  // a link.
  while (fat_list.size() < fat_sectors) {
    if (difat >= sector_count_ || seen[difat]) return WorkbookError::kDamaged;
    seen[difat] = true;
    const std::string_view sector = Sector(difat);
    const std::size_t last = sector_size_ - 4;
    for (std::size_t at = 0; at < last && fat_list.size() < fat_sectors; at += 4) {
      fat_list.push_back(U32(sector, at));
    }
    difat = U32(sector, last);
  }
  fat_.reserve(fat_list.size() * (sector_size_ / 4));
  for (const std::uint32_t sector : fat_list) {
    if (sector >= sector_count_) return WorkbookError::kDamaged;
    compound::AppendTable(Sector(sector), &fat_);
  }

  // ReadChain counts units from zero with no header offset, so the header block is cut off here.
  const std::string_view sectors = bytes_.substr(sector_size_);
  std::string directory;
  if (const WorkbookError error =
          ReadChain(fat_, sectors, sector_size_, U32(bytes_, 48), 0, true, &directory);
      error != WorkbookError::kNone) {
    return error;
  }
  for (std::size_t at = 0; at + compound::kEntrySize <= directory.size();
       at += compound::kEntrySize) {
    const std::string_view raw = std::string_view(directory).substr(at, compound::kEntrySize);
    Entry entry;
    const std::uint16_t name_bytes = U16(raw, 64);
    if (name_bytes > 64 || name_bytes % 2 != 0) return WorkbookError::kDamaged;
    // The length includes the closing zero unit, which is left out: 10 bytes give 4 characters.
    for (std::size_t i = 0; i + 2 < name_bytes; i += 2) entry.name.push_back(U16(raw, i));
    entry.type = static_cast<std::uint8_t>(raw[66]);
    entry.left = U32(raw, 68);
    entry.right = U32(raw, 72);
    entry.child = U32(raw, 76);
    entry.start = U32(raw, 116);
    // Version 3 keeps 32 bits of size; writers leave anything in the rest.
    entry.size = major == 3 ? U32(raw, 120)
                            : U32(raw, 120) |
                                  static_cast<std::uint64_t>(U32(raw, 124)) << 32;
    entries_.push_back(std::move(entry));
  }
  // Find and Read use entries_[0] as the root without another check.
  if (entries_.empty() || entries_[0].type != 5) return WorkbookError::kDamaged;

  const std::uint32_t mini_fat_start = U32(bytes_, 60);
  // Either mark means there is no mini table. mini_fat_ then stays empty, and a small stream that
  // has bytes is refused as damaged.
  if (mini_fat_start != compound::kEndOfChain && mini_fat_start != compound::kFreeSector) {
    std::string table;
    if (const WorkbookError error =
            ReadChain(fat_, sectors, sector_size_, mini_fat_start, 0, true, &table);
        error != WorkbookError::kNone) {
      return error;
    }
    compound::AppendTable(table, &mini_fat_);
  }
  return WorkbookError::kNone;
}

WorkbookError CompoundFile::ReadChain(const std::vector<std::uint32_t>& table,
                                      std::string_view units, std::size_t unit, std::uint32_t start,
                                      std::uint64_t size, bool whole_chain,
                                      std::string* out) const {
  const std::size_t unit_count = units.size() / unit;
  // Tested before the reserve, so a false size in the directory cannot ask for more memory than
  // the units hold.
  if (!whole_chain && size > unit_count * unit) return WorkbookError::kDamaged;
  if (!whole_chain) out->reserve(out->size() + static_cast<std::size_t>(size));
  std::vector<bool> seen(unit_count);
  std::uint64_t left = size;
  std::uint32_t at = start;
  while (whole_chain || left > 0) {
    // The end mark is a proper finish only when the whole chain is wanted. A sized read stops once
    // its bytes are in and does not look at whether the chain ends there.
    if (at == compound::kEndOfChain && whole_chain) break;
    if (at >= unit_count || at >= table.size() || seen[at]) return WorkbookError::kDamaged;
    seen[at] = true;
    // The last unit may be used in part: 1000 bytes in units of 512 take 512, then 488.
    const std::size_t take =
        whole_chain ? unit : static_cast<std::size_t>(std::min<std::uint64_t>(left, unit));
    out->append(units.substr(static_cast<std::size_t>(at) * unit, take));
    left -= whole_chain ? 0 : take;
    at = table[at];
  }
  return WorkbookError::kNone;
}

std::size_t CompoundFile::Find(std::string_view name) const {
  if (error_ != WorkbookError::kNone) return kNone;
  const auto same = [&](const std::u16string& entry) {
    if (entry.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
      if (lower(entry[i]) != lower(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
  };
  // The top storage's children are a tree of siblings under the root.
  std::vector<bool> seen(entries_.size());
  // Both siblings are followed, so the tree need not be sorted. Children of nested storages are
  // not pushed, so their streams are not found; seen ends a loop of links.
  std::vector<std::uint32_t> stack{entries_[0].child};
  while (!stack.empty()) {
    const std::uint32_t at = stack.back();
    stack.pop_back();
    if (at == compound::kNoEntry || at >= entries_.size() || seen[at]) continue;
    seen[at] = true;
    const Entry& entry = entries_[at];
    if (entry.type == 2 && same(entry.name)) return at;
    stack.push_back(entry.left);
    stack.push_back(entry.right);
  }
  return kNone;
}

bool CompoundFile::Contiguous(std::uint32_t start, std::uint64_t count) const {
  if (start >= sector_count_ || count > sector_count_ - start) return false;
  // Checks the links between the sectors, not the last one's own: 3 sectors from 5 need fat_[5] ==
  // 6 and fat_[6] == 7.
  for (std::uint64_t i = 0; i + 1 < count; ++i) {
    const std::uint64_t at = start + i;
    if (at >= fat_.size() || fat_[at] != at + 1) return false;
  }
  return true;
}

WorkbookError CompoundFile::Read(std::string_view name, std::string* storage,
                                 std::string_view* stream) const {
  if (error_ != WorkbookError::kNone) return error_;
  const std::size_t found = Find(name);
  if (found == kNone) return WorkbookError::kNoSheet;
  const Entry& entry = entries_[found];
  std::string* out = storage;
  out->clear();
  *stream = {};
  // With a cutoff of 4096, a stream of 4096 bytes lies in ordinary sectors and one of 4095 in the
  // mini stream.
  if (entry.size >= mini_cutoff_) {
    const std::uint64_t count = (entry.size + sector_size_ - 1) / sector_size_;
    if (Contiguous(entry.start, count)) {
      *stream = bytes_.substr((static_cast<std::size_t>(entry.start) + 1) * sector_size_,
                              static_cast<std::size_t>(entry.size));
      return WorkbookError::kNone;
    }
    const WorkbookError error = ReadChain(fat_, bytes_.substr(sector_size_), sector_size_,
                                          entry.start, entry.size, false, out);
    *stream = *out;
    return error;
  }
  // A small stream lives in the mini stream, itself a stream of the root.
  const Entry& root = entries_[0];
  // Gathered anew for each small stream and gone on return, so the result is copied to *storage,
  // which must stay unchanged while *stream is in use.
  std::string mini_stream;
  if (const WorkbookError error = ReadChain(fat_, bytes_.substr(sector_size_), sector_size_,
                                            root.start, root.size, false, &mini_stream);
      error != WorkbookError::kNone) {
    return error;
  }
  const WorkbookError error =
      ReadChain(mini_fat_, mini_stream, mini_sector_size_, entry.start, entry.size, false, out);
  *stream = *out;
  return error;
}

}  // namespace mirn
