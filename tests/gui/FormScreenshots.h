// Pictures of every form of the program as the Qt backend draws it, for people to look at.
#pragma once

#include "ui/qt/QtBackend.h"

#include <string>
#include <vector>

namespace ostrevan::gui {

// Builds the main window, the About box and every module dialog on backend (whose
// application must be running, with the settings file pointed somewhere harmless), shows
// each one, and saves it as <folder>/<form name>.png. Returns the paths written; throws
// std::runtime_error when a picture cannot be taken or saved.
std::vector<std::string> SaveEveryFormScreenshot(ui::qt::QtBackend& backend,
                                                 const std::string& folder);

} // namespace ostrevan::gui
