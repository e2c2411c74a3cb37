// The clean-up steps and the stored recipes against their rules, over any
// bytes: no step makes a delimiter of the destination (a double quote, a
// comma, a line break) that was not there, running the steps twice gives
// what running them once gave, and a recipe written into a settings value
// reads back as it was.
#include <algorithm>
#include <string>

#include "core/items/item_recipe.h"
#include "core/items/item_steps.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::size_t Delimiters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return c == '"' || c == ',' || c == '\r' || c == '\n';
  }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mirn::fuzz::InputReader input(data, size);
  const mirn::StepSet steps = input.Byte() & ((1u << mirn::kStepCount) - 1);
  mirn::ItemRecipe recipe;
  recipe.steps = steps;
  const std::size_t more = input.Byte() % 4;
  for (std::size_t i = 0; i < more; ++i) recipe.more_columns.push_back(1 + input.Byte() % 99);
  recipe.separator = input.Until('\x01');
  const std::string name = input.Until('\x01');
  const std::string value = input.Rest();

  const std::string once = mirn::ApplySteps(value, steps);
  FUZZ_CHECK(Delimiters(once) <= Delimiters(value));
  FUZZ_CHECK(mirn::ApplySteps(once, steps) == once);
  for (const mirn::StepName& step : mirn::kStepNames) {
    const std::string alone = mirn::ApplySteps(value, step.step);
    FUZZ_CHECK(Delimiters(alone) <= Delimiters(value));
  }

  const std::size_t count = 1 + size % 5;
  const std::string stored = mirn::RecipesValue(name, {recipe}, count);
  if (recipe.Plain()) {
    FUZZ_CHECK(stored.empty());
  } else {
    FUZZ_CHECK(stored.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    FUZZ_CHECK(stored.front() != ' ' && stored.back() != ' ');  // ini blanks are trimmed
    const auto back = mirn::ParseRecipesValue(stored, name, count);
    // A separator with a line break or a NUL is refused where it is read.
    if (!recipe.more_columns.empty() && !mirn::IsJoinSeparator(recipe.separator)) {
      FUZZ_CHECK(!back.has_value());
      return 0;
    }
    FUZZ_CHECK(back.has_value());
    mirn::ItemRecipe expected = recipe;
    if (expected.more_columns.empty()) expected.separator = std::string(mirn::kFullWidthSpace);
    FUZZ_CHECK(back->front() == expected);
    FUZZ_CHECK(!mirn::ParseRecipesValue(stored, name + "x", count).has_value());
  }
  return 0;
}
