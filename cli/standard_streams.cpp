#include "cli/standard_streams.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <vector>

#include "cli/messages.h"
#include "core/platform/file_error.h"
#include "core/platform/stream_names.h"

namespace mirn {
namespace {

constexpr std::size_t kCopySize = std::size_t{1} << 20;

// A write into a closed pipe gives EPIPE in this thread instead of ending the
// program: a copier reports, it does not kill.
void IgnorePipeSignalInThisThread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Reads a block; 0 at the end, -1 with errno on failure.
ssize_t ReadSome(int fd, char* buffer) {
  while (true) {
    const ssize_t n = ::read(fd, buffer, kCopySize);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// 0, or the errno of the failed write.
int WriteAll(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// `from` into standard output until its end, then `from` closed. After a
// failed write the rest is still read and dropped, so that the writer runs to
// its end; the result is the first failure's errno.
int CopyOutput(int from, int to, bool to_open) {
  IgnorePipeSignalInThisThread();
  std::vector<char> buffer(kCopySize);
  int error = to_open ? 0 : EBADF;
  while (true) {
    const ssize_t n = ReadSome(from, buffer.data());
    if (n < 0 && error == 0) error = errno;
    if (n <= 0) break;
    if (error == 0) error = WriteAll(to, buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(from);
  return error;
}

std::string DescriptorName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// How a message names descriptor `fd`, given on the command line as `given`.
std::string ShownName(int fd, const std::string& given) {
  switch (fd) {
    case STDIN_FILENO: return Say(Msg::kStandardInput);
    case STDOUT_FILENO: return Say(Msg::kStandardOutput);
    case STDERR_FILENO: return Say(Msg::kStandardError);
    default: return given;
  }
}

// The descriptor a command-line name stands for: "-" for `dash`, a name of
// core/stream_names.h for its own; nothing for a file.
std::optional<int> DescriptorOf(const std::string& name, int dash) {
  if (name == kStandardStreamName) return dash;
  return StreamDescriptor(name);
}

// A stream the shell closed (<&- or >&-) is never touched: its number may
// be taken by one of our pipes.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) >= 0; }

// A pipe of ours, as large as the system lets it be: fewer switches between
// the copier and the reader or writer. The size is only a wish.
bool MakePipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  ::fcntl(ends[0], F_SETPIPE_SZ, static_cast<int>(kCopySize));
  return true;
}

}  // namespace

StandardStreams::StandardStreams(const std::string& source, const std::string& dest)
    : source_name_(source), dest_name_(dest) {
  // Which streams are open is asked before any pipe of ours is made: a
  // stream the shell closed (<&- or >&-) is never touched, as a pipe may
  // take its number.
  const std::optional<int> in = DescriptorOf(source, STDIN_FILENO);
  const std::optional<int> out = DescriptorOf(dest, STDOUT_FILENO);
  const bool out_open = out && IsOpen(*out);
  if (in) {
    // The reader reads the stream itself; "-" is named by its descriptor.
    input_.shown = ShownName(*in, source);
    if (source == kStandardStreamName) source_name_ = "/dev/stdin";
    input_.pipe_name = source_name_;
  }
  if (out) {
    output_.shown = ShownName(*out, dest);
    dest_name_ = StartOutput(output_, *out, out_open);
  }
}

std::string StandardStreams::Shown(std::string text) const {
  for (const Relay* relay : {&input_, &output_}) {
    if (relay->pipe_name.empty()) continue;
    for (std::size_t at = text.find(relay->pipe_name); at != std::string::npos;
         at = text.find(relay->pipe_name, at)) {
      const std::size_t end = at + relay->pipe_name.size();
      if (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        at = end;  // another descriptor's name
        continue;
      }
      text.replace(at, relay->pipe_name.size(), relay->shown);
      at += relay->shown.size();
    }
  }
  return text;
}

StandardStreams::~StandardStreams() {
  // The output's copier ends once what it holds reached standard output,
  // its end of our pipe being closed: it is waited for, so that nothing it
  // holds is left behind.
  Finish(output_);
}

// Without a pipe (no descriptors left) the system's own name serves.
std::string StandardStreams::StartOutput(Relay& relay, int fd, bool open) {
  int ends[2];
  if (!MakePipe(ends)) return DescriptorName(fd);
  std::packaged_task<int()> task([from = ends[0], fd, open] { return CopyOutput(from, fd, open); });
  relay.outcome = task.get_future();
  relay.copier = std::thread(std::move(task));
  relay.pipe_end = ends[1];
  relay.pipe_name = DescriptorName(ends[1]);
  return relay.pipe_name;
}

int StandardStreams::Finish(Relay& relay) {
  if (!relay.copier.joinable()) return 0;
  ::close(relay.pipe_end);
  relay.pipe_end = -1;
  relay.copier.join();
  return relay.outcome.get();
}

bool StandardStreams::FinishDest(Desktop& desktop) {
  const int error = Finish(output_);
  if (error == 0) return true;
  desktop.ShowMessage(FileErrorOf(error).Japanese() + "\n" + output_.shown,
                      MessageIcon::kExclamation, MessageButtons::kOk);
  return false;
}

}  // namespace mirn
