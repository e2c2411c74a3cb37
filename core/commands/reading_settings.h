// The reading options the windows remember between runs. They are program
// state, kept in the state file (core/state_file.h), apart from the named
// formats; an older Mirn kept the heading choice in the settings file, where
// it is still read until the state file holds one, and never written again.
#pragma once

#include <string>

#include "core/platform/file_error.h"
#include "core/platform/file_store.h"
#include "core/convert/shared_data.h"

namespace mirn {

inline constexpr const char* kOptionsSection = "Options";
inline constexpr const char* kHeadingKey = "heading";

// True when the state file `state_file` says that record 1 of a source holds
// headings ("heading=1"); while it says nothing, what the settings file
// `ini_file` says; false otherwise.
bool HeadingSetting(const std::string& state_file, const std::string& ini_file,
                    FileStore& files = SystemFileStore());

// Remembers the choice in the state file; returns ok() or the error of the
// failed save (the old state stays).
FileError SaveHeadingSetting(const std::string& state_file, bool heading,
                             FileStore& files = SystemFileStore());

// The same for the program's own state file and settings file.
bool RememberedHeading(const std::string& app_dir, FileStore& files = SystemFileStore());
FileError RememberHeading(bool heading);

// The reading options of a conversion the windows start: ask about a UTF-8
// source without a mark and about quoted values that hold line breaks, and
// the heading choice remembered (RememberedHeading of data.AppDir).
void PrepareWindowReading(SharedData& data, FileStore& files = SystemFileStore());

}  // namespace mirn
