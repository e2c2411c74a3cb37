/*
 * Turns the entries of a directory into two sorted name lists and builds the paths used to move
 * between directories. ReadDirectoryListing does the file system access; MatchingFiles filters
 * names already in memory, so another pattern needs no second reading.
 */
#include "core/choose/directory_listing.h"

#include <algorithm>

#include "core/platform/file_error.h"
#include "core/choose/wildcard.h"

namespace mirn {

DirectoryListing ReadDirectoryListing(const std::string& directory, FileStore& files) {
  DirectoryListing listing;
  std::vector<DirectoryEntry> entries;
  if (const int error = files.ListDirectory(directory, &entries); error != 0) {
    // On failure ok stays false and both lists stay empty; the error carries the directory as its
    // file.
    listing.error = FileErrorOf(error, directory);
    return listing;
  }
  for (DirectoryEntry& entry : entries) {
    // The test on the first byte also drops "." and "..", should the store report them.
    if (entry.name.empty() || entry.name[0] == '.') continue;
    if (entry.kind == FileKind::kDirectory) {
      listing.subdirectories.push_back(std::move(entry.name));
    } else if (entry.kind == FileKind::kRegular) {
      listing.files.push_back(std::move(entry.name));
    }
  }
  std::sort(listing.subdirectories.begin(), listing.subdirectories.end(), FileNameLess);
  std::sort(listing.files.begin(), listing.files.end(), FileNameLess);
  listing.ok = true;
  return listing;
}

std::vector<std::string> MatchingFiles(const std::vector<std::string>& files,
                                       const std::string& pattern) {
  std::vector<std::string> matching;
  for (const std::string& name : files) {
    if (MatchesWildcard(name, pattern)) matching.push_back(name);
  }
  return matching;
}

std::vector<std::string> PathFromRoot(const std::string& directory) {
  // The root is put in first, so "/" and an empty path both give just {"/"}.
  std::vector<std::string> chain{"/"};
  std::string path;
  std::size_t start = 0;
  while (start < directory.size()) {
    std::size_t end = directory.find('/', start);
    if (end == std::string::npos) end = directory.size();
    // Empty parts are skipped: "/home//mirn/" gives the same chain as "/home/mirn".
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
  // An empty directory gets the slash too, so the result then lies under the root.
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

std::string CannotOpenDirectoryMessage(const FileError& error) {
  return "ディレクトリを開けません．" + error.file + "\n" + error.Japanese();
}

}  // namespace mirn
