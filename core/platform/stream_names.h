// Names that stand for an open descriptor of the process rather than for a
// file: /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N.
// Opening such a name opens anew whatever the descriptor reaches, so a file
// behind standard output would be written from its start; such names are
// read and written through the descriptor itself, and they are the only
// pipes Mirn reads or writes (any other FIFO or socket is refused, never
// waited on).
#pragma once

#include <optional>
#include <string_view>

namespace mirn {

// The descriptor `name` stands for, or nothing for any other name.
std::optional<int> StreamDescriptor(std::string_view name);

inline bool IsStreamName(std::string_view name) { return StreamDescriptor(name).has_value(); }

}  // namespace mirn
