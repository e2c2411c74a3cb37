/*
 * Splits a record into fields and builds its quoted line value by value, noting each value's place
 * as the line grows. The plan overload passes a plan without recipes to the column overload, which
 * copies the fields as they stand; otherwise MadeValue makes each value. PreviewNote works from
 * the finished result's flags and columns alone.
 */
#include "core/convert/preview_line.h"

#include <algorithm>

#include "core/items/item_texts.h"
#include "core/fields/split_line.h"

namespace mirn {

PreviewLine BuildPreviewLine(std::string_view record, char separator,
                             const std::vector<std::size_t>& columns, SourceRules rules) {
  FieldList fields;
  // max_element of an empty list gives end(), which must not be dereferenced, so no columns means
  // 0.
  const std::size_t highest = columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end());
  SplitLine(record, separator, fields, rules, highest);
  PreviewLine preview;
  for (std::size_t j = 0; j < columns.size(); ++j) {
    if (j > 0) preview.line.push_back(',');
    preview.line.push_back('"');
    const std::size_t c = columns[j];
    // With 2 fields, column 3 is empty but not missing, while column 4 is missing.
    const std::string_view value = fields[c];
    // The column just past the last field is an empty field (the comma rules
    // drop a trailing one); only columns beyond it are missing, as the
    // writer and the check count them.
    preview.values.push_back({preview.line.size(), value.size(), c, c > fields.count() + 1});
    // Appended only after its place was noted: the values ab and c give "ab","c" with begins 1 and
    // 6.
    preview.line.append(value);
    preview.line.push_back('"');
  }
  return preview;
}

PreviewLine BuildPreviewLine(std::string_view record, char separator, const ColumnPlan& plan,
                             SourceRules rules) {
  if (plan.recipes.empty()) return BuildPreviewLine(record, separator, plan.columns, rules);
  FieldList fields;
  SplitLine(record, separator, fields, rules);
  PreviewLine preview;
  for (std::size_t j = 0; j < plan.columns.size(); ++j) {
    if (j > 0) preview.line.push_back(',');
    preview.line.push_back('"');
    std::size_t missing = 0, first_missing = 0;
    const std::string value = MadeValue(fields, plan, j, &missing, &first_missing);
    // PreviewNote names the column stored here, so an item made of several columns gives the first
    // one missing, and its own only when none is.
    preview.values.push_back({preview.line.size(), value.size(),
                              first_missing != 0 ? first_missing : plan.columns[j], missing > 0});
    preview.line.append(value);
    preview.line.push_back('"');
  }
  return preview;
}

std::string PreviewNote(const PreviewLine& preview) {
  // Each missing column once, in ascending order.
  std::vector<std::size_t> missing;
  for (const PreviewValue& value : preview.values) {
    if (value.missing) missing.push_back(value.column);
  }
  if (missing.empty()) return {};
  // unique drops only neighbouring duplicates, hence the sort first: 5, 3, 5 becomes 3, 5.
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  std::string columns;
  for (const std::size_t column : missing) {
    if (!columns.empty()) columns += ", ";
    columns += std::to_string(column);
  }
  return "このレコードには " + columns + " 列目がありません（空の値になります）";
}

}  // namespace mirn
