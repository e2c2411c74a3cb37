// Reading a given stretch of a file at an offset, whatever the pieces the
// system hands it over in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/platform/file_store.h"

namespace mirn {

// Reads `size` bytes at `offset` of `file` into `buffer` through ReadAt,
// going on after an interrupted or short read. *got tells how many were
// read: fewer than `size` only where the file ends. Returns 0 or the error.
int ReadFullyAt(FileStore& files, FileHandle file, std::uint64_t offset, char* buffer,
                std::size_t size, std::size_t* got);

}  // namespace mirn
