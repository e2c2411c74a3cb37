// The fuzz targets built into the replay program, by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirn::fuzz {

struct ReplayTarget {
  const char* name;
  int (*test_one_input)(const std::uint8_t* data, std::size_t size);
};

const std::vector<ReplayTarget>& ReplayTargets();

}  // namespace mirn::fuzz
