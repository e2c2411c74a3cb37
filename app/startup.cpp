#include "app/startup.h"

#include <unistd.h>

#include <QDir>
#include <QTimer>

#include <filesystem>

#include "widgets/cp932_text.h"
#include "core/recent_sources.h"
#include "core/start_directory.h"

namespace mirn {

std::unique_ptr<MirnWnd> StartMirn(SharedData& data, Desktop& desktop, InstanceLock& lock,
                                   FileStore& files) {
  if (!CheckSingleInstance(lock, desktop)) return nullptr;
  auto window = std::make_unique<MirnWnd>(data, desktop);
  window->centerOnScreen();
  window->show();
  std::error_code ec;
  const std::string started_in = std::filesystem::current_path(ec).string();
  const std::string directory = StartDirectory(data.AppDir, started_in, files);
  if (directory != started_in) static_cast<void>(::chdir(directory.c_str()));
  return window;
}

void ConvertAtStart(MirnWnd& window, const std::optional<std::string>& source) {
  if (!source) return;
  QTimer::singleShot(0, &window, [&window, name = *source] {
    window.convertSource(name, ModeForSourceName(name));
  });
}

}  // namespace mirn
