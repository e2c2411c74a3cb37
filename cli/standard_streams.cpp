#include "cli/standard_streams.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include "core/file_errors.h"
#include "core/read_source_file.h"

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

// Standard input into `to`, then `to` closed. The result is the errno of
// reading standard input; a reader that went away early is no failure of
// the stream.
int CopyInput(int to, bool stdin_open) {
  IgnorePipeSignalInThisThread();
  std::vector<char> buffer(kCopySize);
  int error = stdin_open ? 0 : EBADF;
  while (error == 0) {
    const ssize_t n = ReadSome(STDIN_FILENO, buffer.data());
    if (n < 0) error = errno;
    if (n <= 0) break;
    if (WriteAll(to, buffer.data(), static_cast<std::size_t>(n)) != 0) break;
  }
  ::close(to);
  return error;
}

// `from` into standard output until its end, then `from` closed. After a
// failed write the rest is still read and dropped, so that the writer runs to
// its end; the result is the first failure's errno.
int CopyOutput(int from, bool stdout_open) {
  IgnorePipeSignalInThisThread();
  std::vector<char> buffer(kCopySize);
  int error = stdout_open ? 0 : EBADF;
  while (true) {
    const ssize_t n = ReadSome(from, buffer.data());
    if (n < 0 && error == 0) error = errno;
    if (n <= 0) break;
    if (error == 0) error = WriteAll(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(from);
  return error;
}

std::string DescriptorName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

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
  const bool stdin_open = IsOpen(STDIN_FILENO);
  const bool stdout_open = IsOpen(STDOUT_FILENO);
  if (source == kStandardStreamName) source_name_ = StartInput(input_, stdin_open);
  if (dest == kStandardStreamName) dest_name_ = StartOutput(output_, stdout_open);
}

StandardStreams::~StandardStreams() {
  // The output's copier ends once what it holds reached standard output,
  // its end of our pipe being closed: it is waited for, so that nothing it
  // holds is left behind.
  Finish(output_);
  if (input_.pipe_end >= 0) ::close(input_.pipe_end);
  // The input's copier may still wait on a terminal's input; it holds
  // nothing of ours and ends with the program.
  if (input_.copier.joinable()) input_.copier.detach();
}

// Without a pipe (no descriptors left) the system's own names serve.
std::string StandardStreams::StartInput(Relay& relay, bool stdin_open) {
  int ends[2];
  if (!MakePipe(ends)) return "/dev/stdin";
  std::packaged_task<int()> task([to = ends[1], stdin_open] { return CopyInput(to, stdin_open); });
  relay.outcome = task.get_future();
  relay.copier = std::thread(std::move(task));
  relay.pipe_end = ends[0];
  return DescriptorName(ends[0]);
}

std::string StandardStreams::StartOutput(Relay& relay, bool stdout_open) {
  int ends[2];
  if (!MakePipe(ends)) return "/dev/stdout";
  std::packaged_task<int()> task([from = ends[0], stdout_open] {
    return CopyOutput(from, stdout_open);
  });
  relay.outcome = task.get_future();
  relay.copier = std::thread(std::move(task));
  relay.pipe_end = ends[1];
  return DescriptorName(ends[1]);
}

int StandardStreams::Finish(Relay& relay) {
  if (!relay.copier.joinable()) return 0;
  ::close(relay.pipe_end);
  relay.pipe_end = -1;
  relay.copier.join();
  return relay.outcome.get();
}

bool StandardStreams::FinishSource(Desktop& desktop) {
  const int error = Finish(input_);
  if (error == 0) return true;
  // As the reader reports a file it could not read to its end.
  desktop.ShowMessage(kCannotReadMessage + std::string(kStandardInputShown), MessageIcon::kNone,
                      MessageButtons::kOk);
  return false;
}

bool StandardStreams::FinishDest(Desktop& desktop) {
  const int error = Finish(output_);
  if (error == 0) return true;
  desktop.ShowMessage(DescribeFileError(error) + "\n" + kStandardOutputShown,
                      MessageIcon::kExclamation, MessageButtons::kOk);
  return false;
}

}  // namespace mirn
