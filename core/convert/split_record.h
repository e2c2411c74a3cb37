// Splitting a record under the conversion mode into the shared fields.
#pragma once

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

// The separator and rules data's records are split by: those the reading
// found for the spreadsheet rules, otherwise the conversion mode's.
Splitting SplittingOf(const ConversionSource& data);

// Whether the spreadsheet rules split a comma-mode source at TABs, its first
// line being TAB-separated: the user is told, since the mode chosen said
// commas.
bool SheetRulesSplitAtTabs(const ConversionSource& data);

}  // namespace mirn
