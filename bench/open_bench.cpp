// The window's open time for a large source: from the chosen name to the
// field assignment window shown (the source read and indexed, record 1 split,
// the two lists filled), beside a bare sequential read of the same file
// timed in the same run. The source is read with the options the main window
// gives a reading (it asks about bare UTF-8 and quoted line breaks, and takes
// the heading choice from the state file), once with the heading choice
// off and once with it on. Runs offscreen. Prints figures; asserts nothing.
//
//   open_bench [--mb N] [--rounds R] [SOURCE]
//
// Without SOURCE a comma-separated list of N MB (default 1000) is generated
// under /tmp and removed afterwards.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assign/frm_mirn.h"
#include "bench/bench_support.h"
#include "bench/address_list.h"
#include "core/commands/read_source_file.h"
#include "core/commands/reading_settings.h"
#include "core/commands/write_dest_file.h"
#include "core/convert/column_plan.h"
#include "core/settings/state_file.h"

namespace {

using mirn::bench::SilentDesktop;

using mirn::bench::Clock;
using mirn::bench::Median;
using mirn::bench::Since;
using mirn::bench::TimeBareRead;

// The memory the process holds now, from /proc/self/status: its own
// (anonymous: the index, and a source read into memory) and the pages of
// files it maps (a mapped source: the system's cache, shared).
struct HeldMemory {
  double anon_mb = 0, file_mb = 0;
};

HeldMemory MemoryHeldNow() {
  HeldMemory held;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return held;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    long kb = 0;
    if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1) held.anon_mb = kb * 1024.0 / 1e6;
    if (std::sscanf(line, "RssFile: %ld kB", &kb) == 1) held.file_mb = kb * 1024.0 / 1e6;
  }
  std::fclose(status);
  return held;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  double megabytes = 1000;
  int rounds = 3;
  std::string source;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--mb" && i + 1 < argc) megabytes = std::atof(argv[++i]);
    else if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else source = arg;
  }
  int qt_argc = 1;
  QApplication app(qt_argc, argv);

  char scratch_template[] = "/tmp/mirn_open_bench.XXXXXX";
  const char* scratch = ::mkdtemp(scratch_template);
  if (scratch == nullptr) return 1;
  const std::string dir = scratch;
  const bool generated = source.empty();
  if (generated) {
    source = dir + "/list.csv";
    if (!mirn::bench::WriteAddressList(source, megabytes, false)) return 1;
  }
  struct stat st {};
  ::stat(source.c_str(), &st);
  const double mb = static_cast<double>(st.st_size) / 1e6;

  struct Figures {
    std::vector<double> read_index, shown;
  };
  std::vector<double> written;  // 確定's write, heading choice off
  std::vector<double> bare;
  Figures figures[2];  // without and with a heading line
  std::size_t records = 0;
  HeldMemory held;  // with the window open, heading choice off
  // The heading choice is remembered in a state file of the bench's own.
  ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
  const std::string state = mirn::StateFileName();
  for (int round = 0; round < rounds; ++round) {
    bare.push_back(TimeBareRead(source));
    for (int heading = 0; heading < 2; ++heading) {
      mirn::SaveHeadingSetting(state, heading == 1);
      SilentDesktop desktop(mirn::ScreenSize{1920 * 15, 1080 * 15});
      auto data = std::make_unique<mirn::SharedData>();
      data->AppDir = dir;  // the settings file of the window is there
      data->SrcFileName = source;
      data->DstFileName = dir + "/out.mrs";
      const auto start = Clock::now();
      mirn::PrepareWindowReading(*data);
      mirn::ReadSourceFile(*data, source, desktop);
      figures[heading].read_index.push_back(Since(start));
      auto* window = new mirn::FrmMirn(*data, desktop);
      window->show();
      QApplication::processEvents();
      figures[heading].shown.push_back(Since(start));
      if (heading == 0) {
        records = data->SrcLineCount();
        held = MemoryHeldNow();
        const auto write_start = Clock::now();
        mirn::WriteDestFile(*data, mirn::PlanFromColumns({2, 1, 5, 3}), data->DstFileName,
                            desktop);
        written.push_back(Since(write_start));
        std::remove(data->DstFileName.c_str());
      }
      delete window;
      data.reset();  // the next reading starts without the last one's records
    }
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const double bare_s = Median(bare);
  std::printf("source               %.1f MB, %zu records (%s)\n", mb, records,
              generated ? "generated" : source.c_str());
  std::printf("bare read            %.3f s\n", bare_s);
  for (int heading = 0; heading < 2; ++heading) {
    const Figures& f = figures[heading];
    std::printf("%s\n",
                heading == 0 ? "heading choice off" : "heading choice on (record 1 kept apart)");
    std::printf("  read and line index  %.3f s  %.2f x bare read\n", Median(f.read_index),
                Median(f.read_index) / bare_s);
    std::printf("  window shown         %.3f s  %.2f x bare read\n", Median(f.shown),
                Median(f.shown) / bare_s);
  }
  std::printf("write of 4 columns   %.3f s  %.2f x bare read\n", Median(written),
              Median(written) / bare_s);
  const double peak_mb = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
  std::printf("peak memory          %.0f MB (%.2f x source)\n", peak_mb, peak_mb / mb);
  std::printf("held, window open    %.0f MB of its own (%.2f x source), %.0f MB of mapped files\n",
              held.anon_mb, held.anon_mb / mb, held.file_mb);
  std::printf("medians of %d rounds\n", rounds);
  if (generated) std::remove(source.c_str());
  std::remove((dir + "/Mirn.ini").c_str());
  std::remove(state.c_str());
  ::rmdir((dir + "/mirn").c_str());
  ::rmdir(dir.c_str());
  return 0;
}
