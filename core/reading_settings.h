// The reading options the windows remember between runs, in a section of
// their own in the settings file, apart from the named formats.
#pragma once

#include <string>

#include "core/file_store.h"
#include "core/shared_data.h"

namespace mirn {

inline constexpr const char* kOptionsSection = "Options";
inline constexpr const char* kHeadingKey = "heading";

// True when the settings file says that record 1 of a source holds headings
// ("heading=1"); false when it says otherwise or says nothing.
bool HeadingSetting(const std::string& ini_file_name, FileStore& files = SystemFileStore());

// Remembers the choice; returns 0 or the errno of the failed write.
int SaveHeadingSetting(const std::string& ini_file_name, bool heading,
                       FileStore& files = SystemFileStore());

// The reading options of a conversion the windows start: ask about a UTF-8
// source without a mark and about quoted values that hold line breaks, and
// the heading choice the settings file remembers (data.AppDir's).
void PrepareWindowReading(SharedData& data);

}  // namespace mirn
