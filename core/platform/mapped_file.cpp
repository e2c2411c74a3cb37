#include "core/platform/mapped_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace mirn {
namespace {

// The mappings the fault handler knows, without a lock (a handler may take
// none): a slot is in use while its begin is not 0.
struct Slot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> changed{false};
};
constexpr std::size_t kSlots = 64;
Slot slots[kSlots];
struct sigaction previous_action;

// A fault in a known mapping: from the faulting page to the mapping's end
// the file is gone (a file shrinks from its end), and zero-filled pages take
// its place; the faulting read then reads zeros. Any other fault goes to the
// action there was before.
void OnBusFault(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const std::uintptr_t page_size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  for (Slot& slot : slots) {
    const std::uintptr_t begin = slot.begin.load();
    const std::uintptr_t end = slot.end.load();
    if (begin == 0 || address < begin || address >= end) continue;
    const std::uintptr_t page = address & ~(page_size - 1);
    if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      slot.changed.store(true);
      return;
    }
    break;
  }
  if ((previous_action.sa_flags & SA_SIGINFO) != 0 && previous_action.sa_sigaction != nullptr) {
    previous_action.sa_sigaction(signal, info, context);
    return;
  }
  if (previous_action.sa_handler != SIG_DFL && previous_action.sa_handler != SIG_IGN &&
      previous_action.sa_handler != nullptr) {
    previous_action.sa_handler(signal);
    return;
  }
  // The system's own action.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGBUS, &default_action, nullptr);
  ::raise(SIGBUS);
}

int InstallHandler() {
  static const int result = [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &previous_action) == 0 ? 0 : errno;
  }();
  return result;
}

}  // namespace

bool MappedFile::StampOf(int fd, Stamp* stamp) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  stamp->size = static_cast<std::uint64_t>(st.st_size);
  stamp->modified_ns = st.st_mtim.tv_sec * std::int64_t{1000000000} + st.st_mtim.tv_nsec;
  return true;
}

int MappedFile::Map(int fd, std::uint64_t size, std::unique_ptr<MappedFile>* mapping) {
  if (size == 0 || size > static_cast<std::uint64_t>(static_cast<std::size_t>(-1) / 2)) {
    return EINVAL;
  }
  if (const int error = InstallHandler(); error != 0) return error;
  Stamp stamp;
  if (!StampOf(fd, &stamp)) return errno;
  const int own_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own_fd < 0) return errno;
  const auto bytes = static_cast<std::size_t>(size);
  void* data = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) {
    const int error = errno;
    ::close(own_fd);
    return error;
  }
  // Read from the start to the end, by several threads at once.
  ::madvise(data, bytes, MADV_WILLNEED);
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  for (std::size_t i = 0; i < kSlots; ++i) {
    std::uintptr_t free = 0;
    if (!slots[i].begin.compare_exchange_strong(free, begin)) continue;
    slots[i].changed.store(false);
    slots[i].end.store(begin + bytes);
    try {
      mapping->reset(new MappedFile(static_cast<char*>(data), bytes, i, own_fd, stamp));
    } catch (...) {
      slots[i].begin.store(0);
      ::munmap(data, bytes);
      ::close(own_fd);
      throw;
    }
    return 0;
  }
  ::munmap(data, bytes);
  ::close(own_fd);
  return EMFILE;
}

MappedFile::~MappedFile() {
  slots[slot_].begin.store(0);
  ::munmap(data_, size_);
  ::close(fd_);
}

bool MappedFile::changed() const {
  if (slots[slot_].changed.load()) return true;
  Stamp now;
  return !StampOf(fd_, &now) || !(now == stamp_);
}

}  // namespace mirn
