// An in-memory file store for the settings file tests. It can fail the n-th
// change (write, rename or remove) with an errno, and a failing write leaves
// half of its bytes, as a full disk would.
#pragma once

#include <cerrno>
#include <map>
#include <set>
#include <string>

#include "core/file_store.h"

namespace mirn::testing {

class MemoryFileStore : public FileStore {
 public:
  int Read(const std::string& name, std::string* bytes) override {
    if (unreadable.count(name)) return EACCES;
    const auto it = files.find(name);
    if (it == files.end()) return ENOENT;
    *bytes = it->second;
    return 0;
  }
  int Write(const std::string& name, std::string_view bytes) override {
    if (Fails()) {
      files[name] = std::string(bytes.substr(0, bytes.size() / 2));
      return fail_error;
    }
    files[name] = std::string(bytes);
    return 0;
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Fails()) return fail_error;
    const auto it = files.find(from);
    if (it == files.end()) return ENOENT;
    files[to] = it->second;
    files.erase(from);
    return 0;
  }
  int Remove(const std::string& name) override {
    if (Fails()) return fail_error;
    return files.erase(name) ? 0 : ENOENT;
  }

  std::map<std::string, std::string> files;
  std::set<std::string> unreadable;
  int changes = 0;  // changes asked for so far
  int fail_at = 0;  // the change that fails (1 for the first); 0 for none
  int fail_error = ENOSPC;

 private:
  bool Fails() { return ++changes == fail_at; }
};

}  // namespace mirn::testing
