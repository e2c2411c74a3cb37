// The program-wide data of a conversion, in one structure that the
// application owns and passes by reference, so that a test can build a fresh
// one. The members keep the names the whole program knows them by. Counts are
// as wide as the machine's: a source of millions of records converts whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/convert/dest_kind.h"
#include "core/fields/conv_mode.h"
#include "core/items/item_recipe.h"
#include "core/settings/named_formats.h"
#include "core/platform/file_error.h"
#include "core/read/source_lines.h"
#include "core/read/source_reading.h"
#include "core/fields/split_line.h"

namespace mirn {

class AnswerMemory;

struct SharedData {
  mirn::ConvMode ConvMode = kCommaMode;  // the type is named as the member is
  std::string SrcFileName;  // as the file chooser returned it
  std::string DstFileName;
  // How the destination is written: the design's layout unless the user
  // chose another kind (the destination chooser's file type, --to).
  DestKind DstKind = DestKind::kMrs;

  SourceLines SrcLines;  // records 1..SrcLineCount()
  SourceReading SrcReading;  // how the source is read, and what reading it found
  // The answers remembered per source file (the windows'); none: every
  // question is asked.
  AnswerMemory* SrcAnswers = nullptr;
  std::size_t SrcLineCount() const { return SrcLines.count(); }

  FieldList SrcFields;  // fields of the record split last
  std::size_t SrcFieldCount() const { return SrcFields.count(); }

  bool SrcOpenFailed = false;
  FileError SrcOpenError;  // why the last source that could not be read was not
  bool FileDlgCancelled = false;

  // The directory that holds the program file (the application directory).
  std::string AppDir;

  // The settings file, and the named formats store as the last LoadPatterns
  // read it from there (PatternTitles, PatternItems, PatternDeleted,
  // PatternDirty, PatternCount are its members).
  std::string IniFileName;
  NamedFormats Formats;

  // What each destination item joins and cleans beyond its column, in item
  // order, beside the destination items list (whose texts hold the first
  // column): the writer, the check and the named formats read it with the
  // list. Empty for a plain assignment.
  ItemRecipes Recipes;
};

}  // namespace mirn
