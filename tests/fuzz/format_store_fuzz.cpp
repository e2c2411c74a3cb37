// The named formats store against its rules, over any settings file: what is
// read is consistent (as many names as formats, at most 11), a whole titles
// value reads back from the names, and a register or delete rewrite (also one
// failing at any step) either keeps every format under its own name (the old
// file kept as Mirn.ini.bak) with its recipes and destination kind, or is
// refused and leaves the file byte for byte as it was, with no scratch file.
#include <string>
#include <vector>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/formats/format_kind.h"
#include "core/formats/format_store.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"

namespace {

constexpr const char* kFile = "/program/Mirn.ini";

struct Store {
  std::vector<std::string> names;
  std::vector<std::string> items;
  std::vector<std::string> recipes;  // the formats' "[Mirn.Items]" values
  std::vector<std::string> kinds;    // and "[Mirn.Kinds]" values
};

Store Read(mirn::SharedData& data, mirn::testing::MemoryFileStore& files,
           mirn::VectorTextList& names) {
  mirn::ReadFormats(data, names, files);
  FUZZ_CHECK(names.Count() == data.Formats.PatternCount);
  FUZZ_CHECK(data.Formats.PatternItems.size() == data.Formats.PatternCount);
  FUZZ_CHECK(data.Formats.PatternCount <= mirn::kMaxFormats);
  FUZZ_CHECK(!data.Formats.PatternDirty);
  Store store;
  for (std::size_t i = 0; i < names.Count(); ++i) store.names.push_back(names.Text(i));
  store.items = data.Formats.PatternItems;
  for (std::size_t i = 0; i < store.names.size(); ++i) {
    store.recipes.push_back(data.Formats.StoredRecipes(i));
    store.kinds.push_back(data.Formats.StoredKind(i));
  }
  return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mirn::fuzz::InputReader input(data, size);
  const std::uint8_t action = input.Byte();
  const std::uint8_t fail_at = input.Byte() % 8;  // 0: no failure
  const std::uint8_t entry = input.Byte();
  mirn::testing::MemoryFileStore files;
  files.files[kFile] = input.Rest();

  mirn::SharedData shared;
  shared.IniFileName = kFile;
  mirn::VectorTextList names(mirn::VectorTextList::Selection::kSingle);
  const Store before = Read(shared, files, names);
  if (shared.Formats.FormatFile == mirn::FormatFileState::kWhole && !before.names.empty()) {
    FUZZ_CHECK(mirn::ParseTitlesValue(mirn::BuildTitlesValue(before.names)).names ==
               before.names);
  }

  // The dialog's change: delete entry `entry`, or register a new name.
  Store expected = before;
  mirn::FormatMode mode = mirn::FormatMode::kLoad;
  std::optional<std::size_t> selected;
  mirn::VectorTextList items, fields;
  fields.Append(mirn::SourceItemText(1, "a"));
  fields.Append(std::string(mirn::kNoSourceEntry));
  items.Append(mirn::DestItemText("name", 1, "a"));
  items.Append(std::string(mirn::kNewItemText));
  items.Append(std::string(mirn::kEndMarker));
  if ((action & 1) && !before.names.empty()) {
    const std::size_t e = entry % before.names.size();
    const std::optional<std::size_t> format = mirn::FormatOfEntry(shared, e);
    FUZZ_CHECK(format && *format == e);
    shared.Formats.PatternDeleted[*format] = true;
    shared.Formats.PatternDirty = true;
    names.Remove(e);
    expected.names.erase(expected.names.begin() + static_cast<std::ptrdiff_t>(e));
    expected.items.erase(expected.items.begin() + static_cast<std::ptrdiff_t>(e));
    expected.recipes.erase(expected.recipes.begin() + static_cast<std::ptrdiff_t>(e));
    expected.kinds.erase(expected.kinds.begin() + static_cast<std::ptrdiff_t>(e));
  } else {
    mode = mirn::FormatMode::kRegister;
    names.Append("\x90\x56\x8b\x4b");  // 新規
    ++shared.Formats.PatternCount;
    selected = names.Count() - 1;
    expected.names.push_back(names.Text(*selected));
    expected.items.push_back(mirn::BuildAssignmentString(items, fields));
    expected.recipes.push_back(std::string());
    // The kind being written is kept with the new format.
    shared.DstKind = (action & 2) ? mirn::DestKind::kVcard30 : mirn::DestKind::kMrs;
    expected.kinds.push_back(mirn::KindValue(names.Text(*selected), shared.DstKind));
  }

  const std::string old_bytes = files.files[kFile];
  files.fail_at = fail_at;
  mirn::testing::RecordingDesktop desktop;
  const bool saved =
      mirn::SavePatterns(shared, names, mode, selected, items, fields, desktop, files);
  files.fail_at = 0;
  // No scratch file is left, whatever happened; the one other file a save
  // may leave is the previous settings file, kept whole as "Mirn.ini.bak".
  const std::string backup = std::string(kFile) + ".bak";
  for (const auto& [name, bytes] : files.files) {
    if (name == kFile) continue;
    if (name != backup) std::fprintf(stderr, "left behind: %s\n", name.c_str());
    FUZZ_CHECK(name == backup);
    FUZZ_CHECK(bytes == old_bytes);
  }
  if (!saved) {
    FUZZ_CHECK(files.files[kFile] == old_bytes);
    FUZZ_CHECK(desktop.messages.size() == 1);
    return 0;
  }
  FUZZ_CHECK(desktop.messages.empty());
  // Refusals aside, a rewrite is only allowed from a store read whole.
  FUZZ_CHECK(shared.Formats.FormatFile == mirn::FormatFileState::kWhole);

  mirn::SharedData again;
  again.IniFileName = kFile;
  mirn::VectorTextList names_again(mirn::VectorTextList::Selection::kSingle);
  const Store after = Read(again, files, names_again);
  FUZZ_CHECK(again.Formats.FormatFile == mirn::FormatFileState::kWhole);
  FUZZ_CHECK(after.names == expected.names);
  FUZZ_CHECK(after.items.size() == expected.items.size());
  for (std::size_t i = 0; i < after.items.size(); ++i) {
    FUZZ_CHECK(after.items[i] == expected.items[i].substr(0, 255));
  }
  FUZZ_CHECK(after.recipes == expected.recipes);
  FUZZ_CHECK(after.kinds == expected.kinds);
  return 0;
}
