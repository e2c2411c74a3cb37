// A file store over another (the real disk, usually) that fails one chosen
// call: run a task once to learn its calls, then again failing each in turn.
#pragma once

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "core/platform/file_store.h"

namespace mirn::testing {

// The calls of the clean-up of new files a killed run left beside a target:
// only a help, whose failure leaves the replacement as it would be.
// The lock of the new file is a help of the same kind: without it the
// clean-up of other runs still leaves a file younger than themselves.
inline bool IsCleanUpCall(const std::string& call) {
  return call.rfind("ListDirectory ", 0) == 0 || call.rfind("OwnershipOf ", 0) == 0 ||
         call.rfind("LockHandle ", 0) == 0;
}

// The calls whose failure cannot harm the file being replaced: the folder's
// sync after the rename, which cannot undo it; the closing of `read_file`,
// read when all is done; and the clean-up calls above.
inline bool IsHarmlessToFail(const std::string& call, const std::string& read_file) {
  return call.rfind("SyncDirectory", 0) == 0 || call == "Close " + read_file ||
         IsCleanUpCall(call);
}

class FaultyFileStore : public FileStore {
 public:
  explicit FaultyFileStore(FileStore& inner) : inner_(inner) {}

  // The calls made so far, one text each ("WriteSome /tmp/x"), in order.
  std::vector<std::string> calls;
  // The call that fails (1 for the first); 0 for none.
  std::size_t fail_at = 0;
  // Or the fail_matching_at-th call whose text starts with fail_matching:
  // for calls of one thread among those of several (reads at offsets come
  // in no fixed order, the writes do).
  std::string fail_matching;
  std::size_t fail_matching_at = 0;
  // Every call whose text begins with this fails as well ("ListDirectory
  // /tmp/x/locked"), as a file the user may not touch would; empty for none.
  std::string fail_calls_starting;
  int fail_error = ENOSPC;

