// A file store over another whose reads are as awkward as the system may
// make them: each read is interrupted (EINTR) the first time it is asked
// for, and none hands back more than `piece` bytes. A reader that gives up
// on an interrupted read, or takes a short read for the end of the file,
// loses bytes here. Handles that cannot be read at an offset are the other
// awkward case: see OffsetlessFileStore.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "tests/support/faulty_file_store.h"

namespace mirn::testing {

class ChoppyFileStore : public FaultyFileStore {
 public:
  ChoppyFileStore(FileStore& inner, std::size_t piece) : FaultyFileStore(inner), piece_(piece) {}

  int ReadSome(FileHandle file, char* buffer, std::size_t size, std::size_t* got) override {
    if (Interrupts(file)) return EINTR;
    return FaultyFileStore::ReadSome(file, buffer, std::min(size, piece_), got);
  }
  // Threads read at offsets at once: the first read at each offset is the
  // one interrupted, so that each retry is answered whatever the others do.
  int ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size,
             std::size_t* got) override {
    if (FirstAt(file, offset)) return EINTR;
    return FaultyFileStore::ReadAt(file, offset, buffer, std::min(size, piece_), got);
  }

  // Reads that were interrupted, of both kinds.
  std::size_t interrupted() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return interrupted_;
  }

 private:
  bool Interrupts(FileHandle file) {
    const std::lock_guard<std::mutex> lock(mutex_);
    bool& last = interrupted_last_[file];
    last = !last;
    interrupted_ += last;
    return last;
  }
  bool FirstAt(FileHandle file, std::uint64_t offset) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const bool first = offsets_read_.insert({file, offset}).second;
    interrupted_ += first;
    return first;
  }

  const std::size_t piece_;
  std::mutex mutex_;
  std::map<FileHandle, bool> interrupted_last_;  // of sequential reads
  std::set<std::pair<FileHandle, std::uint64_t>> offsets_read_;
  std::size_t interrupted_ = 0;
};

// A store whose handles cannot be read at an offset, as a pipe's cannot
// (ESPIPE), though the names look like regular files: every read that
// succeeds goes through ReadSome.
class OffsetlessFileStore : public FaultyFileStore {
 public:
  using FaultyFileStore::FaultyFileStore;
  int ReadAt(FileHandle, std::uint64_t, char*, std::size_t, std::size_t*) override {
    ++reads_at;
    return ESPIPE;
  }
  std::atomic<std::size_t> reads_at{0};
};

}  // namespace mirn::testing
