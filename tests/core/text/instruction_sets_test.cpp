/*
 * Switches the process-wide choice of instruction set through each set in turn and back. The test
 * needs the widest set to be in use when it starts, since that first reading is the bound for the
 * others.
 */
#include "core/text/instruction_sets.h"

#include <gtest/gtest.h>

namespace mirn {
namespace {

TEST(InstructionSets, OneChoiceServesEveryScanAndWidestComesBack) {
  const InstructionSet widest = InstructionsInUse();
  EXPECT_NE(widest, InstructionSet::kWidest);
  EXPECT_TRUE(ProcessorRuns(widest));
  for (const InstructionSet set : {InstructionSet::kScalar, InstructionSet::kSse2,
                                   InstructionSet::kAvx2, InstructionSet::kAvx512}) {
    SCOPED_TRACE(static_cast<int>(set));
    // After a refusal this is still the set chosen in an earlier pass.
    const InstructionSet before = InstructionsInUse();
    const bool runs = ProcessorRuns(set);
    EXPECT_EQ(UseInstructions(set), runs);
    EXPECT_EQ(InstructionsInUse(), runs ? set : before) << "a set the processor lacks is refused";
    // No set wider than the widest runs here.
    if (runs) {
      EXPECT_LE(static_cast<int>(set), static_cast<int>(widest));
    }
  }
  EXPECT_TRUE(ProcessorRuns(InstructionSet::kScalar));
  EXPECT_FALSE(ProcessorRuns(InstructionSet::kWidest)) << "a choice, not a set";
  // Also leaves the widest set in use for tests that run later in this process.
  EXPECT_TRUE(UseInstructions(InstructionSet::kWidest));
  EXPECT_EQ(InstructionsInUse(), widest);
}

}  // namespace
}  // namespace mirn
