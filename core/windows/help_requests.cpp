/*
 * Turns each help request into one WinHelp call on the desktop passed in, with the path built
 * afresh from the application directory where a file is needed.
 */
#include "core/windows/help_requests.h"

#include "core/settings/program_name.h"

namespace mirn {

std::string HelpFilePath(const std::string& app_dir) {
  std::string path = app_dir;
  if (path.empty() || path.back() != '\\') path += '\\';
  path += kHelpBaseName;
  path += ".hlp";
  return path;
}

void ShowHelpContents(const std::string& app_dir, Desktop& desktop) {
  desktop.WinHelp(HelpFilePath(app_dir), HelpCommand::kIndex, 0);
}

// These two name no file: the help-file setting of the application is empty.
void ShowHelpOnHelp(Desktop& desktop) { desktop.WinHelp("", HelpCommand::kHelpOnHelp, 0); }
void QuitHelp(Desktop& desktop) { desktop.WinHelp("", HelpCommand::kQuit, 0); }

void ShowHelpContext(const std::string& app_dir, std::uint32_t context, Desktop& desktop) {
  desktop.WinHelp(HelpFilePath(app_dir), HelpCommand::kContext, context);
}

}  // namespace mirn
