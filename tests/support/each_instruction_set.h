// A test run once with each set of processor instructions a scan is built
// for (Kernel: LineScan, FieldViews): a set this build or this processor
// lacks is skipped, and the widest is chosen again afterwards.
//   class LineScanWith : public testing::EachInstructionSet<LineScan> {};
//   INSTANTIATE_TEST_SUITE_P(EachSet, LineScanWith, testing::InstructionSets<LineScan>(),
//                            testing::InstructionSetName<LineScan>);
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace mirn::testing {

template <typename Kernel>
class EachInstructionSet : public ::testing::TestWithParam<typename Kernel::Instructions> {
 protected:
  void SetUp() override {
    if (!Kernel::UseInstructions(this->GetParam())) {
      GTEST_SKIP() << "this build or this processor has no such instructions";
    }
  }
  void TearDown() override { Kernel::UseInstructions(Kernel::Instructions::kWidest); }
};

template <typename Kernel>
auto InstructionSets() {
  using Set = typename Kernel::Instructions;
  return ::testing::Values(Set::kScalar, Set::kSse2, Set::kAvx2, Set::kAvx512);
}

template <typename Kernel>
std::string InstructionSetName(
    const ::testing::TestParamInfo<typename Kernel::Instructions>& info) {
  const char* const names[] = {"Widest", "Scalar", "Sse2", "Avx2", "Avx512"};
  return names[static_cast<int>(info.param)];
}

}  // namespace mirn::testing
