/*
 * Settles separator and rules in SplittingOf, then sends each record through them to SplitLine;
 * the overloads without a field list overwrite the shared SrcFields.
 */
#include "core/convert/split_record.h"

#include "core/items/item_texts.h"

namespace mirn {

Splitting SplittingOf(const ConversionSource& data) {
  if (data.SrcReading.rules_used == SourceRules::kSheet) {
    return {data.SrcReading.sheet_separator, SourceRules::kSheet};
  }
  return {Separator(data.ConvMode), SourceRules::kMirn};
}

bool SheetRulesSplitAtTabs(const ConversionSource& data) {
  const Splitting splitting = SplittingOf(data);
  return splitting.rules == SourceRules::kSheet && data.ConvMode == kCommaMode &&
         splitting.separator == '\t';
}

void SplitRecord(ConversionSource& data, std::string_view line) { SplitRecord(data, line, data.SrcFields); }

void SplitRecord(const ConversionSource& data, std::string_view line, FieldList& fields) {
  // Only the fields a list can offer are kept; the rest are counted.
  const Splitting splitting = SplittingOf(data);
  // The count still covers the whole line: SplitLine scans to the end and only stops storing at
  // this limit.
  SplitLine(line, splitting.separator, fields, splitting.rules, kMaxListedFields);
}

std::string SourceRecord(const ConversionSource& data, std::size_t n) {
  std::string decoded;
  const std::string_view record = data.SrcLines.Record(n, decoded);
  // Equal pointers mean the view lies in the local string, which is returned without copying its
  // bytes again.
  if (record.data() == decoded.data()) return decoded;
  return std::string(record);
}

void SplitSourceRecord(ConversionSource& data, std::size_t n) {
  SplitSourceRecord(data, n, data.SrcFields);
}

void SplitSourceRecord(const ConversionSource& data, std::size_t n, FieldList& fields) {
  std::string decoded;
  // The record may view `decoded`, which must outlive the split; `fields` copies the bytes, so it
  // stays valid afterwards.
  SplitRecord(data, data.SrcLines.Record(n, decoded), fields);
}

}  // namespace mirn
