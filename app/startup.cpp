#include "app/startup.h"

#include <QTimer>

#include "app/file_hand_off.h"
#include "core/settings/recent_sources.h"
#include "core/choose/start_directory.h"

namespace mirn {

std::unique_ptr<MirnWnd> StartMirn(SharedData& data, Desktop& desktop, InstanceLock& lock,
                                   FileStore& files, const std::vector<std::string>& sources,
                                   bool* handed_off) {
  if (handed_off) *handed_off = false;
  const QString hand_off = HandOffSocketName(lock.path());
  if (!sources.empty() && lock.Acquire() == LockState::kOtherInstance &&
      HandOffFiles(hand_off, sources)) {
    if (handed_off) *handed_off = true;
    return nullptr;
  }
  if (!CheckSingleInstance(lock, desktop)) return nullptr;
  auto window = std::make_unique<MirnWnd>(data, desktop);
  window->centerOnScreen();
  window->show();
  if (lock.Acquire() == LockState::kHeld) window->listenForFiles(hand_off);
  // A directory the system does not tell is "": the program's own is still entered.
  const std::string started_in = CurrentDirectoryName(files);
  const std::string directory = StartDirectory(data.AppDir, started_in, files);
  if (directory != started_in) {
    // One that cannot be entered leaves the one started in, as before.
    [[maybe_unused]] const int failed = files.ChangeDirectory(directory);
  }
  return window;
}

void ConvertAtStart(MirnWnd& window, const std::vector<std::string>& sources) {
  if (sources.empty()) return;
  QTimer::singleShot(0, &window, [&window, sources] { window.receiveFiles(sources); });
}

}  // namespace mirn