  int Status(const std::string& name, FileStatus* status) override {
    return Call("Status " + name) ? fail_error : inner_.Status(name, status);
  }
  int ResolveLinks(const std::string& name, std::string* target) override {
    return Call("ResolveLinks " + name) ? fail_error : inner_.ResolveLinks(name, target);
  }
  int OpenForReading(const std::string& name, bool regular_only, FileHandle* file) override {
    if (Call("OpenForReading " + name)) return fail_error;
    const int error = inner_.OpenForReading(name, regular_only, file);
    if (error == 0) Remember(*file, name);
    return error;
  }
  int OpenStream(int descriptor, FileHandle* file) override {
    const std::string name = "stream " + std::to_string(descriptor);
    if (Call("OpenStream " + name)) return fail_error;
    const int error = inner_.OpenStream(descriptor, file);
    if (error == 0) Remember(*file, name);
    return error;
  }
  int OpenOutputStream(int descriptor, FileHandle* file) override {
    const std::string name = "stream " + std::to_string(descriptor);
    if (Call("OpenOutputStream " + name)) return fail_error;
    const int error = inner_.OpenOutputStream(descriptor, file);
    if (error == 0) Remember(*file, name);
    return error;
  }
  int ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size,
             std::size_t* got) override {
    return Call("ReadAt " + NameOf(file)) ? fail_error
                                          : inner_.ReadAt(file, offset, buffer, size, got);
  }
  int ReadSome(FileHandle file, char* buffer, std::size_t size, std::size_t* got) override {
    return Call("ReadSome " + NameOf(file)) ? fail_error : inner_.ReadSome(file, buffer, size, got);
  }
  int CreateNew(const std::string& name, unsigned mode, FileHandle* file) override {
    if (Call("CreateNew " + name)) return fail_error;
    const int error = inner_.CreateNew(name, mode, file);
    if (error == 0) Remember(*file, name);
    return error;
  }
  int OpenForWriting(const std::string& name, FileHandle* file) override {
    if (Call("OpenForWriting " + name)) return fail_error;
    const int error = inner_.OpenForWriting(name, file);
    if (error == 0) Remember(*file, name);
    return error;
  }
  int WriteSome(FileHandle file, const char* bytes, std::size_t size,
                std::size_t* written) override {
    if (Call("WriteSome " + NameOf(file))) {
      // A full disk takes part of the bytes before it refuses; an
      // interrupted call takes none.
      std::size_t ignored = 0;
      if (size > 1 && fail_error != EINTR) inner_.WriteSome(file, bytes, size / 2, &ignored);
      return fail_error;
    }
    return inner_.WriteSome(file, bytes, size, written);
  }
  int SetMode(FileHandle file, unsigned mode) override {
    return Call("SetMode " + NameOf(file)) ? fail_error : inner_.SetMode(file, mode);
  }
  int Sync(FileHandle file) override {
    return Call("Sync " + NameOf(file)) ? fail_error : inner_.Sync(file);
  }
  int Close(FileHandle file) override {
    // The handle is gone even when closing fails.
    const bool fails = Call("Close " + NameOf(file));
    const int error = inner_.Close(file);
    return fails ? fail_error : error;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Call("Rename " + from + " " + to) ? fail_error : inner_.Rename(from, to);
  }
  int Remove(const std::string& name) override {
    return Call("Remove " + name) ? fail_error : inner_.Remove(name);
  }
  int SyncDirectory(const std::string& directory) override {
    return Call("SyncDirectory " + directory) ? fail_error : inner_.SyncDirectory(directory);
  }
  int MakeDirectory(const std::string& name, unsigned mode) override {
    return Call("MakeDirectory " + name) ? fail_error : inner_.MakeDirectory(name, mode);
  }
  int ListDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries) override {
    return Call("ListDirectory " + directory) ? fail_error : inner_.ListDirectory(directory, entries);
  }
  int LinkStatus(const std::string& name, FileStatus* status) override {
    return Call("LinkStatus " + name) ? fail_error : inner_.LinkStatus(name, status);
  }
  int ReadLink(const std::string& name, std::string* text) override {
    return Call("ReadLink " + name) ? fail_error : inner_.ReadLink(name, text);
  }
  int ChangeMode(const std::string& name, unsigned mode) override {
    return Call("ChangeMode " + name) ? fail_error : inner_.ChangeMode(name, mode);
  }
  int CurrentDirectory(std::string* directory) override {
    return Call("CurrentDirectory") ? fail_error : inner_.CurrentDirectory(directory);
  }
  int ChangeDirectory(const std::string& directory) override {
    return Call("ChangeDirectory " + directory) ? fail_error : inner_.ChangeDirectory(directory);
  }
  int Lock(const std::string& name, FileHandle* lock) override {
    if (Call("Lock " + name)) return fail_error;
    const int error = inner_.Lock(name, lock);
    if (error == 0) Remember(*lock, name);
    return error;
  }
  void Unlock(const std::string& name, FileHandle lock) override {
    inner_.Unlock(name, lock);  // cannot fail: the lock goes with its handle
  }
  int LockHandle(FileHandle file) override {
    return Call("LockHandle " + NameOf(file)) ? fail_error : inner_.LockHandle(file);
  }
  int OwnershipOf(const std::string& name, Ownership* ownership) override {
    return Call("OwnershipOf " + name) ? fail_error : inner_.OwnershipOf(name, ownership);
  }
  Ownership Process() override { return inner_.Process(); }
  int MayCreateIn(const std::string& directory) override {
    return Call("MayCreateIn " + directory) ? fail_error : inner_.MayCreateIn(directory);
  }

 private:
  // Reads at offsets come from several threads at once.
  bool Call(std::string text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const bool starting = !fail_calls_starting.empty() && text.rfind(fail_calls_starting, 0) == 0;
    const bool matches = !fail_matching.empty() && text.rfind(fail_matching, 0) == 0;
    calls.push_back(std::move(text));
    if (matches && ++matched_ == fail_matching_at) return true;
    return calls.size() == fail_at || starting;
  }
  void Remember(FileHandle file, const std::string& name) {
    if (file < 0) return;
    if (names_.size() <= static_cast<std::size_t>(file)) names_.resize(file + 1);
    names_[file] = name;
  }
  std::string NameOf(FileHandle file) const {
    return file >= 0 && static_cast<std::size_t>(file) < names_.size() ? names_[file] : "?";
  }
  FileStore& inner_;
  std::vector<std::string> names_;
  std::size_t matched_ = 0;
  std::mutex mutex_;
};

}  // namespace mirn::testing
