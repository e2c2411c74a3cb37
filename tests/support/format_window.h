// Core tests: the named formats as the field assignment window and its
// dialog use them, without a window: assign, register, delete, load.
#pragma once

#include <string>
#include <vector>

#include "core/formats/format_commands.h"
#include "core/formats/format_store.h"
#include "core/items/item_texts.h"
#include "core/text/fixed_texts.h"
#include "tests/support/recording_desktop.h"

namespace mirn::testing {

// Keeps the shared data and the three lists that the format commands work on, and replays the
// user's actions on them. Register, Delete and Load each reload the patterns first, then set the
// selection and confirm, so they start from what the settings file holds.
struct FormatWindow {
  SharedData data;
  VectorTextList names{VectorTextList::Selection::kSingle};
  VectorTextList items;
  VectorTextList fields{{"[ 1] : a", "[ 2] : b", "[ 3] : c", std::string(kNoSourceEntry)}};
  RecordingDesktop desktop;
  // Held by reference: a store passed in must outlive this object.
  FileStore& files;

  // The settings file's name goes into data before LoadPatterns, which is handed no other name.
  FormatWindow(const std::string& ini, FileStore& store = SystemFileStore()) : files(store) {
    data.IniFileName = ini;
    LoadPatterns(data, names, files);
  }
  // {3, 1} gives the items n3 and n1 from source columns 3 and 1, then the end marker.
  void Assign(std::vector<std::size_t> columns, ItemRecipes recipes) {
    items.Clear();
    for (std::size_t c : columns) items.Append(DestItemText("n" + std::to_string(c), c, ""));
    items.Append(std::string(kEndMarker));
    data.Recipes = std::move(recipes);
  }
  // With every selection cleared, only the given name tells which format is meant.
  void Register(const std::string& name) {
    LoadPatterns(data, names, files);
    for (std::size_t i = 0; i < names.Count(); ++i) names.SetSelected(i, false);
    ConfirmFormats(data, names, {FormatMode::kRegister, name}, items, fields, desktop, [] {},
                    files);
  }
  void Delete(std::size_t entry) {
    LoadPatterns(data, names, files);
    names.SetSelected(entry, true);
    DeleteSelectedFormat(data, names);
    ConfirmFormats(data, names, {FormatMode::kLoad, ""}, items, fields, desktop, [] {}, files);
  }
  // `entry` counts from 0 in the list as just reloaded.
  void Load(std::size_t entry) {
    LoadPatterns(data, names, files);
    names.SetSelected(entry, true);
    ConfirmFormats(data, names, {FormatMode::kLoad, ""}, items, fields, desktop, [] {}, files);
  }
};

}  // namespace mirn::testing
