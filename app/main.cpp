#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/help_window.h"
#include "widgets/qt_desktop.h"
#include "app/startup.h"
#include "core/platform/build_info.h"
#include "core/about/version_text.h"
#include "core/choose/source_argument.h"
#include "core/platform/installed_program.h"

int main(int argc, char** argv) {
  // Answered before the window system is reached, so they work without a display.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (mirn::HelpRequested(args)) {
    std::fputs(mirn::kMirnHelpText, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (mirn::VersionRequested(args)) {
    std::fputs(mirn::VersionText("mirn").c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // No display to show the window on: one line, not Qt's abort.
  if (const std::optional<std::string> line = mirn::NoDisplayLine(args, std::getenv)) {
    std::fprintf(stderr, "%s\n", line->c_str());
    return 1;
  }
  mirn::EndWithoutDisplayInsteadOfAborting();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Mirn");
  QGuiApplication::setDesktopFileName(mirn::kMirnDesktopId);  // the menu entry's icon and name

  // Japanese captions for Qt's standard buttons (キャンセル).
  QTranslator qt_japanese;
  if (qt_japanese.load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_japanese);
  }

  // `mirn FILE...` converts the files (QApplication has taken its own options out).
  const std::vector<std::string> sources = mirn::SourceArguments(
      std::vector<std::string>(argv, argv + argc), mirn::CurrentDirectoryName());

  mirn::SharedData data;
  data.AppDir = mirn::ProgramDirectory();
  mirn::QtDesktop desktop;
  mirn::HelpWindow help;  // outlives the main window, whose close sends HELP_QUIT
  desktop.setHelpViewer(&help);
  mirn::InstanceLock lock;
  bool handed_off = false;
  std::unique_ptr<mirn::MirnWnd> window =
      mirn::StartMirn(data, desktop, lock, mirn::SystemFileStore(), sources, &handed_off);
  if (!window) return handed_off ? 0 : 1;
  desktop.setMessageParent(window.get());
  // Closing the main window ends the program at once, whatever else is open.
  QObject::connect(window.get(), &mirn::MirnWnd::ended, [] { QCoreApplication::exit(0); });
  mirn::ConvertAtStart(*window, sources);
  return QApplication::exec();
}
