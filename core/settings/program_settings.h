// Where the program keeps what it is set up with: its own directory, the
// settings file, and the named formats store as the last reading of that
// file found it. Part of SharedData (core/convert/shared_data.h); the named
// formats' rules take only this.
#pragma once

#include <string>

#include "core/settings/named_formats.h"

namespace mirn {

struct ProgramSettings {
  // The directory that holds the program file (the application directory).
  std::string AppDir;

  // The settings file, and the named formats store as the last LoadPatterns
  // read it from there (PatternTitles, PatternItems, PatternDeleted,
  // PatternDirty, PatternCount are its members).
  std::string IniFileName;
  NamedFormats Formats;
};

}  // namespace mirn
