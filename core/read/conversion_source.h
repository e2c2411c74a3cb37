// The source of a conversion as the program holds it: the file chosen, its
// records, how it was read and what reading it found, and the fields of the
// record split last. One value that the window and the batch command each
// own (inside SharedData, core/convert/shared_data.h); the rules that read
// or split records take only this. The members keep the names the whole
// program knows them by. Counts are as wide as the machine's: a source of
// millions of records converts whole.
#pragma once

#include <cstddef>
#include <string>

#include "core/fields/conv_mode.h"
#include "core/fields/split_line.h"
#include "core/platform/file_error.h"
#include "core/read/source_lines.h"
#include "core/read/source_reading.h"

namespace mirn {

class AnswerMemory;

struct ConversionSource {
  mirn::ConvMode ConvMode = kCommaMode;  // the type is named as the member is
  std::string SrcFileName;  // as the file chooser returned it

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
  // The last file choice (of the source or the destination) was cancelled.
  bool FileDlgCancelled = false;
};

}  // namespace mirn
