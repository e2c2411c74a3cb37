// Joining the lines of a record whose quoted value holds a line break, as
// current programs export them. A line holding an odd number of double-quote
// bytes goes on over the next lines until the count is even; each line break
// inside the record becomes one space, since the destination holds one record
// per line (whether a join would change anything the scan of the lines tells:
// SourceLines::quoted_line_break). The same rule holds for a TAB source: its values are quoted in
// the same way when they hold a line break, and the quotes stay data there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/byte_buffer.h"
#include "core/read/source_decode.h"

namespace mirn {

// Joins in place and returns the number of records made of more than one
// line. Line ends are CR LF, a lone LF or a lone CR; a line end at the end of
// the text stays. The offsets of `substitutions` (ascending) move with the
// bytes they point at.
std::size_t JoinQuotedLines(std::string& bytes, std::vector<Substitution>* substitutions);
// The same in the buffer a source was read or decoded into.
std::size_t JoinQuotedLines(ByteBuffer& bytes, std::vector<Substitution>* substitutions = nullptr);

// The spreadsheet rules' records: a quote at the start of a field (after
// `separator`, or at the start of a record) opens a value that runs to its
// closing quote, a doubled quote staying inside; each line break inside such
// a value becomes one space, so that every record is one line. A value whose
// quote never closes ends at the end of its line. Joins in place and returns
// the number of records made of more than one line; substitutions move as
// above.
std::size_t JoinSheetRecords(std::string& bytes, char separator,
                             std::vector<Substitution>* substitutions);
std::size_t JoinSheetRecords(ByteBuffer& bytes, char separator,
                             std::vector<Substitution>* substitutions = nullptr);

// The lines of `text` that the joins above would put on the record before
// them, by where they start, ascending, the text left as it is: under the
// spreadsheet rules with `separator`, or the program's own without one.
// *joined_records: the records made of more than one line.
std::vector<std::size_t> JoinedLineStarts(std::string_view text, std::optional<char> separator,
                                          std::size_t* joined_records);

// The separator of a comma source read by the spreadsheet rules: TAB when its
// first line holds more TABs than commas outside quotes (a spreadsheet's TAB
// export opened as comma-separated), the comma otherwise.
char SheetCommaSeparator(std::string_view bytes);

}  // namespace mirn
