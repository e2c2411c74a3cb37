// What the file chooser's lists show of a directory: its subdirectories and
// its files, and the path from the root down to it. Names and paths are the
// file system's bytes. Hidden entries (a name starting with ".") are left
// out, as the platform's own file dialogs do.
#pragma once

#include <string>
#include <vector>

#include "core/platform/file_error.h"
#include "core/platform/file_store.h"

namespace mirn {

struct DirectoryListing {
  bool ok = false;
  FileError error;  // why the directory could not be read, about the directory
  std::vector<std::string> subdirectories;  // names, sorted
  std::vector<std::string> files;           // names of regular files, sorted
};

// Reads `directory` whole. A link counts as what it points to; a broken link,
// a socket or a device is neither a file nor a directory here. Names sort
// without regard to the case of ASCII letters.
DirectoryListing ReadDirectoryListing(const std::string& directory,
                                      FileStore& files = SystemFileStore());

// The names of `files` that match `pattern` (see MatchesWildcard), in order.
std::vector<std::string> MatchingFiles(const std::vector<std::string>& files,
                                       const std::string& pattern);

// "/home/mirn" -> {"/", "/home", "/home/mirn"}. REQUIRES: an absolute path.
std::vector<std::string> PathFromRoot(const std::string& directory);

// `directory` + "/" + `name`, without a doubled "/" at the root.
std::string SubdirectoryPath(const std::string& directory, const std::string& name);

// "ディレクトリを開けません．" + the directory (the error's file), then the
// reason on a line of its own.
std::string CannotOpenDirectoryMessage(const FileError& error);

}  // namespace mirn
