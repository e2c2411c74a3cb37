// A sink of converted bytes that keeps them, and counts the blocks handed on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/convert/convert_records.h"

namespace mirn::testing {

class StringSink : public ByteSink {
 public:
  void Append(std::string_view bytes) override {
    bytes_.append(bytes);
    ++appends_;
  }
  std::string bytes_;
  std::size_t appends_ = 0;
};

}  // namespace mirn::testing
