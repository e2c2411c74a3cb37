/*
 * Edits the destination list in place through its selections, then drives the write of the
 * destination file. Entries are addressed from 0 while source columns count from 1, so the
 * commands that link the two lists convert between them. Confirming runs in a fixed order: refusal
 * of own files, overwrite question, record check, write. Leaving at one of the first three steps
 * means WriteDestFile is never called.
 */
#include "core/steps/item_commands.h"

#include <cerrno>

#include "core/convert/check_before_writing.h"
#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/text/number_forms.h"
#include "core/platform/same_file.h"
#include "core/settings/own_files.h"
#include "core/settings/state_file.h"
#include "core/steps/write_dest_file.h"
#include "core/write/dest_layouts.h"

namespace mirn {
namespace {

// The marker is known by its position, not its text. Adding 1 to the index, rather than taking 1
// from the count, keeps an empty list from wrapping around.
bool IsEndMarker(const TextList& items, std::size_t index) { return index + 1 == items.Count(); }

}  // namespace

std::string OwnFileRefusal(OwnFile own, const std::string& dest) {
  return std::string("変換先ファイルは") + OwnFileJapanese(own) +
         "と同じファイルです。\n変換先にはできません。\n" + dest;
}

std::string RecordCounterText(std::size_t n, std::size_t count) {
  return "No." + FormatAt4(static_cast<std::int64_t>(n)) + "/" +
         FormatAt4(static_cast<std::int64_t>(count));
}

void AddNewItem(TextList& items, Desktop& desktop) {
  // The count includes the end marker: 20 items make 21 entries and one more is let in, 21 items
  // make 22 and are refused.
  if (items.Count() > kMaxDestItems) {
    desktop.ShowMessage(kTooManyItemsMessage, MessageIcon::kExclamation, MessageButtons::kOk);
    return;
  }
  std::optional<std::size_t> at = FirstSelected(items);
  // With items present but none selected, `at` stays empty and nothing is inserted.
  if (!at && items.Count() <= 1) at = 0;
  if (at) items.Insert(*at, std::string(kNewItemText));
}

void DeleteItem(TextList& items) {
  const std::optional<std::size_t> first = FirstSelected(items);
  if (first && !IsEndMarker(items, *first)) items.Remove(*first);
}

void FindItem(const TextList& items, TextList& fields) {
  for (std::size_t i = 0; i + 1 < items.Count(); ++i) {
    if (!items.IsSelected(i)) continue;
    const int column = ItemSourceColumn(items.Text(i), fields.Count());
    // The column is tested as a signed number first, since a negative one would turn huge in the
    // cast. Column 3 selects entry 2.
    if (column >= 1 && static_cast<std::size_t>(column) <= fields.Count()) {
      fields.SetSelected(static_cast<std::size_t>(column) - 1, true);
    }
  }
}

std::optional<std::size_t> SelectItem(TextList& items, const TextList& fields) {
  const std::optional<std::size_t> i = FirstSelected(items);
  if (!i || IsEndMarker(items, *i)) return std::nullopt;
  const std::optional<std::size_t> j = FirstSelected(fields);
  if (!j) return std::nullopt;
  // An own copy of the name, so that it does not hang on the entry that Replace overwrites.
  const std::string name(ItemName(items.Text(*i)));
  items.Replace(*i, DestItemText(name, *j + 1, SourceItemValue(fields.Text(*j))));
  return i;
}

std::optional<WriteReport> ConfirmWrite(SharedData& data, const TextList& items, Desktop& desktop,
                                        const WriteProgress& progress, FileStore& files,
                                        const CheckProgress& check_progress) {
  // The formats, their backup or the remembered state would be lost.
  if (const OwnFile own = OwnFileAt(files, data.DstFileName, {data.IniFileName}, StateFileName());
      own != OwnFile::kNone) {
    desktop.ShowMessage(OwnFileRefusal(own, data.DstFileName), MessageIcon::kExclamation,
                        MessageButtons::kOk);
    return std::nullopt;
  }
  FileStatus status;
  // Any result but ENOENT leads to the question, a failed lookup included.
  if (!data.DstFileName.empty() && files.Status(data.DstFileName, &status) != ENOENT) {
    const bool source = IsSameFile(files, data.DstFileName, data.SrcFileName);
    if (desktop.ShowMessage(source ? kOverwriteSourceQuestion : kOverwriteQuestion,
                            MessageIcon::kQuestion,
                            MessageButtons::kOkCancel) == MessageAnswer::kCancel) {
      return std::nullopt;
    }
  }
  const KindCheck kind_check = [&](SourceCheck& check) {
    CheckKindValues(data, PlanFromItems(items, data.Recipes), data.DstKind, check);
  };
  if (!CheckBeforeWriting(data, items, desktop, check_progress, kind_check)) return std::nullopt;
  WriteReport report = WriteDestFile(data, items, data.DstFileName, desktop, progress, files);
  // A stopped write ends here without a message; a stream error is shown, yet its report still
  // goes back to the caller.
  if (report.stopped) return std::nullopt;
  if (!report.stream_error.ok()) {
    desktop.ShowMessage(StreamFailedMessage(report.stream_error), MessageIcon::kExclamation,
                        MessageButtons::kOk);
  }
  return report;
}

}  // namespace mirn
