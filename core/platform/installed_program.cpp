#include "core/platform/installed_program.h"

#include "core/platform/build_info.h"

namespace mirn {

std::string ProgramDirectory(FileStore& files) {
  // The kernel names the program's file here; a program replaced while it
  // runs is named with " (deleted)" after it, which the directory part drops.
  std::string program;
  if (files.ReadLink("/proc/self/exe", &program) != 0 || program.empty() ||
      program.front() != '/') {
    return "";
  }
  return DirectoryOf(program);
}

bool IsInstalledProgramDir(const std::string& program_dir, FileStore& files) {
  if (program_dir.empty()) return false;
  if (program_dir == kInstalledBinDir) return true;
  FileStatus program;
  FileStatus installed;
  return files.Status(program_dir, &program) == 0 &&
         files.Status(kInstalledBinDir, &installed) == 0 && program.device == installed.device &&
         program.inode == installed.inode;
}

}  // namespace mirn
