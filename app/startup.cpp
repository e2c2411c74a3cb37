#include "app/startup.h"

#include <QDir>

#include "widgets/cp932_text.h"

namespace mirn {

std::unique_ptr<MirnWnd> StartMirn(SharedData& data, Desktop& desktop, InstanceLock& lock) {
  if (!CheckSingleInstance(lock, desktop)) return nullptr;
  auto window = std::make_unique<MirnWnd>(data, desktop);
  window->CenterOnScreen();
  window->show();
  QDir::setCurrent(FromFileName(data.AppDir));
  return window;
}

}  // namespace mirn
