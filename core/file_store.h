// The few file operations the settings file needs, behind an interface so
// that the tests can fail any one of them and see what is left on disk. The
// program uses SystemFileStore(); the tests an in-memory store.
#pragma once

#include <string>
#include <string_view>

namespace mirn {

class FileStore {
 public:
  virtual ~FileStore() = default;

  // Each returns 0, or the errno of the failure.

  // The whole file into *bytes. A missing file gives ENOENT, a directory
  // EISDIR.
  virtual int Read(const std::string& name, std::string* bytes) = 0;
  // Creates or truncates `name` and writes `bytes`, flushed to the disk. Not
  // atomic: a failure may leave part of the bytes; callers that replace a
  // file write a scratch file and Rename it.
  virtual int Write(const std::string& name, std::string_view bytes) = 0;
  // Replaces `to` with `from` in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& name) = 0;
};

// The real file system.
FileStore& SystemFileStore();

}  // namespace mirn
