/*
 * Fits a column plan to a destination kind, then previews one record or checks them all through
 * it. PlanForKind supplies the names and the layout, and both other functions start from its
 * result. Each splits a record into fields and turns these into one value per column with
 * ValuesOf. The preview then builds its line from the values, while the check runs the layout's
 * AppendRecord just for the notes it returns.
 */
#include "core/write/dest_layouts.h"

#include <memory>

#include "core/assignment/item_lists.h"
#include "core/convert/split_record.h"
#include "core/items/item_texts.h"
#include "core/write/csv_utf8_layout.h"
#include "core/write/vcard_layout.h"

namespace mirn {
namespace {

// Every item's value for one record, and whether each is missing.
template <typename Fields>
std::vector<std::string> ValuesOf(const Fields& fields, const ColumnPlan& plan,
                                  std::vector<std::size_t>* missing_columns) {
  std::vector<std::string> values;
  for (std::size_t j = 0; j < plan.columns.size(); ++j) {
    std::size_t missing = 0, first_missing = 0;
    values.push_back(ItemValue(fields, plan, j, &missing, &first_missing));
    // Entries stay parallel to the values; 0 means nothing is missing, otherwise the first missing
    // column is kept.
    if (missing_columns) missing_columns->push_back(missing > 0 ? first_missing : 0);
  }
  return values;
}

}  // namespace

ColumnPlan PlanForKind(ColumnPlan plan, DestKind kind) {
  // Dropped first, so that a plan already laid out for another kind does not keep that layout when
  // kMrs returns early.
  plan.layout.reset();
  if (kind == DestKind::kMrs) return plan;
  // Names must be complete before the switch, as the layouts take them from the plan. With three
  // columns and one name, items 2 and 3 are named here; names beyond the columns are cut off
  // below.
  for (std::size_t j = plan.names.size(); j < plan.columns.size(); ++j) {
    plan.names.emplace_back(TrimmedItemName(InitialItemName(j + 1)));
  }
  plan.names.resize(plan.columns.size());
  switch (kind) {
    case DestKind::kVcard30:
      plan.layout = std::make_shared<VcardLayout>(CardVersion::k30, plan.names);
      break;
    case DestKind::kVcard21:
      plan.layout = std::make_shared<VcardLayout>(CardVersion::k21, plan.names);
      break;
    case DestKind::kCsvUtf8:
      plan.layout = std::make_shared<CsvUtf8Layout>(plan.names);
      break;
    case DestKind::kMrs:
      break;
  }
  return plan;
}

PreviewLine BuildKindPreview(std::string_view record, char separator, const ColumnPlan& plan,
                             SourceRules rules, DestKind kind) {
  if (kind == DestKind::kMrs) return BuildPreviewLine(record, separator, plan, rules);
  const ColumnPlan laid = PlanForKind(plan, kind);
  FieldList fields;
  SplitLine(record, separator, fields, rules);
  std::vector<std::size_t> missing;
  const std::vector<std::string> values = ValuesOf(fields, laid, &missing);
  PreviewLine preview;
  if (kind == DestKind::kCsvUtf8) {
    // The line as the design's preview shows one, its quotes doubled.
    for (std::size_t j = 0; j < values.size(); ++j) {
      if (j > 0) preview.line.push_back(',');
      preview.line.push_back('"');
      // The place starts after the opening quote and its length counts doubled quotes: a"b as the
      // first value gives begin 1, length 4, and the next value begins at 8.
      const std::size_t begin = preview.line.size();
      for (const char c : values[j]) {
        if (c == '"') preview.line.push_back('"');
        preview.line.push_back(c);
      }
      preview.values.push_back({begin, preview.line.size() - begin,
                                missing[j] != 0 ? missing[j] : laid.columns[j], missing[j] != 0});
      preview.line.push_back('"');
    }
    return preview;
  }
  // The cast holds because kMrs and kCsvUtf8 have returned above, which leaves the two card kinds,
  // both laid out by VcardLayout.
  const auto& card = static_cast<const VcardLayout&>(*laid.layout);
  for (const std::string& line : card.CardLines(values, CardText::kPreview)) {
    if (!preview.line.empty()) preview.line += kPreviewCardBreak;
    preview.line += line;
  }
  for (std::size_t j = 0; j < values.size(); ++j) {
    preview.values.push_back({kNoPlace, values[j].size(),
                              missing[j] != 0 ? missing[j] : laid.columns[j], missing[j] != 0});
  }
  return preview;
}

void CheckKindValues(const ConversionSource& data, const ColumnPlan& plan, DestKind kind,
                     SourceCheck& check) {
  const ColumnPlan laid = PlanForKind(plan, kind);
  if (!laid.layout) return;
  const Splitting splitting = SplittingOf(data);
  FieldList fields;
  std::string written;  // what the layout writes of a record, for its notes
  std::string decoded;  // a record of a UTF-8 source
  for (std::size_t r = 1; r <= data.SrcLineCount(); ++r) {
    SplitLine(data.SrcLines.Record(r, decoded), splitting.separator, fields, splitting.rules);
    // AppendRecord appends, so without this the text of all records would pile up.
    written.clear();
    const LayoutNotes notes = laid.layout->AppendRecord(ValuesOf(fields, laid, nullptr), written);
    for (std::size_t limit = 0; limit < kLayoutLimitCount; ++limit) {
      // A note is 0 or a 1-based item number, so each record adds at most one entry per limit.
      if (notes[limit] != 0) check.kind_limits[limit].Add({r, notes[limit]});
    }
  }
}

}  // namespace mirn
