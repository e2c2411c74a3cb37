// Converting a source straight from its file, block after block on every
// usable core, without holding the file whole: each thread reads the part of
// the file its block covers, decodes a Unicode text to CP932 there, converts
// the records that start in it and hands them on in record order. The bytes,
// the records and the report are those of ConvertRecords over the same file
// read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/column_plan.h"
#include "core/convert/convert_records.h"
#include "core/platform/file_error.h"
#include "core/platform/file_store.h"
#include "core/read/part_read.h"
#include "core/read/source_as_read.h"

namespace mirn {

struct FileConvertOptions {
  // How the file's bytes are its text.
  SourceText text;
  // Converting threads; 0 takes every usable core.
  std::size_t threads = 0;
  // Source bytes per block; 0 takes the usual size.
  std::size_t block_bytes = 0;
  // The spreadsheet rules find records over line ends inside quotes: a
  // scan of each block, on the converting threads, tells where its records
  // begin (SheetStarts).
  SourceRules rules = SourceRules::kMirn;
  // Called on the calling thread after each block reached the sink, with
  // the records done so far and how far into the source they reach;
  // returning false stops the conversion.
  std::function<bool(std::size_t records_done, std::uint64_t bytes_done,
                     std::uint64_t bytes_total)>
      progress;
};

struct FileConvertReport {
  ConvertReport converted;
  // The first and the last record's bytes, without their terminators (empty
  // without records).
  std::string first_record;
  std::string last_record;
  // Not ok() when the file could not be read as it stood when the conversion
  // began (a read error, it shrank or grew meanwhile (kSourceChanged)), or
  // when it is to be read whole instead (read_instead: a text taken for
  // UTF-8 or ASCII from its start is not, further on, or a block's records
  // are not those the scans found): the bytes that reached the sink are then
  // no conversion of it.
  FileError read_error;
  ReadInstead read_instead = ReadInstead::kNothing;
  bool ok() const { return read_error.ok() && read_instead == ReadInstead::kNothing; }
  PartRead read() const {
    PartRead read(read_error);
    read.instead = read_instead;
    return read;
  }
  // A Unicode text: the characters that became "〓", the first of them
  // placed in their records and fields.
  std::size_t unmapped_count = 0;
  std::vector<UnmappedCharacter> unmapped;
  // The spreadsheet rules: records made of more than one line.
  std::size_t joined_records = 0;
};

// The separator the spreadsheet rules take for a comma source, known from
// the start of its file `head` (all of it when `whole`) read as `text`;
// nothing when its first line does not end there.
std::optional<char> SheetCommaSeparatorAtStart(std::string_view head, bool whole,
                                               const SourceText& text);

// Converts the `size` bytes of the open regular file `file` (read through
// ReadAt), under the line rules of the records held whole: a record ends at
// CR LF, a lone LF or a lone CR, and one 0x1A at the very end of the text
// (CP932) is dropped. Under the spreadsheet rules of options.rules a record
// goes on over the line ends inside its quoted values, each of them one
// space, as JoinSheetRecords joins the text held whole.
FileConvertReport ConvertSourceFile(FileStore& files, FileHandle file, std::uint64_t size,
                                    char separator, const ColumnPlan& plan, ByteSink& sink,
                                    const FileConvertOptions& options = {});

}  // namespace mirn
