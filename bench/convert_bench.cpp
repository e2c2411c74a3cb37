// The batch command's work on a generated address list, beside a copy of the
// same file that does the same work but for the conversion, timed in the
// same run: as many threads reading blocks of the source at their offsets,
// one thread writing them in order into a new file beside the destination,
// the same writeback (the disk made to hold the bytes as they go, its own
// cache too), the sync and the rename. Then the source converted
// straight from the file (the batch command's way), and read whole first
// (the window's way: reading, indexing, converting and writing); MB/s, the
// ratio to the copy, peak memory and the threads used. A bare one-thread
// read+write copy without a sync, as other tools are compared with, is
// printed too. The job is the one of the comparison with other tools:
// columns 2,1,5,3,7. With --made the first item joins columns 2 and 1 and
// trims, the third narrows column 5: the cost of items made of several
// columns. Prints figures; asserts nothing.
//
//   convert_bench [--tab] [--made] [--mb N] [--threads T] [--rounds R] [SOURCE]
//   convert_bench --copy-only [--threads T] [--rounds R] SOURCE
//
// --copy-only times the copy alone, the limit line other benches set any
// file beside (bench/run-limits): on T reading threads, or as many as the
// batch command converts on (every usable core, at most six).
//
// Without SOURCE a list of N MB (default 200) is generated in a scratch
// directory under /tmp and removed afterwards. --threads T runs the whole
// bench on T cores (as `taskset` would), so that the conversion, its writing
// thread and the copy it is set against share the same cores.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "bench/address_list.h"
#include "core/convert/column_plan.h"
#include "core/convert/convert_records.h"
#include "core/convert/convert_source_file.h"
#include "core/convert/ordered_blocks.h"
#include "core/read/read_range.h"
#include "core/read/read_whole_file.h"
#include "core/platform/replace_file.h"
#include "core/platform/usable_cores.h"
#include "core/convert/shared_data.h"
#include "core/commands/write_dest_file.h"

namespace {

using mirn::bench::SilentDesktop;

bool g_made = false;  // --made

// The job's plan: plain columns, or with --made some items made of more.
mirn::ColumnPlan JobPlan() {
  if (!g_made) return mirn::PlanFromColumns({2, 1, 5, 3, 7});
  mirn::ItemRecipe joined;
  joined.more_columns = {1};
  joined.steps = mirn::kStepTrim;
  mirn::ItemRecipe narrowed;
  narrowed.steps = mirn::kStepNarrow;
  return mirn::PlanFromColumns({2, 1, 5, 3, 7}, {joined, {}, narrowed});
}

using mirn::bench::Clock;
using mirn::bench::Median;
using mirn::bench::Since;

// The bare limit of one pass: 128 KiB reads on one thread, each written at
// once, nothing synced.
double TimeBareCopy(const std::string& source, const std::string& dest) {
  const auto start = Clock::now();
  const int in = ::open(source.c_str(), O_RDONLY);
  const int out = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> buffer(128 << 10);
  ssize_t n;
  while ((n = ::read(in, buffer.data(), buffer.size())) > 0) {
    if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) break;
  }
  ::close(in);
  ::close(out);
  return Since(start);
}

// Reads block `index` of the source into the block, as the conversion
// straight from the file reads the blocks it converts.
class CopyFiller : public mirn::BlockFiller {
 public:
  CopyFiller(mirn::FileHandle file, std::uint64_t size) : file_(file), size_(size) {}
  void Fill(std::size_t index, mirn::ConvertedBlock& block) override {
    const std::uint64_t from = std::uint64_t{kBlockBytes} * index;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, size_ - from));
    block.bytes.resize(want);
    const mirn::RangeRead read = mirn::ReadRange(mirn::SystemFileStore(), file_,
                                                 mirn::ReadWay::kAtOffsets, from, from + want,
                                                 block.bytes.data());
    block.read_error = mirn::FileErrorOf(read.error);
    block.used = static_cast<std::size_t>(read.end - from);
    block.source_end = read.end;
  }
  static constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

 private:
  const mirn::FileHandle file_;
  const std::uint64_t size_;
};

// The conversion's work without the conversion: `threads` threads read the
// source's blocks at their offsets, the calling thread writes them in order
// through the destination's writer (a new file beside it, the writeback and
// its syncs as it goes, the sync, the rename and the directory's sync).
double TimeCopy(const std::string& source, const std::string& dest, std::size_t threads) {
  const auto start = Clock::now();
  mirn::FileStore& files = mirn::SystemFileStore();
  mirn::FileHandle file = -1;
  mirn::FileStatus status;
  if (files.OpenForReading(source, true, &file) != 0) return 0;
  if (files.Status(source, &status) != 0) {
    files.Close(file);
    return 0;
  }
  const std::size_t count = static_cast<std::size_t>(
      (status.size + CopyFiller::kBlockBytes - 1) / CopyFiller::kBlockBytes);
  mirn::ReplaceFile out(files, dest);
  bool failed = false;
  mirn::FillBlocksInOrder(
      count, {std::max<std::size_t>(threads, 1), true, 32},
      [&] { return std::make_unique<CopyFiller>(file, status.size); },
      [&](const mirn::ConvertedBlock& block) {
        failed = !block.read_error.ok() ||
                 !out.Append(std::string_view(block.bytes.data(), block.used)).ok();
        return !failed;
      });
  files.Close(file);
  if (failed || !out.Commit().ok()) {
    std::fprintf(stderr, "the copy failed\n");
    return 0;
  }
  return Since(start);
}

