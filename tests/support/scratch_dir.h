// A fresh temporary folder for one test, removed with everything in it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <cstdlib>

namespace mirn::testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "mirn-test-XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
  }
  // A test may have closed a folder to its owner (mode 000) to see a refusal:
  // every folder is opened again, from the top down, before the removal.
  ~ScratchDir() {
    OpenToOwner(path_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = File(name);
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  static void OpenToOwner(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::directory_iterator it(dir, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) OpenToOwner(it->path());
    }
  }

  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How many files and folders stand in `directory`.
inline std::size_t EntriesIn(const std::filesystem::path& directory) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(directory),
                                                std::filesystem::directory_iterator()));
}

// Points the program's state file (recent sources, remembered choices) into
// `dir`, so that a test starts from none; returns the file's name.
inline std::string KeepStateIn(const ScratchDir& dir) {
  ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
  return dir.File("mirn/state.ini");
}

}  // namespace mirn::testing
