// The check of the values the destination items make, for an assignment
// whose items join columns or clean their values: what the clean-up steps
// could not make right (a postal code that is not seven digits, a phone
// number of fewer than 10 or more than 11 digits), an empty 氏名, and
// records that repeat an earlier record's 氏名 and 住所.
#pragma once

#include "core/convert/column_plan.h"
#include "core/read/conversion_source.h"
#include "core/convert/source_check.h"
#include "core/items/text_list.h"

namespace mirn {

// CheckSource for every column the plan takes (its recipes' columns too),
// then, when an item of the plan joins columns or cleans its value, the
// finished values of every record. `items` gives the items' names;
// `progress` is told as CheckSource tells it.
SourceCheck CheckAssignment(const ConversionSource& data, const TextList& items, const ColumnPlan& plan,
                            const CheckProgress& progress = {});

}  // namespace mirn
