// A test run once with each set of processor instructions the scans are
// built for (instruction_sets.h chooses one for every scan): a set this build
// or this processor lacks is skipped, and the widest is chosen again
// afterwards.
//   class LineScanWith : public testing::EachInstructionSet {};
//   INSTANTIATE_TEST_SUITE_P(EachSet, LineScanWith, testing::InstructionSets(),
//                            testing::InstructionSetName);
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/text/instruction_sets.h"

namespace mirn::testing {

class EachInstructionSet : public ::testing::TestWithParam<InstructionSet> {
 protected:
  void SetUp() override {
    if (!UseInstructions(GetParam())) {
      GTEST_SKIP() << "this build or this processor has no such instructions";
    }
  }
  void TearDown() override { UseInstructions(InstructionSet::kWidest); }
};

inline auto InstructionSets() {
  return ::testing::Values(InstructionSet::kScalar, InstructionSet::kSse2, InstructionSet::kAvx2,
                           InstructionSet::kAvx512);
}

inline std::string InstructionSetName(const ::testing::TestParamInfo<InstructionSet>& info) {
  const char* const names[] = {"Widest", "Scalar", "Sse2", "Avx2", "Avx512"};
  return names[static_cast<int>(info.param)];
}

}  // namespace mirn::testing
