/*
 * Reads the kernel's text files and the descriptor limit, and reduces them to flags, bytes and
 * percentages. AnyWordOfLine does the parsing for both the processor flags and the memory figures,
 * which differ only in the callback they give it. A file that cannot be read becomes an empty
 * text, in which no line matches, so failure arrives at 0 or a missing flag without separate error
 * paths.
 */
#include "core/about/system_figures.h"

#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/read/read_whole_file.h"

namespace mirn {
namespace {

// The kernel's text, or "" when it cannot be read.
std::string ReadText(FileStore& files, const char* path) {
  const ReadFileResult file = ReadWholeFile(files, path, false);
  return file.ok() ? std::string(file.bytes.data(), file.bytes.size()) : std::string();
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Calls `word` for every blank-separated word after the ":" of each line that
// starts with `key` (keys are followed by blanks before their colon).
template <typename Fn>
bool AnyWordOfLine(std::string_view text, std::string_view key, Fn word) {
  // A last line without a line end is still read: `end` becomes the text's size and `start` passes
  // it, which ends the loop.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.starts_with(key)) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // Only blanks may stand between key and colon: "flags\t\t: fpu" matches "flags", while a key
    // "flagset" would leave "et" and be skipped.
    if (line.substr(key.size(), colon - key.size()).find_first_not_of(" \t") !=
        std::string_view::npos) {
      continue;  // another key that only starts the same way
    }
    std::string_view rest = line.substr(colon + 1);
    while (!rest.empty()) {
      while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
      std::size_t len = 0;
      while (len < rest.size() && !IsSpace(rest[len])) ++len;
      // A callback that returns true ends the whole search, later lines included; false asks for
      // the next word.
      if (len > 0 && word(rest.substr(0, len))) return true;
      rest.remove_prefix(len);
    }
  }
  return false;
}

}  // namespace

bool CpuInfoHasCoprocessor(std::string_view cpuinfo) {
  const auto is_fpu = [](std::string_view w) {
    return w == "fpu" || w == "fp" || w.starts_with("vfp");
  };
  // "flags" is tried first, and "Features" only when no word there matched.
  return AnyWordOfLine(cpuinfo, "flags", is_fpu) || AnyWordOfLine(cpuinfo, "Features", is_fpu);
}

// "MemAvailable:   2048 kB" gives 2048 * 1024 = 2097152. The unit word is never looked at, because
// the callback stops at the first word.
std::uint64_t MemInfoBytes(std::string_view meminfo, std::string_view name) {
  std::uint64_t bytes = 0;
  AnyWordOfLine(meminfo, name, [&bytes](std::string_view w) {
    std::uint64_t kib = 0;
    for (char c : w) {
      // Returning true here stops the search with `bytes` still 0, even if digits came before the
      // odd character.
      if (c < '0' || c > '9') return true;  // not a number: no figure
      kib = kib * 10 + static_cast<std::uint64_t>(c - '0');
    }
    bytes = kib * 1024;
    return true;  // the first word is the figure
  });
  return bytes;
}

int FreePercent(std::uint64_t used, std::uint64_t total) {
  if (total == 0) return 0;
  // Without the clamp, used above total would wrap the unsigned difference around to a huge
  // number; now it gives 0%.
  used = std::min(used, total);
  // Multiplied before dividing, as the quotient alone would be 0 for nearly every share. The
  // result is cut, not rounded: 1 used of 3 gives 200 / 3 = 66.
  return static_cast<int>((total - used) * 100 / total);
}

std::uint32_t GetWinFlags(FileStore& files) {
  std::uint32_t flags = kWfEnhanced;
  if (CpuInfoHasCoprocessor(ReadText(files, "/proc/cpuinfo"))) flags |= kWf80x87;
  return flags;
}

std::uint64_t GetFreeSpace(FileStore& files) {
  return MemInfoBytes(ReadText(files, "/proc/meminfo"), "MemAvailable");
}

int GetFreeSystemResources(ResourceKind kind, FileStore& files) {
  switch (kind) {
    case ResourceKind::kGdi: {
      const std::string meminfo = ReadText(files, "/proc/meminfo");
      const std::uint64_t total = MemInfoBytes(meminfo, "MemTotal");
      // Capped at the total so that the subtraction below cannot wrap. A missing MemAvailable
      // counts as 0 and gives 0%.
      const std::uint64_t available = std::min(MemInfoBytes(meminfo, "MemAvailable"), total);
      return FreePercent(total - available, total);
    }
    case ResourceKind::kUser: {
      rlimit limit{};
      // Without a limit there is no total to take a share of, so this also reports 0.
      if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
      // The listing holds the descriptor it reads with, as any count would.
      std::vector<DirectoryEntry> open;
      // Each entry stands for one open descriptor: 64 entries against a soft limit of 1024 give
      // 93%.
      if (files.ListDirectory("/proc/self/fd", &open) != 0) return 0;
      return FreePercent(open.size(), limit.rlim_cur);
    }
    case ResourceKind::kSystem:
      return std::min(GetFreeSystemResources(ResourceKind::kGdi, files),
                      GetFreeSystemResources(ResourceKind::kUser, files));
  }
  return 0;
}

SystemFigures ReadSystemFigures(FileStore& files) {
  SystemFigures figures;
  figures.win_flags = GetWinFlags(files);
  figures.free_bytes = GetFreeSpace(files);
  figures.system_resources = GetFreeSystemResources(ResourceKind::kSystem, files);
  figures.gdi_resources = GetFreeSystemResources(ResourceKind::kGdi, files);
  figures.user_resources = GetFreeSystemResources(ResourceKind::kUser, files);
  return figures;
}

SystemFigures ReadSystemFigures() { return ReadSystemFigures(SystemFileStore()); }

}  // namespace mirn
