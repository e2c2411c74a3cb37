// A wording with its values put in by position: {1}, {2}, ... stand where
// the values go, so that each language orders them as its sentence needs.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace mirn {

// `wording` with {1}, {2}, ... replaced by values[0], values[1], ...; a
// placeholder past the values is left out.
std::string FillIn(std::string_view wording, std::span<const std::string_view> values);
std::string FillIn(std::string_view wording, std::initializer_list<std::string_view> values);

}  // namespace mirn
