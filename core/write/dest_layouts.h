// The destination kinds beside the design's layout, as the writer, the
// window's preview and the check before writing use them.
#pragma once

#include <string_view>

#include "core/convert/column_plan.h"
#include "core/convert/dest_kind.h"
#include "core/convert/preview_line.h"
#include "core/read/conversion_source.h"
#include "core/convert/source_check.h"
#include "core/fields/split_line.h"

namespace mirn {

// `plan` to be written as `kind`: with the kind's layout (none for the
// design's layout), its names given to every item (an item without one is
// named as the window first names it, 項目NN).
ColumnPlan PlanForKind(ColumnPlan plan, DestKind kind);

// What separates the lines of a card in the one-line preview: " ¶ ".
inline constexpr std::string_view kPreviewCardBreak = " \x81\xF7 ";

// The preview of `record` written as `kind` (CP932): the design's line as
// BuildPreviewLine makes it; the UTF-8 CSV line as its characters read
// (quotes doubled); a card's property lines before they are encoded and
// folded, joined by kPreviewCardBreak. A card's values have no place in it
// (PreviewValue::begin is kNoPlace) but still say when they are missing.
PreviewLine BuildKindPreview(std::string_view record, char separator, const ColumnPlan& plan,
                             SourceRules rules, DestKind kind);

// What `kind` cannot hold, over every record of data.SrcLines, into `check`:
// for a card, a 氏名 with no space to split it into family and given name
// and a 〒 that is not seven digits; for the UTF-8 kinds, values holding
// bytes CP932 does not define. Nothing for the design's layout.
void CheckKindValues(const ConversionSource& data, const ColumnPlan& plan, DestKind kind,
                     SourceCheck& check);

}  // namespace mirn
