#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <string>
#include <vector>

#include "widgets/cp932_text.h"
#include "widgets/help_window.h"
#include "widgets/qt_desktop.h"
#include "app/startup.h"
#include "core/build_info.h"
#include "core/version_text.h"
#include "core/source_argument.h"

int main(int argc, char** argv) {
  // Answered before the window system is reached, so it works without a display.
  if (mirn::VersionRequested(std::vector<std::string>(argv + 1, argv + argc))) {
    std::fputs(mirn::VersionText("mirn").c_str(), stdout);
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Mirn");
  QGuiApplication::setDesktopFileName(mirn::kMirnAppId);  // the menu entry's icon and name

  // Japanese captions for Qt's standard buttons (キャンセル).
  QTranslator qt_japanese;
  if (qt_japanese.load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_japanese);
  }

  // `mirn FILE` converts FILE (QApplication has taken its own options out).
  const std::optional<std::string> source = mirn::SourceArgument(
      std::vector<std::string>(argv, argv + argc), mirn::ToFileName(QDir::currentPath()));

  mirn::SharedData data;
  data.AppDir = mirn::ToFileName(QCoreApplication::applicationDirPath());
  mirn::QtDesktop desktop;
  mirn::HelpWindow help;  // outlives the main window, whose close sends HELP_QUIT
  desktop.setHelpViewer(&help);
  mirn::InstanceLock lock;
  std::unique_ptr<mirn::MirnWnd> window = mirn::StartMirn(data, desktop, lock);
  if (!window) return 1;
  desktop.setMessageParent(window.get());
  // Closing the main window ends the program at once, whatever else is open.
  QObject::connect(window.get(), &mirn::MirnWnd::ended, [] { QCoreApplication::exit(0); });
  mirn::ConvertAtStart(*window, source);
  return QApplication::exec();
}
