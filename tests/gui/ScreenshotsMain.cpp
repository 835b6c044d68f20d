// ostrevan-screenshots FOLDER: saves a picture of every form of the program into FOLDER, and
// of the connection dialog once per group of interfaces (for the help document).
// A tool beside the program (which takes no arguments), for machines without a display
// (run under Xvfb) and for looking at the layouts.
#include "FormScreenshots.h"

#include "app/Hlavni.h"
#include "data/SettingsFileSeam.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ostrevan-screenshots FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    // Never read or write the settings beside the executable: the forms show the defaults.
    ostrevan::SetSettingsFilePathForTests(folder + "/no-settings/Ostrevan.ini");
    try {
        ostrevan::ui::qt::QtBackend backend;
        ostrevan::ui::TApplication application(backend);
        application.SetTitle(ostrevan::kApplicationTitle);
        std::vector<std::string> written = ostrevan::gui::SaveEveryFormScreenshot(backend, folder);
        for (const std::string& path :
             ostrevan::gui::SaveConnectionDialogPerInterface(backend, folder)) {
            written.push_back(path);
        }
        for (const std::string& path : written) {
            std::cout << path << '\n';
        }
    } catch (const std::exception& error) {
        std::cerr << "ostrevan-screenshots: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
