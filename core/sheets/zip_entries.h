// The entries of a zip archive held in memory, read through libzip piece by
// piece, with the guard against archives that inflate beyond all measure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/sheets/workbook.h"

struct zip;

namespace mirn {

class ZipEntries {
 public:
  // Opens the archive `bytes`, which must outlive this object (as must the
  // file they are read from, when they are not held). The archive is read
  // by one thread at a time.
  ZipEntries(const WorkbookBytes& bytes, const WorkbookLimits& limits);
  ~ZipEntries();
  ZipEntries(const ZipEntries&) = delete;
  ZipEntries& operator=(const ZipEntries&) = delete;

  // kNone when the archive opened.
  WorkbookError error() const { return error_; }

  bool Has(const std::string& name) const;
  // The inflated size entry `name` declares (0 when it declares none).
  std::uint64_t DeclaredSize(const std::string& name) const;

  // Hands the inflated bytes of entry `name` to `piece` as they come; the
  // piece returns false to stop (which is no error). kDamaged when the entry
  // is missing or broken.
  WorkbookError Read(const std::string& name,
                     const std::function<bool(std::string_view)>& piece) const;

 private:
  zip* archive_ = nullptr;
  WorkbookLimits limits_;
  WorkbookError error_ = WorkbookError::kNone;
};

}  // namespace mirn
