// Splitting a record under the conversion mode into the shared fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/read/conversion_source.h"

namespace mirn {

// Splits `line` into data.SrcFields under SplittingOf(data): comma rules in
// comma mode unless the line holds a TAB, TAB rules otherwise, or the
// spreadsheet rules at the separator the reading found. Field SrcFieldCount() + 1 reads
// empty afterwards (the column just past the last field). The fields past
// the ones a list can show (kMaxListedFields) are counted, not kept.
void SplitRecord(ConversionSource& data, std::string_view line);

// The same into `fields`, data's own fields left as they are.
void SplitRecord(const ConversionSource& data, std::string_view line, FieldList& fields);

// Record `n` of data's records (1-based) as the windows show it: CP932
// bytes, a UTF-8 source's record decoded from the file's bytes.
// REQUIRES: 1 <= n <= data.SrcLineCount().
std::string SourceRecord(const ConversionSource& data, std::size_t n);

// Splits record `n` (1-based) into data.SrcFields as SplitRecord does: the
// one way a record of the source becomes the fields the lists show, for the
// window and the batch command alike. REQUIRES: 1 <= n <= data.SrcLineCount().
void SplitSourceRecord(ConversionSource& data, std::size_t n);
// The same into `fields`, data's own fields left as they are.
void SplitSourceRecord(const ConversionSource& data, std::size_t n, FieldList& fields);

// The separator and rules data's records are split by: those the reading
// found for the spreadsheet rules, otherwise the conversion mode's.
Splitting SplittingOf(const ConversionSource& data);

// Whether the spreadsheet rules split a comma-mode source at TABs, its first
// line being TAB-separated: the user is told, since the mode chosen said
// commas.
bool SheetRulesSplitAtTabs(const ConversionSource& data);

}  // namespace mirn
