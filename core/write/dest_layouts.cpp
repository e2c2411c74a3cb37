#include "core/write/dest_layouts.h"

#include <memory>

#include "core/assign/item_lists.h"
#include "core/convert/split_record.h"
#include "core/items/item_steps.h"
#include "core/items/item_texts.h"
#include "core/text/cp932.h"
#include "core/write/csv_utf8_layout.h"
#include "core/write/vcard_layout.h"

namespace mirn {
namespace {

// Whether `value` holds bytes CP932 does not define.
bool HasUndefinedBytes(std::string_view value) {
  for (std::size_t i = 0; i < value.size();) {
    std::size_t length = 1;
    if (!DecodeCp932(value.substr(i), &length)) return true;
    i += length;
  }
  return false;
}

// Every item's value for one record, and whether each is missing.
template <typename Fields>
std::vector<std::string> ValuesOf(const Fields& fields, const ColumnPlan& plan,
                                  std::vector<std::size_t>* missing_columns) {
  std::vector<std::string> values;
  for (std::size_t j = 0; j < plan.columns.size(); ++j) {
    std::size_t missing = 0, first_missing = 0;
    values.push_back(ItemValue(fields, plan, j, &missing, &first_missing));
    if (missing_columns) missing_columns->push_back(missing > 0 ? first_missing : 0);
  }
  return values;
}

}  // namespace

ColumnPlan PlanForKind(ColumnPlan plan, DestKind kind) {
  plan.layout.reset();
  if (kind == DestKind::kMrs) return plan;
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
  const auto& card = static_cast<const VcardLayout&>(*laid.layout);
  for (const std::string& line : card.CardLines(values)) {
    if (!preview.line.empty()) preview.line += kPreviewCardBreak;
    preview.line += line;
  }
  for (std::size_t j = 0; j < values.size(); ++j) {
    preview.values.push_back({kNoPlace, values[j].size(),
                              missing[j] != 0 ? missing[j] : laid.columns[j], missing[j] != 0});
  }
  return preview;
}

void CheckKindValues(const SharedData& data, const ColumnPlan& plan, DestKind kind,
                     SourceCheck& check) {
  if (kind == DestKind::kMrs) return;
  const bool card = kind == DestKind::kVcard30 || kind == DestKind::kVcard21;
  const bool utf8 = kind != DestKind::kVcard21;
  const ColumnPlan laid = PlanForKind(plan, kind);
  std::optional<std::size_t> name_item, postal_item;
  if (card) {
    for (std::size_t j = 0; j < laid.names.size(); ++j) {
      const CardRole role = CardRoleOf(laid.names[j]);
      if (role == CardRole::kName && !name_item) name_item = j;
      if (role == CardRole::kPostalCode && !postal_item) postal_item = j;
    }
  }
  const Splitting splitting = SplittingOf(data);
  FieldList fields;
  for (std::size_t r = 1; r <= data.SrcLineCount(); ++r) {
    SplitLine(data.SrcLines[r], splitting.separator, fields, splitting.rules);
    const std::vector<std::string> values = ValuesOf(fields, laid, nullptr);
    if (name_item && !values[*name_item].empty() && !SplitName(values[*name_item]).split) {
      check.name_unsplit.Add({r, *name_item + 1});
    }
    if (postal_item && !values[*postal_item].empty() &&
        !IsPostalCode(FormatPostalCode(values[*postal_item]))) {
      check.postal_not_seven.Add({r, *postal_item + 1});
    }
    if (!utf8) continue;
    for (std::size_t j = 0; j < values.size(); ++j) {
      if (HasUndefinedBytes(values[j])) {
        check.not_cp932_bytes.Add({r, j + 1});
        break;
      }
    }
  }
}

}  // namespace mirn
