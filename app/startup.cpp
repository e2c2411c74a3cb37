#include "app/startup.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/file_hand_off.h"
#include "core/settings/recent_sources.h"
#include "core/choose/start_directory.h"

namespace mirn {
namespace {

constexpr const char* kNoDisplayLine = "mirn: 画面に接続できません";

// The platform Qt will start: -platform NAME, else QT_QPA_PLATFORM, else
// the X one; only its name, without its options ("xcb:...") or the ones
// after it ("wayland;xcb").
std::string PlatformName(const std::vector<std::string>& args,
                         const std::function<const char*(const char*)>& env) {
  std::string name;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-platform" || args[i] == "--platform") name = args[i + 1];
  }
  if (name.empty()) {
    const char* value = env("QT_QPA_PLATFORM");
    name = value ? value : "";
  }
  name = name.substr(0, name.find_first_of(";:"));
  return name.empty() ? "xcb" : name;
}

QtMessageHandler qt_handler = nullptr;

void TellNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg && text.contains("platform plugin")) {
    std::fprintf(stderr, "%s (DISPLAY)\n", kNoDisplayLine);
    std::fflush(stderr);
    std::_Exit(1);
  }
  // The plugin's own word on it: the line above says it once.
  if (context.category != nullptr && std::string_view(context.category).starts_with("qt.qpa.") &&
      (text.contains("could not connect to display", Qt::CaseInsensitive) ||
       text.contains("could not load the Qt platform plugin", Qt::CaseInsensitive))) {
    return;
  }
  if (qt_handler != nullptr) qt_handler(type, context, text);
}

}  // namespace

std::optional<std::string> NoDisplayLine(const std::vector<std::string>& args,
                                         const std::function<const char*(const char*)>& env) {
  const auto named = [&env](const char* variable) {
    const char* value = env(variable);
    return value != nullptr && *value != '\0';
  };
  const std::string platform = PlatformName(args, env);
  if (platform == "xcb" && !named("DISPLAY")) return std::string(kNoDisplayLine) + " (DISPLAY)";
  if (platform.starts_with("wayland") && !named("WAYLAND_DISPLAY")) {
    return std::string(kNoDisplayLine) + " (WAYLAND_DISPLAY)";
  }
  return std::nullopt;
}

void EndWithoutDisplayInsteadOfAborting() { qt_handler = qInstallMessageHandler(&TellNoDisplay); }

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
  // Without files, the running instance's windows come forward as the
  // refusal says it runs.
  if (sources.empty() && lock.Acquire() == LockState::kOtherInstance) {
    HandOffFiles(hand_off, {}, 1000);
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
