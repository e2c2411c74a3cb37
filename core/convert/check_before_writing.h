// The check of every record when 確定 is pressed, before anything is
// written: records short of an assigned column, records with an odd number
// of quotes and characters CP932 cannot hold are shown in one box with 続行
// (write as always) and キャンセル (back to the window, nothing written). A
// clean file is written without the box.
#pragma once

#include <functional>
#include <string>

#include "core/platform/desktop.h"
#include "core/convert/shared_data.h"
#include "core/convert/source_check.h"
#include "core/items/text_list.h"

namespace mirn {

// The box's text for a check that is not safe.
std::string CheckBoxText(const SourceCheck& check);

// What a destination kind adds to the check of the records (core/write/).
using KindCheck = std::function<void(SourceCheck& check)>;

// Checks the records for the destination items of `items` under the
// hourglass, telling `progress` how far it got, then what `kind_check` adds;
// true when the write may go on (nothing to report, or 続行), false also
// when `progress` stopped it.
bool CheckBeforeWriting(const SharedData& data, const TextList& items, Desktop& desktop,
                        const CheckProgress& progress = {}, const KindCheck& kind_check = {});

}  // namespace mirn
