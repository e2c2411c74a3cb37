/*
 * Turns a directory into sorted lists of subdirectory and file names, and does the path arithmetic
 * for moving between directories. Listing walks the directory once, sorts each entry by kind, and
 * reports either complete lists or an error code. Pattern matching then works on the names already
 * read, without touching the disk, and keeps their order.
 */
#include "core/directory_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/file_errors.h"
#include "core/file_pattern.h"

namespace mirn {

namespace fs = std::filesystem;

DirectoryListing ReadDirectoryListing(const std::string& directory) {
  DirectoryListing listing;
  std::error_code ec;
  fs::directory_iterator it(fs::path(directory), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // Kept apart from ec, which ends the loop: an entry whose status cannot be read is skipped and
    // the walk goes on.
    std::error_code status_ec;
    const fs::file_status status = it->status(status_ec);  // follows links
    if (status_ec) continue;
    if (fs::is_directory(status)) {
      listing.subdirectories.push_back(name);
    } else if (fs::is_regular_file(status)) {
      listing.files.push_back(name);
    }
  }
  // A walk that fails partway drops the names gathered so far, so a partial listing is never
  // returned.
  if (ec) {
    listing.error = ec.value();
    listing.subdirectories.clear();
    listing.files.clear();
    return listing;
  }
  // directory_iterator gives entries in no specified order.
  std::sort(listing.subdirectories.begin(), listing.subdirectories.end(), FileNameLess);
  std::sort(listing.files.begin(), listing.files.end(), FileNameLess);
  listing.ok = true;
  return listing;
}

std::vector<std::string> MatchingFiles(const std::vector<std::string>& files,
                                       const std::string& pattern) {
  std::vector<std::string> matching;
  for (const std::string& name : files) {
    if (MatchesFilePattern(name, pattern)) matching.push_back(name);
  }
  return matching;
}

std::vector<std::string> PathFromRoot(const std::string& directory) {
  std::vector<std::string> chain{"/"};
  std::string path;
  std::size_t start = 0;
  while (start < directory.size()) {
    std::size_t end = directory.find('/', start);
    if (end == std::string::npos) end = directory.size();
    // Empty parts add nothing: "/a//b/" gives "/", "/a" and "/a/b", and an empty directory gives
    // "/" alone.
    if (end > start) {
      path += '/';
      path.append(directory, start, end - start);
      chain.push_back(path);
    }
    start = end + 1;
  }
  return chain;
}

std::string SubdirectoryPath(const std::string& directory, const std::string& name) {
  std::string path = directory;
  // The root already ends in a slash, so "/" and "a" give "/a"; an empty directory counts as the
  // root.
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

std::string CannotOpenDirectoryMessage(const std::string& directory, int error) {
  return "ディレクトリを開けません．" + directory + "\n" + DescribeFileError(error);
}

}  // namespace mirn
