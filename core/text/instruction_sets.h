// Which set of vector instructions the scans over bytes run: every scan built
// for several sets (the window's line index, the writer's field split) asks
// here, so that all of them run the same set, chosen once for this
// processor.
#pragma once

#include <atomic>

// GCC on x86-64 builds the scans for the wide sets as well; any other build
// has the scalar one and, where the build targets it, SSE2.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define MIRN_WIDE_INSTRUCTION_SETS 1
#else
#define MIRN_WIDE_INSTRUCTION_SETS 0
#endif

// What a function built for the wider sets may use. The processor check of
// each set asks for all of it, so that no scan runs where another one built
// for the same set could not.
#define MIRN_AVX2_TARGET "avx2,bmi,bmi2,lzcnt,popcnt,fma,movbe,f16c"
#define MIRN_AVX512_TARGET "avx512f,avx512bw,avx2,bmi,bmi2,lzcnt,popcnt,pclmul"
// A pragma that builds what follows for `features` (one of the above), between
// #pragma GCC push_options and pop_options.
#define MIRN_DO_PRAGMA(text) _Pragma(#text)
#define MIRN_TARGET_PRAGMA(features) MIRN_DO_PRAGMA(GCC target(features))

namespace mirn {

// The sets, narrowest first. Each scan gives the same results with each one;
// the widest the processor runs is the fastest.
enum class InstructionSet { kWidest, kScalar, kSse2, kAvx2, kAvx512 };

// Whether this build has `set` and this processor runs it.
bool ProcessorRuns(InstructionSet set);

namespace instruction_sets_detail {
// kWidest until the first scan asks: read inline on every split of a record,
// so that asking costs a load, not a call.
inline std::atomic<InstructionSet> in_use{InstructionSet::kWidest};
InstructionSet ChooseWidest();  // makes the widest the one in use
}  // namespace instruction_sets_detail

// The set every scan runs now (never kWidest).
inline InstructionSet InstructionsInUse() {
  const InstructionSet set = instruction_sets_detail::in_use.load(std::memory_order_relaxed);
  return set != InstructionSet::kWidest ? set : instruction_sets_detail::ChooseWidest();
}

// Makes every scan from now on use `set` (kWidest: the widest the processor
// runs, as it does unless told otherwise), so that the tests run each one.
// False, and nothing changed, when this build lacks `set` or this processor
// cannot run it.
bool UseInstructions(InstructionSet set);

}  // namespace mirn
