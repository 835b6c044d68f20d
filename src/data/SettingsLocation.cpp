/*
 * Decides which settings file is read and written, and makes the per-user copy before its first
 * save. The file beside the program is kept when it can be written by either means, or when there
 * is no per-user folder. Otherwise the per-user file is used, with the beside file as its
 * defaults. A test override, kept in a function-local static, replaces the program's own places.
 */
#include "data/SettingsLocation.h"

#include "data/IniFileAccess.h"
#include "data/SettingsFileSeam.h"
#include "platform/ExecutablePath.h"
#include "platform/UserFolder.h"

#include <optional>

namespace ostrevan {

namespace {

struct Places {
    std::string besideFile;
    std::string userFolder;
};

std::optional<Places>& PlacesForTests() {
    static std::optional<Places> places;
    return places;
}

std::string FolderOf(const std::string& file) {
    // Both separators are searched, so "C:\App\Ostrevan.ini" gives "C:\App\"; a bare file name
    // gives the empty folder.
    const std::size_t separator = file.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : file.substr(0, separator + 1);
}

} // namespace

void SetSettingsFilePathForTests(std::string path) {
    // An empty user folder makes LocateSettings always keep the given file.
    SetSettingsPlacesForTests(std::move(path), "");
}

void SetSettingsPlacesForTests(std::string besideFile, std::string userFolder) {
    if (besideFile.empty()) {
        PlacesForTests().reset();
    } else {
        PlacesForTests() = Places{std::move(besideFile), std::move(userFolder)};
    }
}

std::string SettingsLocation::ReadPath() const {
    // Once the per-user file exists, even as a dangling link, it alone is read.
    return Defaults.empty() || inifile::EntryExists(File) ? File : Defaults;
}

SettingsLocation LocateSettings(const std::string& besideFile, const std::string& userFolder) {
    const bool writableBeside =
        inifile::FolderTakesNewFile(FolderOf(besideFile)) || inifile::MayRewriteInPlace(besideFile);
    if (writableBeside || userFolder.empty()) {
        return {besideFile, ""};
    }
    return {userFolder + kSettingsFileName, besideFile};
}

SettingsLocation ProgramSettingsLocation() {
    if (const auto& places = PlacesForTests()) {
        return LocateSettings(places->besideFile, places->userFolder);
    }
    return LocateSettings(platform::ExecutableFolder() + kSettingsFileName,
                          platform::UserSettingsFolder());
}

bool StartUserSettingsFile(const SettingsLocation& location) {
    // Nothing to start when the file lies beside the program or the user's file already exists.
    if (location.Defaults.empty() || inifile::EntryExists(location.File)) {
        return true;
    }
    std::string defaults;
    // Unreadable defaults start the user's file empty rather than failing the save.
    if (inifile::ReadRegularFile(location.Defaults, defaults) != inifile::ReadResult::Ok) {
        defaults.clear();
    }
    return inifile::MakeFolders(FolderOf(location.File)) &&
           inifile::RewriteRegularFile(location.File,
                                       [&defaults](std::string_view) { return defaults; });
}

} // namespace ostrevan
