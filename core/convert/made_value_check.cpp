/*
 * Runs the source check over the columns an assignment reads, then, if the plan has recipes, goes
 * through the records again, building each item's value and recording those that break a rule.
 * Names are looked up once beforehand; the map of name and address keys lives through the whole
 * pass, so a record is compared with all earlier ones.
 */
#include "core/convert/made_value_check.h"

#include <string>
#include <unordered_map>

#include "core/items/item_texts.h"
#include "core/fields/split_line.h"
#include "core/convert/split_record.h"

namespace mirn {
namespace {

constexpr std::string_view kNameItem = "\x8E\x81\x96\xBC";        // 氏名
constexpr std::string_view kAddressPrefix = "\x8F\x5A\x8F\x8A";  // 住所 (住所１, 住所２)

}  // namespace

SourceCheck CheckAssignment(const ConversionSource& data, const TextList& items, const ColumnPlan& plan,
                            const CheckProgress& progress) {
  std::vector<std::size_t> columns = plan.columns;
  for (const ItemRecipe& recipe : plan.recipes) {
    columns.insert(columns.end(), recipe.more_columns.begin(), recipe.more_columns.end());
  }
  SourceCheck check = CheckSource(data, columns, progress);
  // Past this point recipes is indexed by item, so a plan with recipes needs one for each column.
  // The second pass makes no progress calls.
  if (plan.recipes.empty() || check.stopped) return check;

  const std::size_t k = plan.columns.size();
  std::optional<std::size_t> name_item;
  std::vector<std::size_t> address_items;
  for (std::size_t j = 0; j < k && j < items.Count(); ++j) {
    const std::string text = items.Text(j);
    const std::string_view name = TrimmedItemName(ItemName(text));
    // The first matching item serves as the name, while each item with the address prefix joins
    // the key.
    if (name == kNameItem && !name_item) name_item = j;
    if (name.substr(0, kAddressPrefix.size()) == kAddressPrefix) address_items.push_back(j);
  }

  const Splitting splitting = SplittingOf(data);
  FieldList fields;
  std::unordered_map<std::string, std::size_t> first_of;  // name and address -> record
  std::vector<std::string> values(k);
  std::string decoded;  // a record of a UTF-8 source
  for (std::size_t r = 1; r <= data.SrcLineCount(); ++r) {
    SplitLine(data.SrcLines.Record(r, decoded), splitting.separator, fields, splitting.rules);
    for (std::size_t j = 0; j < k; ++j) {
      std::size_t missing = 0, first_missing = 0;
      values[j] = MadeValue(fields, plan, j, &missing, &first_missing);
      const StepSet steps = plan.recipes[j].steps;
      // An empty value is not reported as a bad postal code or phone number.
      if (values[j].empty()) continue;
      // The last postal step decides the form the value must have.
      if ((steps & kStepPostal7) && !IsPostalDigits(values[j])) {
        check.bad_postal7.Add({r, j + 1});
      } else if ((steps & kStepPostal) && !(steps & kStepPostal7) && !IsPostalCode(values[j])) {
        check.bad_postal.Add({r, j + 1});
      }
      if (steps & kStepPhone) {
        // Only digits count: 03-1234-5678 has 10 and passes.
        const std::size_t digits = CountDigits(values[j]);
        if (digits < 10 || digits > 11) check.bad_phone.Add({r, j + 1});
      }
    }
    if (!name_item) continue;
    if (values[*name_item].empty()) {
      check.empty_name.Add({r, *name_item + 1});
      // Records without a name never enter the map, so they are not paired as repeats.
      continue;
    }
    if (address_items.empty()) continue;
    std::string key = values[*name_item];
    for (const std::size_t j : address_items) {
      // The line feed keeps values apart: "AB" with "C" and "A" with "BC" give different keys.
      key += '\n';
      key += values[j];
    }
    const auto [it, first] = first_of.emplace(std::move(key), r);
    // emplace keeps the first record's number: if 2, 5 and 9 match, the pairs are (5, 2) and (9,
    // 2).
    if (!first) check.repeated.Add({r, it->second});
  }
  return check;
}

}  // namespace mirn
