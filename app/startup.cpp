#include "app/startup.h"

#include <QDir>
#include <QTimer>

#include "widgets/cp932_text.h"
#include "core/recent_sources.h"

namespace mirn {

std::unique_ptr<MirnWnd> StartMirn(SharedData& data, Desktop& desktop, InstanceLock& lock) {
  if (!CheckSingleInstance(lock, desktop)) return nullptr;
  auto window = std::make_unique<MirnWnd>(data, desktop);
  window->CenterOnScreen();
  window->show();
  QDir::setCurrent(FromFileName(data.AppDir));
  return window;
}

void ConvertAtStart(MirnWnd& window, const std::optional<std::string>& source) {
  if (!source) return;
  QTimer::singleShot(0, &window, [&window, name = *source] {
    window.ConvertSource(name, ModeForSourceName(name));
  });
}

}  // namespace mirn
