// The system figures of the about box, with stand-ins on Linux for the
// Windows functions that gave them:
//   GetWinFlags             the enhanced-mode flag always (the program always
//                           runs in a protected 32- or 64-bit mode), and the
//                           coprocessor flag when the processor reports a
//                           floating-point unit in /proc/cpuinfo
//   GetFreeSpace            the kernel's available memory (MemAvailable in
//                           /proc/meminfo) in bytes, unsigned and 64 bits
//                           wide, so that no amount of memory reads negative
//   GetFreeSystemResources  GDI: the free share of physical memory
//                           (MemAvailable of MemTotal); USER: the free share
//                           of this process's file descriptors (open ones
//                           against its soft limit); system resources: the
//                           lower of the two, as Windows reports the lower
//                           of its heaps
// A figure that cannot be read gives 0 (no coprocessor flag, no memory, 0%).
// The kernel's files are read through a FileStore, the system's unless told.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/platform/file_store.h"

namespace mirn {

inline constexpr std::uint32_t kWfEnhanced = 0x0020;  // WF_ENHANCED
inline constexpr std::uint32_t kWf80x87 = 0x0400;     // WF_80x87

enum class ResourceKind : int { kSystem = 0, kGdi = 1, kUser = 2 };  // GFSR_*

std::uint32_t GetWinFlags(FileStore& files = SystemFileStore());
std::uint64_t GetFreeSpace(FileStore& files = SystemFileStore());
int GetFreeSystemResources(ResourceKind kind, FileStore& files = SystemFileStore());

// One opening's snapshot: each figure read once, the resources in the order
// system, GDI, USER.
struct SystemFigures {
  std::uint32_t win_flags = 0;
  std::uint64_t free_bytes = 0;
  int system_resources = 0;
  int gdi_resources = 0;
  int user_resources = 0;
};
SystemFigures ReadSystemFigures(FileStore& files);
SystemFigures ReadSystemFigures();  // of the system's store

// The parts that read the kernel's texts.
// Whether a "flags" (x86) or "Features" (ARM) line names a floating-point
// unit: "fpu", "fp" or a "vfp..." feature.
bool CpuInfoHasCoprocessor(std::string_view cpuinfo);
// A "Name:   123 kB" line of /proc/meminfo in bytes; 0 when it is missing.
std::uint64_t MemInfoBytes(std::string_view meminfo, std::string_view name);
// The whole percent of `total` that is not `used` (0 to 100; 0 for no total).
int FreePercent(std::uint64_t used, std::uint64_t total);

}  // namespace mirn
