// An in-memory file store for the settings file tests. It can fail the n-th
// change (creating, writing, setting the mode, syncing, closing a written
// file, renaming, removing, making a directory) with an errno, and a failing
// write leaves half of its bytes, as a full disk would. Files are written in
// place as the calls come, so a test sees what a crash would leave.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/platform/file_store.h"

namespace mirn::testing {

class MemoryFileStore : public FileStore {
 public:
  int Status(const std::string& name, FileStatus* status) override {
    if (directories.count(name)) {
      *status = FileStatus{FileKind::kDirectory, 0755, 0, 0, 1};
      return 0;
    }
    if (others.count(name)) {
      *status = FileStatus{FileKind::kOther, 0666, 0, 0, 2};
      return 0;
    }
    const auto it = files.find(name);
    if (it == files.end()) return ENOENT;
    *status = FileStatus{FileKind::kRegular, ModeOf(name), it->second.size(), 0,
                         std::hash<std::string>{}(name)};
    return 0;
  }
  int ResolveLinks(const std::string& name, std::string* target) override {
    *target = name;
    return 0;
  }
  int OpenForReading(const std::string& name, bool regular_only, FileHandle* file) override {
    if (unreadable.count(name)) return EACCES;
    if (directories.count(name)) return EISDIR;
    if (others.count(name)) return regular_only ? kNotRegularFile : EACCES;
    if (!files.count(name)) return ENOENT;
    *file = NewHandle(name, false);
    return 0;
  }
  // A stream's bytes are those of `streams`, read once from their start.
  int OpenStream(int descriptor, FileHandle* file) override {
    const std::string name = StreamName(descriptor);
    // A closed stream's reads fail.
    if (streams.count(descriptor)) files[name] = streams[descriptor];
    *file = NewHandle(name, false);
    handles.at(*file).stream = true;
    return 0;
  }
  // What is written to a stream is kept under StreamName, after what it
  // held; a stream in `closed_streams` was closed when the program started.
  int OpenOutputStream(int descriptor, FileHandle* file) override {
    if (closed_streams.count(descriptor)) return EBADF;
    const std::string name = StreamName(descriptor);
    files[name];
    *file = NewHandle(name, true);
    handles.at(*file).stream = true;
    return 0;
  }
  int ReadSome(FileHandle file, char* buffer, std::size_t size, std::size_t* got) override {
    Open& open = handles.at(file);
    if (open.stream && !files.count(open.name)) return EBADF;
    const std::string& bytes = files[open.name];
    const std::size_t n = std::min(size, bytes.size() - std::min(open.at, bytes.size()));
    if (n > 0) std::memcpy(buffer, bytes.data() + open.at, n);
    open.at += n;
    *got = n;
    return 0;
  }
  // Reads at offsets leave the store as it is, so threads may read at once.
  int ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size,
             std::size_t* got) override {
    if (handles.at(file).stream) return ESPIPE;
    const std::string& bytes = files.at(handles.at(file).name);
    const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size()));
    const std::size_t n = std::min(size, bytes.size() - at);
    if (n > 0) std::memcpy(buffer, bytes.data() + at, n);
    *got = n;
    return 0;
  }
  int CreateNew(const std::string& name, unsigned mode, FileHandle* file) override {
    if (Fails()) return fail_error;
    if (files.count(name) || directories.count(name) || others.count(name)) return EEXIST;
    files[name];
    modes[name] = mode & ~umask;
    *file = NewHandle(name, true);
    return 0;
  }
  int OpenForWriting(const std::string& name, FileHandle* file) override {
    if (!others.count(name) && !files.count(name)) return ENOENT;
    *file = NewHandle(name, true);
    return 0;
  }
  int WriteSome(FileHandle file, const char* bytes, std::size_t size,
                std::size_t* written) override {
    const std::string& name = handles.at(file).name;
    const bool fails = Fails();
    const std::size_t n = fails ? size / 2 : size;
    if (others.count(name)) {
      others[name].append(bytes, n);
    } else {
      files[name].append(bytes, n);
    }
    if (fails) return fail_error;
    *written = n;
    return 0;
  }
  int SetMode(FileHandle file, unsigned mode) override {
    if (Fails()) return fail_error;
    modes[handles.at(file).name] = mode;
    return 0;
  }
  int Sync(FileHandle) override { return Fails() ? fail_error : 0; }
  int Close(FileHandle file) override {
    const bool written = handles.at(file).writing;
    handles.erase(file);
    return written && Fails() ? fail_error : 0;
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Fails()) return fail_error;
    const auto it = files.find(from);
    if (it == files.end()) return ENOENT;
    if (directories.count(to)) return EISDIR;
    files[to] = it->second;
    modes[to] = ModeOf(from);
    files.erase(from);
    modes.erase(from);
    return 0;
  }
  int Remove(const std::string& name) override {
    if (Fails()) return fail_error;
    modes.erase(name);
    return files.erase(name) ? 0 : ENOENT;
  }
  int SyncDirectory(const std::string&) override { return 0; }
  int MakeDirectory(const std::string& name, unsigned) override {
    if (Fails()) return fail_error;
    if (directories.count(name) || files.count(name)) return EEXIST;
    directories.insert(name);
    return 0;
  }
  int MayCreateIn(const std::string& directory) override {
    return directories.count(directory) ? 0 : ENOENT;
  }
  int ListDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries) override {
    if (!directories.count(directory)) return ENOENT;
    entries->clear();
    const std::string prefix = directory == "/" ? directory : directory + "/";
    for (const auto& [name, bytes] : files) {
      if (name.rfind(prefix, 0) == 0 && name.find('/', prefix.size()) == std::string::npos) {
        entries->push_back({name.substr(prefix.size()), FileKind::kRegular});
      }
    }
    return 0;
  }
  // There are links only where a test puts them (`links`); Status does not
  // follow them.
  int LinkStatus(const std::string& name, FileStatus* status) override {
    if (links.count(name)) {
      *status = FileStatus{FileKind::kLink, 0777, links[name].size(), 0, 3};
      return 0;
    }
    return Status(name, status);
  }
  int ReadLink(const std::string& name, std::string* text) override {
    const auto it = links.find(name);
    if (it != links.end()) {
      *text = it->second;
      return 0;
    }
    FileStatus status;
    return Status(name, &status) == 0 ? EINVAL : ENOENT;
  }
  int ChangeMode(const std::string& name, unsigned mode) override {
    if (Fails()) return fail_error;
    if (!files.count(name) && !directories.count(name)) return ENOENT;
    modes[name] = mode;
    return 0;
  }
  int CurrentDirectory(std::string* directory) override {
    *directory = current_directory;
    return 0;
  }
  int ChangeDirectory(const std::string& directory) override {
    if (directory != "/" && !directories.count(directory)) return ENOENT;
    current_directory = directory;
    return 0;
  }

  // A lock is no file of the store: it is only held or not.
  int Lock(const std::string& name, FileHandle* lock) override {
    if (held_by_others.count(name)) return kLockHeld;
    if (locked.count(name)) return kLockHeld;  // another open of the same file
    locked.insert(name);
    *lock = NewHandle(name, false);
    return 0;
  }
  void Unlock(const std::string& name, FileHandle lock) override {
    locked.erase(name);
    handles.erase(lock);
  }
  // The new files another run still writes hold their locks (`running`).
  int LockHandle(FileHandle file) override {
    return running.count(handles.at(file).name) ? EWOULDBLOCK : 0;
  }
  int OwnershipOf(const std::string& name, Ownership* ownership) override {
    if (!files.count(name)) return ENOENT;
    const auto it = owners.find(name);
    *ownership = it == owners.end() ? Ownership{} : it->second;
    return 0;
  }
  Ownership Process() override { return process; }

  // The file a handle of this store was opened on.
  const std::string& NameOf(FileHandle file) const { return handles.at(file).name; }

  unsigned ModeOf(const std::string& name) const {
    const auto it = modes.find(name);
    return it == modes.end() ? 0644 : it->second;
  }

  // The name a stream's bytes are kept under while it is read.
  static std::string StreamName(int descriptor) {
    return "<stream " + std::to_string(descriptor) + ">";
  }

  std::map<std::string, std::string> files;
  std::map<int, std::string> streams;  // the descriptors the program was started with, by number
  std::set<int> closed_streams;        // those of them closed at the start, for writing
  std::map<std::string, unsigned> modes;      // of files; 0644 when not set
  std::set<std::string> directories;          // only those a test names
  std::map<std::string, std::string> others;  // FIFOs and devices, with what was written to them
  std::set<std::string> unreadable;
  std::set<std::string> locked;          // locks held through this store
  std::set<std::string> held_by_others;  // locks another program holds
  std::set<std::string> running;         // files another program holds the lock of (LockHandle)
  std::map<std::string, Ownership> owners;  // of files; user 0 at time 0 when not set
  std::map<std::string, std::string> links;  // symbolic links, with their texts
  std::string current_directory = "/";
  Ownership process;                        // started at time 0: no file is older
  unsigned umask = 022;
  int changes = 0;  // changes asked for so far
  int fail_at = 0;  // the change that fails (1 for the first); 0 for none
  int fail_error = ENOSPC;

 private:
  struct Open {
    std::string name;
    bool writing = false;
    std::size_t at = 0;
    bool stream = false;
  };
  bool Fails() { return ++changes == fail_at; }
  FileHandle NewHandle(const std::string& name, bool writing) {
    handles[next_handle_] = Open{name, writing, 0, false};
    return next_handle_++;
  }
  std::map<FileHandle, Open> handles;
  FileHandle next_handle_ = 3;
};

}  // namespace mirn::testing
