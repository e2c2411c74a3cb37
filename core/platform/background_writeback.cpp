/*
 * Runs one thread that sends the bytes between the last finished offset and the newest requested
 * one to the disk, then waits for them to settle. The mutex is released during the file calls, so
 * Request does not wait for the disk.
 */
#include "core/platform/background_writeback.h"

namespace mirn {

BackgroundWriteback::BackgroundWriteback(FileStore& files, FileHandle file)
    : files_(files), file_(file), thread_([this] { Run(); }) {}

BackgroundWriteback::~BackgroundWriteback() { Finish(); }

void BackgroundWriteback::Request(std::uint64_t end) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finishing_ || end <= requested_) return;
    requested_ = end;
  }
  wake_.notify_one();
}

int BackgroundWriteback::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  // Read without the lock, as the thread that sets it has ended.
  return error_;
}

void BackgroundWriteback::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return finishing_ || requested_ > done_; });
    // Finishing is tested before pending work, which drops a request not yet taken. After a
    // failure the thread ends too, and later requests have no effect.
    if (finishing_ || error_ != 0) return;
    const std::uint64_t from = done_;
    const std::uint64_t to = requested_;
    lock.unlock();
    files_.StartWriteback(file_, from, to - from);
    // The requests that come meanwhile are widened into one.
    const int error = files_.SettleWriteback(file_);
    lock.lock();
    done_ = to;
    error_ = error;
  }
}

}  // namespace mirn
