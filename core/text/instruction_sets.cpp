/*
 * Finds the widest set this processor runs and keeps the choice in the shared in_use. A scan that
 * still reads kWidest there lands in ChooseWidest, which stores a concrete set; UseInstructions
 * can store another before or after that. Both store only what ProcessorRuns accepts, so kWidest
 * never goes back in.
 */
#include "core/text/instruction_sets.h"

namespace mirn {
namespace {

InstructionSet Widest() {
  for (const InstructionSet set :
       {InstructionSet::kAvx512, InstructionSet::kAvx2, InstructionSet::kSse2}) {
    if (ProcessorRuns(set)) return set;
  }
  return InstructionSet::kScalar;
}

}  // namespace

bool ProcessorRuns(InstructionSet set) {
  switch (set) {
    case InstructionSet::kScalar:
      return true;
    case InstructionSet::kSse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case InstructionSet::kAvx2:
#if MIRN_WIDE_INSTRUCTION_SETS
      // x86-64-v3 holds every feature of MIRN_AVX2_TARGET.
      return __builtin_cpu_supports("x86-64-v3");
#else
      return false;
#endif
    case InstructionSet::kAvx512:
#if MIRN_WIDE_INSTRUCTION_SETS
      // Names the same features as MIRN_AVX512_TARGET; one added there must be asked for here too.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
             __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("lzcnt") &&
             __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul");
#else
      return false;
#endif
    // A request, not a set: UseInstructions turns it into a concrete set before asking here.
    case InstructionSet::kWidest:
      break;
  }
  return false;
}

namespace instruction_sets_detail {
InstructionSet ChooseWidest() {
  // Threads that ask at once all store the same set.
  const InstructionSet widest = Widest();
  // Relaxed is enough, as no other data is published through this value.
  in_use.store(widest, std::memory_order_relaxed);
  return widest;
}
}  // namespace instruction_sets_detail

bool UseInstructions(InstructionSet set) {
  if (set == InstructionSet::kWidest) set = Widest();
  if (!ProcessorRuns(set)) return false;
  instruction_sets_detail::in_use.store(set, std::memory_order_relaxed);
  return true;
}

}  // namespace mirn
