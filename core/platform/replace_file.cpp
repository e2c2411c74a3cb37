#include "core/platform/replace_file.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <unistd.h>

#include "core/platform/stream_names.h"

namespace mirn {
namespace {

// How often a taken scratch name is tried again with another.
constexpr int kNameAttempts = 100;
// The letters and digits of a scratch name's unique part.
constexpr std::size_t kSuffixLength = 8;

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name no one can guess beforehand, so that a file planted in the
// directory cannot be waiting under it.
std::string UniqueSuffix() {
  static std::atomic<unsigned long> counter{0};
  static const unsigned long seed = [] {
    std::random_device device;
    return (static_cast<unsigned long>(device()) << 16) ^ static_cast<unsigned long>(::getpid());
  }();
  unsigned long value = seed + 0x9E3779B97F4A7C15UL * ++counter;
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    suffix += kDigits[value % 36];
    value /= 36;
  }
  return suffix;
}

// Whether a file may stand at a name its status gave `status_error` for:
// not when it is missing, nor under a directory that is a file (ENOTDIR).
bool MayStand(int status_error) { return status_error != ENOENT && status_error != ENOTDIR; }

}  // namespace

ReplaceFile::ReplaceFile(FileStore& files, const std::string& target, LinkHandling links)
    : files_(files), target_(target) {
  Begin(target, links);
}

ReplaceFile::~ReplaceFile() {
  if (!done_) Abandon();
}

void ReplaceFile::Begin(const std::string& target, LinkHandling links) {
  if (target.empty()) {
    existed_ = false;
    return Fail(ENOENT);
  }
  FileStatus status;
  int status_error = ENOENT;
  if (links == LinkHandling::kReplaceName) {
    // Whatever stands at the name, a link, a FIFO, is replaced by the
    // rename, and nothing is learnt from it: the new file is the user's
    // alone (0600).
    path_ = target;
  } else {
    status_error = files_.Status(target, &status);
    if (!MayStand(status_error)) existed_ = false;
    if (status_error != 0 && status_error != ENOENT) return Fail(status_error);
    const bool stream = IsStreamName(target);
    if (status_error == 0 && status.kind == FileKind::kPipe && !stream) {
      return Fail(kNotRegularFile);
    }
    if (status_error == 0 && (status.kind == FileKind::kOther || stream)) {
      // A terminal, a device, a stream: written as it is, through the name
      // given (a link to a pipe, such as /proc/self/fd/N, names no file to
      // resolve).
      path_ = target;
      direct_ = true;
      existed_ = true;
      if (const int error = files_.OpenForWriting(path_, &file_); error != 0) return Fail(error);
      open_ = true;
      return;
    }
    if (const int error = files_.ResolveLinks(target, &path_); error != 0) return Fail(error);
    status_error = files_.Status(path_, &status);
  }

  // Unless it is known to be missing, a file may be there to keep.
  existed_ = MayStand(status_error);
  if (status_error != 0 && status_error != ENOENT) return Fail(status_error);
  if (existed_ && status.kind == FileKind::kDirectory) return Fail(EISDIR);
  if (existed_ && status.kind == FileKind::kPipe) return Fail(kNotRegularFile);
  if (existed_ && status.kind == FileKind::kOther) {
    direct_ = true;
    if (const int error = files_.OpenForWriting(path_, &file_); error != 0) return Fail(error);
    open_ = true;
    return;
  }

  // A new file gets the mode of any new file (0666 less the umask); a
  // replacement the mode of the file it replaces, set once it is ours alone.
  const std::string directory = DirectoryOf(path_);
  const std::string prefix = (directory == "/" ? directory : directory + "/") + "." +
                             BaseNameOf(path_) + ".";
  RemoveStaleScratchFiles(directory);
  const bool keeps_mode = existed_;
  int error = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
    scratch_ = prefix + UniqueSuffix() + ".new";
    const bool private_file = keeps_mode || links == LinkHandling::kReplaceName;
    error = files_.CreateNew(scratch_, private_file ? 0600 : 0666, &file_);
  }
  if (error != 0) {
    scratch_.clear();
    return Fail(error);
  }
  open_ = true;
  // Held while it is written, so that another run's clean-up leaves it.
  files_.LockHandle(file_);
  if (keeps_mode) {
    if (const int mode_error = files_.SetMode(file_, status.mode); mode_error != 0) {
      return Fail(mode_error);
    }
  }
}