struct Phases {
  double read = 0, index = 0, convert_only = 0, write = 0, total = 0;
  std::size_t threads = 0;
  double peak_mb = 0;
};

class NullSink : public mirn::ByteSink {
 public:
  void Append(std::string_view bytes) override { size_ += bytes.size(); }
  std::size_t size_ = 0;
};

// Runs `work` in a child process and returns what it wrote to the pipe,
// with the child's peak memory.
template <typename Result, typename Work>
Result InChild(Work work) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    const Result r = work();
    if (::write(pipe_fds[1], &r, sizeof r) != sizeof r) _exit(1);
    _exit(0);
  }
  Result r;
  ::close(pipe_fds[1]);
  if (::read(pipe_fds[0], &r, sizeof r) != sizeof r) r = {};
  ::close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  r.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return r;
}

// The window's way, in a child process so that its peak memory is its own:
// the source read and indexed, the records converted once into nothing (to
// see the conversion alone and its threads), then the destination written
// by WriteDestFile from the records held.
Phases TimeConversion(const std::string& source, const std::string& dest, bool tab,
                      std::size_t threads) {
  return InChild<Phases>([&] {
    Phases p;
    const auto start = Clock::now();
    mirn::ReadFileResult file = mirn::ReadWholeFile(mirn::SystemFileStore(), source, false);
    p.read = Since(start);
    auto at = Clock::now();
    mirn::SharedData data;
    data.ConvMode = tab ? mirn::kTabMode : mirn::kCommaMode;
    data.SrcLines = mirn::SourceLines::FromBytes(std::move(file.bytes));
    p.index = Since(at);
    const mirn::ColumnPlan plan = JobPlan();
    at = Clock::now();
    NullSink sink;
    mirn::ConvertOptions options;
    options.threads = threads;
    p.threads = mirn::ConvertRecords(data.SrcLines, tab ? '\t' : ',', plan, sink, options).threads;
    p.convert_only = Since(at);
    at = Clock::now();
    SilentDesktop desktop;
    mirn::WriteDestFile(data, plan, dest, desktop);
    p.write = Since(at);
    p.total = p.read + p.index + p.write;
    return p;
  });
}

struct Streamed {
  double total = 0, convert_only = 0;
  std::size_t threads = 0;
  double peak_mb = 0;
};

// The batch command's way: the destination written straight from the file;
// then the file converted once more into nothing, to see the conversion
// alone and its threads.
Streamed TimeFromFile(const std::string& source, const std::string& dest, bool tab,
                      std::size_t threads) {
  return InChild<Streamed>([&] {
    Streamed s;
    const mirn::ColumnPlan plan = JobPlan();
    mirn::SharedData data;
    data.ConvMode = tab ? mirn::kTabMode : mirn::kCommaMode;
    data.SrcFileName = source;
    SilentDesktop desktop;
    auto at = Clock::now();
    if (!mirn::WriteDestFileFromSource(data, plan, dest, desktop)) return Streamed{};
    s.total = Since(at);
    mirn::FileStore& files = mirn::SystemFileStore();
    mirn::FileHandle file = -1;
    mirn::FileStatus status;
    if (files.OpenForReading(source, true, &file) != 0 || files.Status(source, &status) != 0) {
      return s;
    }
    NullSink sink;
    mirn::FileConvertOptions options;
    options.threads = threads;
    at = Clock::now();
    s.threads = mirn::ConvertSourceFile(files, file, status.size, tab ? '\t' : ',', plan, sink,
                                        options)
                    .converted.threads;
    s.convert_only = Since(at);
    files.Close(file);
    return s;
  });
}

}  // namespace

// Keeps this process and its children to the first `cores` processors it may
// use; false when the system refuses.
bool KeepToCores(std::size_t cores) {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (::sched_getaffinity(0, sizeof usable, &usable) != 0) return false;
  cpu_set_t kept;
  CPU_ZERO(&kept);
  std::size_t taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
    if (CPU_ISSET(cpu, &usable)) {
      CPU_SET(cpu, &kept);
      ++taken;
    }
  }
  return taken == cores && ::sched_setaffinity(0, sizeof kept, &kept) == 0;
}

