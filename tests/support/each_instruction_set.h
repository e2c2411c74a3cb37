// A parameterized suite run once with each set of instructions the scans are
// built for: a case skips where this build or this processor lacks its set,
// and the widest set is back in use after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/text/instruction_sets.h"

namespace mirn::testing {

class WithEachInstructionSet : public ::testing::TestWithParam<InstructionSet> {
 protected:
  void SetUp() override {
    if (!UseInstructions(GetParam())) {
      GTEST_SKIP() << "this build or this processor has no such instructions";
    }
  }
  void TearDown() override { UseInstructions(InstructionSet::kWidest); }
};

inline std::string InstructionSetName(const ::testing::TestParamInfo<InstructionSet>& info) {
  const char* const names[] = {"Widest", "Scalar", "Sse2", "Avx2", "Avx512"};
  return names[static_cast<int>(info.param)];
}

}  // namespace mirn::testing

// INSTANTIATE_TEST_SUITE_P(EachSet, Suite, MIRN_EACH_INSTRUCTION_SET) for a
// suite derived from WithEachInstructionSet.
#define MIRN_EACH_INSTRUCTION_SET                                                           \
  ::testing::Values(::mirn::InstructionSet::kScalar, ::mirn::InstructionSet::kSse2,        \
                    ::mirn::InstructionSet::kAvx2, ::mirn::InstructionSet::kAvx512),       \
      ::mirn::testing::InstructionSetName
