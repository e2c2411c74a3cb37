// What the fuzz targets share: a check that stops the run with a message (the
// fuzzer keeps the input that broke it), and a reader of the fuzzer's input
// as a sequence of small decisions and byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

namespace mirn::fuzz {

// Where the targets that touch files keep their scratch files: memory
// (/dev/shm) when there is one, since a disk file system may flush a file
// truncated and written again at every close, which slows a run a hundredfold.
inline std::string ScratchRoot() {
  if (const char* dir = std::getenv("MIRN_FUZZ_TMPDIR")) return dir;
  if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// A scratch file made once for the whole run and removed at its end.
inline const char* ScratchFile(const char* stem) {
  static std::string path;
  if (path.empty()) {
    path = ScratchRoot() + "/" + stem + "-XXXXXX";
    const int fd = ::mkstemp(path.data());
    FUZZ_CHECK(fd >= 0);
    ::close(fd);
    static char removed_at_exit[4096];
    std::snprintf(removed_at_exit, sizeof removed_at_exit, "%s", path.c_str());
    std::atexit([] { ::unlink(removed_at_exit); });
  }
  return path.c_str();
}

// Takes the input from the front: single bytes as choices, then strings that
// end at a chosen separator byte (or at the end of the input).
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }

  // The bytes up to the next `separator` (which is dropped), or all the rest.
  std::string Until(char separator) {
    const std::size_t at = rest_.find(separator);
    std::string piece(rest_.substr(0, at));
    rest_.remove_prefix(at == std::string_view::npos ? rest_.size() : at + 1);
    return piece;
  }

  std::string Rest() {
    std::string piece(rest_);
    rest_ = {};
    return piece;
  }

  bool empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace mirn::fuzz
