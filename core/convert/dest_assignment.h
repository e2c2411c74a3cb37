// The destination of a conversion and what its items take beyond their
// columns: the file, the kind it is written as, the items' recipes. Part of
// SharedData (core/convert/shared_data.h); the destination items themselves
// are the assignment window's list.
#pragma once

#include <string>

#include "core/convert/dest_kind.h"
#include "core/items/item_recipe.h"

namespace mirn {

struct DestAssignment {
  std::string DstFileName;
  // How the destination is written: the design's layout unless the user
  // chose another kind (the destination chooser's file type, --to).
  DestKind DstKind = DestKind::kMrs;

  // What each destination item joins and cleans beyond its column, in item
  // order, beside the destination items list (whose texts hold the first
  // column): the writer, the check and the named formats read it with the
  // list. Empty for a plain assignment.
  ItemRecipes Recipes;
};

}  // namespace mirn