int main(int argc, char** argv) {
  bool tab = false;
  double megabytes = 200;
  std::size_t threads = 0;
  int rounds = 3;
  bool copy_only = false;
  std::string source;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--copy-only") copy_only = true;
    else if (arg == "--tab") tab = true;
    else if (arg == "--made") g_made = true;
    else if (arg == "--mb" && i + 1 < argc) megabytes = std::atof(argv[++i]);
    else if (arg == "--threads" && i + 1 < argc) threads = std::strtoul(argv[++i], nullptr, 10);
    else if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else source = arg;
  }
  if (threads > 0 && !KeepToCores(threads)) {
    std::fprintf(stderr, "convert_bench: cannot keep to %zu cores\n", threads);
    return 1;
  }
  char scratch_template[] = "/tmp/mirn_convert_bench.XXXXXX";
  const char* scratch = ::mkdtemp(scratch_template);
  if (scratch == nullptr) return 1;
  const std::string dir = scratch;
  const bool generated = source.empty();
  if (generated) {
    source = dir + (tab ? "/list.tsv" : "/list.csv");
    if (!mirn::bench::WriteAddressList(source, megabytes, tab)) return 1;
  }
  const std::string dest = dir + "/out.mrs";
  if (copy_only) {
    std::vector<double> copies;
    const std::size_t readers = threads > 0 ? threads : std::min<std::size_t>(mirn::UsableCores(), 6);
    for (int round = 0; round < rounds; ++round) {
      std::remove(dest.c_str());
      ::sync();
      copies.push_back(TimeCopy(source, dest, readers));
    }
    std::printf("copy                 %.4f s  (%zu reading threads, one writing, synced and "
                "renamed; median of %d)\n",
                Median(copies), readers, rounds);
    std::remove(dest.c_str());
    if (generated) std::remove(source.c_str());
    ::rmdir(dir.c_str());
    return 0;
  }
  struct stat st {};
  ::stat(source.c_str(), &st);
  const double mb = static_cast<double>(st.st_size) / 1e6;

  std::vector<double> copy, bare_copy, total, read, index, convert_only, write, peak;
  std::vector<double> streamed, streamed_convert, streamed_peak;
  std::size_t used_threads = 0, streamed_threads = 0;
  for (int round = 0; round < rounds; ++round) {
    std::remove(dest.c_str());
    ::sync();
    const Streamed s = TimeFromFile(source, dest, tab, threads);
    streamed.push_back(s.total);
    streamed_convert.push_back(s.convert_only);
    streamed_peak.push_back(s.peak_mb);
    streamed_threads = s.threads;
    std::remove(dest.c_str());
    ::sync();
    // As many reading threads as the conversion had converting ones.
    copy.push_back(TimeCopy(source, dest, s.threads));
    std::remove(dest.c_str());
    ::sync();
    bare_copy.push_back(TimeBareCopy(source, dest));
    std::remove(dest.c_str());
    ::sync();
    const Phases p = TimeConversion(source, dest, tab, threads);
    total.push_back(p.total);
    read.push_back(p.read);
    index.push_back(p.index);
    convert_only.push_back(p.convert_only);
    write.push_back(p.write);
    peak.push_back(p.peak_mb);
    used_threads = p.threads;
  }
  const double copy_s = Median(copy), total_s = Median(total);
  std::printf("source               %s, %.1f MB (%s)%s\n", tab ? "TAB" : "comma", mb,
              generated ? "generated" : source.c_str(), g_made ? ", items made of more" : "");
  std::printf("copy                 %.3f s  %6.0f MB/s  (%zu reading threads, one writing, "
              "synced and renamed)\n",
              copy_s, mb / copy_s, streamed_threads);
  std::printf("  (bare copy         %.3f s, one thread, 128 KiB reads and writes, no sync)\n",
              Median(bare_copy));
  const double streamed_s = Median(streamed);
  if (streamed_s == 0) {
    std::printf("the source is not one the batch command converts straight from the file\n");
  } else {
    std::printf("from the file        %.3f s  %6.0f MB/s  %.2f x copy  (the batch command)\n",
                streamed_s, mb / streamed_s, streamed_s / copy_s);
    std::printf("  (convert alone     %.3f s, %zu threads besides the writing one)\n",
                Median(streamed_convert), streamed_threads);
    std::printf("  peak memory        %.0f MB  (%.2f x source)\n", Median(streamed_peak),
                Median(streamed_peak) / mb);
  }
  std::printf("read whole first     %.3f s  %6.0f MB/s  %.2f x copy  (the window)\n", total_s,
              mb / total_s, total_s / copy_s);
  std::printf("  read               %.3f s\n", Median(read));
  std::printf("  line index         %.3f s\n", Median(index));
  std::printf("  convert and write  %.3f s\n", Median(write));
  std::printf("  (convert alone     %.3f s, %zu threads)\n", Median(convert_only), used_threads);
  std::printf("  peak memory        %.0f MB  (%.2f x source)\n", Median(peak), Median(peak) / mb);
  std::printf("medians of %d rounds%s\n", rounds,
              threads > 0 ? (", on " + std::to_string(threads) + " cores").c_str() : "");
  std::remove(dest.c_str());
  if (generated) std::remove(source.c_str());
  ::rmdir(dir.c_str());
  return 0;
}
