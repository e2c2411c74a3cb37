// Asking the system to write a file's bytes to the disk on a thread of its
// own, so that the thread that writes the file never waits while the
// system hands them to the disk; each request is waited for until the disk
// holds the bytes (its own cache emptied too), so that the sync at the end
// finds only the last ones left.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/platform/file_store.h"

namespace mirn {

class BackgroundWriteback {
 public:
  BackgroundWriteback(FileStore& files, FileHandle file);
  // Finishes first.
  ~BackgroundWriteback();
  BackgroundWriteback(const BackgroundWriteback&) = delete;
  BackgroundWriteback& operator=(const BackgroundWriteback&) = delete;

  // Asks for the bytes before `end` to go to the disk. Returns at once; a
  // request not yet taken is widened by the next one.
  void Request(std::uint64_t end);
  // Waits until the requests taken are done, dropping any not yet taken:
  // after it the file is the caller's alone again (to sync or close).
  // Returns the first failure a request met (0 when none did), which the
  // file's sync may no longer tell.
  int Finish();

 private:
  void Run();

  FileStore& files_;
  const FileHandle file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t requested_ = 0;  // guarded by mutex_
  std::uint64_t done_ = 0;       // guarded by mutex_
  bool finishing_ = false;       // guarded by mutex_
  int error_ = 0;                // the first failure; guarded by mutex_
  std::thread thread_;           // last: starts once the rest is set
};

}  // namespace mirn
