// The program's requests to the help viewer. Every request is made on behalf
// of the main window; the results are ignored.
#pragma once

#include <cstdint>
#include <string>

#include "core/platform/desktop.h"

namespace mirn {

// Help contexts of the windows' help buttons.
inline constexpr std::uint32_t kAssignmentHelpContext = 4000;  // assignment window, named formats
inline constexpr std::uint32_t kItemNameHelpContext = 6000;    // item name editor

// The help file: the application directory, "\" unless it already ends with
// one (as a drive root does), then "Mirn.hlp". It names the help; the viewer
// maps it to the pages shipped with the program.
std::string HelpFilePath(const std::string& app_dir);

void ShowHelpContents(const std::string& app_dir, Desktop& desktop);  // HELP_INDEX
void ShowHelpOnHelp(Desktop& desktop);                                // HELP_HELPONHELP
void ShowHelpContext(const std::string& app_dir, std::uint32_t context, Desktop& desktop);
void QuitHelp(Desktop& desktop);                                      // HELP_QUIT

}  // namespace mirn
