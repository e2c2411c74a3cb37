#include "app/startup.h"

#include <unistd.h>

#include <filesystem>

#include "core/start_directory.h"

namespace mirn {

std::unique_ptr<MirnWnd> StartMirn(SharedData& data, Desktop& desktop, InstanceLock& lock) {
  if (!CheckSingleInstance(lock, desktop)) return nullptr;
  auto window = std::make_unique<MirnWnd>(data, desktop);
  window->CenterOnScreen();
  window->show();
  std::error_code ec;
  const std::string started_in = std::filesystem::current_path(ec).string();
  const std::string directory = StartDirectory(data.AppDir, started_in);
  if (directory != started_in) static_cast<void>(::chdir(directory.c_str()));
  return window;
}

}  // namespace mirn
