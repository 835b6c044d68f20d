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

// The interfaces whose connection dialog shows parameters of its own, one of each group, and
// the name their picture carries after "FormPripojeni-".
struct InterfacePicture {
    int type;
    const char* suffix;
};
inline constexpr InterfacePicture kConnectionPictures[] = {
    {5, "COM"}, // port number and parity: the standard COM port with Modbus RTU
    {1, "ISA"},
    {4, "LAN"},
    {6, "EUART"},
};

// Shows the connection dialog with each interface of kConnectionPictures chosen in its list,
// as the operator chooses it, and saves it as <folder>/FormPripojeni-<suffix>.png. Same
// conditions and failures as SaveEveryFormScreenshot.
std::vector<std::string> SaveConnectionDialogPerInterface(ui::qt::QtBackend& backend,
                                                          const std::string& folder);

} // namespace ostrevan::gui
