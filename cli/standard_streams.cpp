#include "cli/standard_streams.h"

#include <unistd.h>

#include <optional>

#include "cli/messages.h"
#include "core/platform/stream_names.h"

namespace mirn {
namespace {

// How a message names descriptor `fd`, given on the command line as `given`.
std::string ShownName(int fd, const std::string& given) {
  switch (fd) {
    case STDIN_FILENO: return Say(Msg::kStandardInput);
    case STDOUT_FILENO: return Say(Msg::kStandardOutput);
    case STDERR_FILENO: return Say(Msg::kStandardError);
    default: return given;
  }
}

}  // namespace

StandardStreams::StandardStreams(const std::string& source, const std::string& dest)
    : source_(Named(source, STDIN_FILENO, "/dev/stdin")),
      dest_(Named(dest, STDOUT_FILENO, "/dev/stdout")) {}

// "-" for `dash`, a name of core/platform/stream_names.h for its own
// descriptor; any other name is a file's.
StandardStreams::Stream StandardStreams::Named(const std::string& given, int dash,
                                               const char* dash_name) {
  if (given == kStandardStreamName) return {dash_name, ShownName(dash, given)};
  if (const std::optional<int> fd = StreamDescriptor(given)) return {given, ShownName(*fd, given)};
  return {given, std::string()};
}

std::string StandardStreams::Shown(std::string text) const {
  for (const Stream* stream : {&source_, &dest_}) {
    if (stream->shown.empty()) continue;
    const std::string& name = stream->name;
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
      const std::size_t end = at + name.size();
      if (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        at = end;  // another descriptor's name
        continue;
      }
      text.replace(at, name.size(), stream->shown);
      at += stream->shown.size();
    }
  }
  return text;
}

}  // namespace mirn
