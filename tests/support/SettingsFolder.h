// Points the settings file into a fresh folder for the life of the object, so that tests
// never touch the file beside the test executable.
#pragma once

#include "data/SettingsFileSeam.h"
#include "support/TempFolder.h"

#include <string>

namespace ostrevan::testsupport {

class SettingsFolder {
public:
    SettingsFolder() : folder_("ostrevan-settings"), iniPath_(folder_ / "Ostrevan.ini") {
        SetSettingsFilePathForTests(iniPath_);
    }
    ~SettingsFolder() { SetSettingsFilePathForTests(""); }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    const TempFolder& Folder() const { return folder_; }
    const std::string& IniPath() const { return iniPath_; }
    // Redirects the settings file elsewhere (a path that cannot be written, say).
    void PointAt(const std::string& path) { SetSettingsFilePathForTests(path); }

private:
    TempFolder folder_;
    std::string iniPath_;
};

} // namespace ostrevan::testsupport
