// How reading a part of a source ended: read, failed (why, as a FileError),
// or handed over to another way of reading it. A hand-over is no failure and
// never reaches the user: the file is read the other way instead.
#pragma once

#include <utility>

#include "core/platform/file_error.h"

namespace mirn {

enum class ReadInstead {
  kNothing,       // read as asked (or failed: the error says why)
  // The file cannot be read in parts (it is small, its handle cannot be read
  // at an offset, or its size changed while it was read): it is read from
  // its start to its end.
  kSequentially,
  // The file, converted block by block, is to be read whole: a text taken
  // for UTF-8, or for ASCII, from its start is not further on, or a block's
  // records are not where the scans found them.
  kWholeNotUtf8,
  kWholeNotAscii,
  kWholeRecordsNotAsFound,
};

struct PartRead {
  PartRead() = default;
  PartRead(FileError failed) : error(std::move(failed)) {}  // NOLINT: a failure is a result
  PartRead(ReadInstead other_way) : instead(other_way) {}   // NOLINT: so is a hand-over

  FileError error;
  ReadInstead instead = ReadInstead::kNothing;

  bool ok() const { return error.ok() && instead == ReadInstead::kNothing; }
};

}  // namespace mirn