void ReplaceFile::RemoveStaleScratchFiles(const std::string& directory) {
  // Only a help: a directory that cannot be listed keeps what it holds.
  std::vector<DirectoryEntry> entries;
  if (files_.ListDirectory(directory, &entries) != 0) return;
  const Ownership self = files_.Process();
  for (const DirectoryEntry& entry : entries) {
    if (entry.kind != FileKind::kRegular || !IsScratchName(entry.name)) continue;
    const std::string name = (directory == "/" ? directory : directory + "/") + entry.name;
    Ownership owner;
    if (files_.OwnershipOf(name, &owner) != 0 || owner.link) continue;
    if (owner.user != self.user || owner.time >= self.time) continue;
    // A run that still writes it holds its lock (one that was killed let it
    // go); this run's own new files are younger than itself.
    FileHandle file = -1;
    if (files_.OpenForReading(name, true, &file) != 0) continue;
    if (files_.LockHandle(file) == 0) files_.Remove(name);
    files_.Close(file);
  }
}

void ReplaceFile::Fail(int store_result) {
  if (error_.ok() && store_result != 0) error_ = FileErrorOf(store_result, target_);
}

const FileError& ReplaceFile::Append(std::string_view bytes) {
  if (error_.ok() && !bytes.empty()) {
    Fail(WriteWhole(files_, file_, bytes));
    if (error_.ok()) written_ += bytes.size();
  }
  // A large file goes to the disk while it is still being written, so that
  // the sync before the rename finds little left to do.
  constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;
  if (error_.ok() && !direct_ && written_ - written_back_ >= kWritebackStep) {
    if (!writeback_) writeback_ = std::make_unique<BackgroundWriteback>(files_, file_);
    writeback_->Request(written_);
    written_back_ = written_;
  }
  return error_;
}

FileError ReplaceFile::Commit() {
  if (done_) return error_;
  if (!error_.ok()) {
    Abandon();
    return error_;
  }
  // Only bytes on the disk may become the file.
  if (writeback_) Fail(writeback_->Finish());
  Fail(files_.Sync(file_));
  Fail(CloseFile());
  if (error_.ok() && !direct_) {
    Fail(files_.Rename(scratch_, path_));
    if (error_.ok()) {
      // The rename has replaced the file; a directory that cannot be synced
      // leaves it replaced all the same, so this is no failure to report.
      files_.SyncDirectory(DirectoryOf(path_));
      scratch_.clear();
    }
  }
  if (!error_.ok()) {
    Abandon();
    return error_;
  }
  done_ = true;
  return error_;
}

int ReplaceFile::CloseFile() {
  // The handle may not go while the writeback still names it.
  writeback_.reset();
  open_ = false;
  return files_.Close(file_);
}

void ReplaceFile::Abandon() {
  if (open_) CloseFile();
  if (!scratch_.empty()) files_.Remove(scratch_);
  scratch_.clear();
  Fail(ECANCELED);
  done_ = true;
}

FileError ReplaceFileWith(FileStore& files, const std::string& target, std::string_view bytes,
                          LinkHandling links) {
  ReplaceFile out(files, target, links);
  out.Append(bytes);
  return out.Commit();
}

bool IsScratchNameOf(std::string_view name, std::string_view base) {
  const std::size_t fixed = 1 + base.size() + 1 + kSuffixLength + 4;
  if (name.size() != fixed || name[0] != '.' || name.substr(1, base.size()) != base ||
      name[1 + base.size()] != '.' || !name.ends_with(".new")) {
    return false;
  }
  for (const char c : name.substr(2 + base.size(), kSuffixLength)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

bool IsScratchName(std::string_view name) {
  const std::size_t fixed = 1 + 1 + kSuffixLength + 4;  // the dots, the letters, ".new"
  if (name.size() <= fixed) return false;
  return IsScratchNameOf(name, name.substr(1, name.size() - fixed));
}

}  // namespace mirn
