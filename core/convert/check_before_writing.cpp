/*
 * Gathers the assignment check and the caller's kind check into one SourceCheck and turns it into
 * a yes or no, asking the user only when something was found.
 */
#include "core/convert/check_before_writing.h"

#include "core/convert/column_plan.h"
#include "core/convert/made_value_check.h"

namespace mirn {

std::string CheckBoxText(const SourceCheck& check) {
  std::string text = "書き込む前に全レコードを調べました。次の点が変換結果に影響します。\n";
  for (const std::string& line : CheckReportLines(check, false)) text += "\n" + line;
  text += "\n\n続行すると、このまま書き込みます。";
  return text;
}

bool CheckBeforeWriting(const SharedData& data, const TextList& items, Desktop& desktop,
                        const CheckProgress& progress, const KindCheck& kind_check) {
  SourceCheck check;
  {
    // The scope ends the hourglass before the message box can open.
    BusyPointer busy(desktop);
    check = CheckAssignment(data, items, PlanFromItems(items, data.Recipes), progress);
    if (!check.stopped && kind_check) kind_check(check);
  }
  // A stopped check may have missed records, so it refuses without showing its findings.
  if (check.stopped) return false;
  if (check.Safe() && check.MadeValuesClean() && check.KindValuesClean()) return true;
  return desktop.ShowMessage(CheckBoxText(check), MessageIcon::kExclamation,
                             MessageButtons::kContinueCancel) == MessageAnswer::kOk;
}

}  // namespace mirn
