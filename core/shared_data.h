// The program-wide data of a conversion, in one structure that the
// application owns and passes by reference, so that a test can build a fresh
// one. The members keep the names the whole program knows them by. Counts are
// as wide as the machine's: a source of millions of records converts whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/source_lines.h"
#include "core/source_reading.h"
#include "core/split_line.h"

namespace mirn {

// The conversion modes, the indices of the two conversion menu items.
inline constexpr int kCommaMode = 0;
inline constexpr int kTabMode = 1;

// Width in bytes of the name part of a destination item text; the longest
// item name accepted.
inline constexpr std::size_t kItemNameWidth = 10;

// Base name of the help file "Mirn.hlp" and of the settings file "Mirn.ini",
// and the section of every key in the settings file.
inline constexpr const char* kHelpBaseName = "Mirn";
inline constexpr const char* kIniSection = "Mirn";

// The named formats kept in memory: at most this many.
inline constexpr std::size_t kMaxPatterns = 11;

// What the last reading of the settings file found. Only a store read whole
// may be rewritten: a rewrite of anything else would lose formats.
enum class PatternFileState {
  kWhole,           // read whole (or missing: an empty store)
  kTooManyFormats,  // more formats than kMaxPatterns; the first ones are held
  kDamaged,         // the titles value is out of its layout; what comes before is held
  kUnreadable,      // the file exists but cannot be read
};

struct SharedData {
  int ConvMode = kCommaMode;
  std::string SrcFileName;  // as the file chooser returned it
  std::string DstFileName;

  SourceLines SrcLines;  // records 1..SrcLineCount()
  SourceReading SrcReading;  // how the source is read, and what reading it found
  std::size_t SrcLineCount() const { return SrcLines.count(); }

  FieldList SrcFields;  // fields of the record split last
  std::size_t SrcFieldCount() const { return SrcFields.count(); }

  bool SrcOpenFailed = false;
  bool FileDlgCancelled = false;

  // The directory that holds the program file (the application directory).
  std::string AppDir;

  // The named formats store, as the last LoadPatterns read it. PatternItems
  // holds the assignment string of each stored format (PatternCount of them
  // after loading); PatternDeleted always has kMaxPatterns marks.
  std::string IniFileName;
  std::string PatternTitles;
  std::vector<std::string> PatternItems;
  std::vector<bool> PatternDeleted = std::vector<bool>(kMaxPatterns, false);
  bool PatternDirty = false;
  std::size_t PatternCount = 0;
  PatternFileState PatternFile = PatternFileState::kWhole;
};

}  // namespace mirn
