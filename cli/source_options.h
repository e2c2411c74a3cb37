// The batch command's options for sources that current programs export:
// --encoding, --rules, --header, --join-quoted-lines, --check, --sheet and
// --list-sheets, and the headings listed for a --columns name that is none.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/read/conversion_source.h"
#include "core/convert/source_check.h"

namespace mirn {

struct SourceOptions {
  SourceReading reading;  // the options of reading; bare UTF-8 is converted
  bool check = false;
  bool list_sheets = false;  // print the sheet names of the workbook SOURCE
  bool list_columns = false;  // print the columns of SOURCE, numbered
};

enum class OptionTaken { kNotMine, kTaken, kWrong };

// Takes args[*i] (and its value) when it is one of these options; kWrong sets
// *error.
OptionTaken TakeSourceOption(const std::vector<std::string>& args, std::size_t* i,
                             SourceOptions* options, std::string* error);

// Writes "the headings are: ..." for a --columns name that is not a heading.
void ListHeadings(const std::vector<std::string>& headings, std::ostream& err);

// --check: prints the report of data's records (with the assigned columns,
// 0 for none) and returns the exit status: 0 with nothing to report, 1
// otherwise.
int RunSourceCheck(const ConversionSource& data, const std::vector<std::size_t>& assigned_columns,
                   std::ostream& out);

// Prints the report of `check` as --check does, and returns its exit status.
int PrintSourceCheck(const SourceCheck& check, std::ostream& out);

// --list-columns: each column of data's source, numbered from 1, with the
// heading when record 1 was taken as the headings, else with record 1's
// field; returns the exit status.
int ListColumns(const ConversionSource& data, std::ostream& out);

}  // namespace mirn
