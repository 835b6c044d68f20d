// Where the settings file lies: beside the program, or in the user's own folder where the
// program cannot write beside itself.
//
// The file is "Ostrevan.ini" in the program's folder as long as the program can write it
// there by any means it has: the folder takes a new file, or the file is there and may be
// rewritten in place. A read-only file in a writable folder stays the one used (and its save
// fails). Where neither holds (a program folder shared by every user and read-only to them),
// the settings are the user's own: "Ostrevan.ini" in the per-user folder
// (platform/UserFolder.h). Once that file exists it is the one read; until then the file
// beside the program is read, and the first save starts from its bytes, so that an
// administrator can ship defaults. Every rule of the settings file (IniFile.h) holds in both
// places.
#pragma once

#include <string>

namespace ostrevan {

inline constexpr const char* kSettingsFileName = "Ostrevan.ini";

struct SettingsLocation {
    // The file read and written.
    std::string File;
    // The file beside the program while File, the user's own, does not exist yet: read in its
    // place, and the first save starts from its bytes. Empty where File lies beside the program.
    std::string Defaults;

    // The file a load reads now.
    std::string ReadPath() const;
};

// besideFile is the settings file in the program's folder, userFolder the per-user folder
// (with its trailing separator; empty when there is none).
SettingsLocation LocateSettings(const std::string& besideFile, const std::string& userFolder);

// The program's own: beside its executable, and the per-user folder of the platform.
SettingsLocation ProgramSettingsLocation();

// Makes the user's own file before the first key is written to it: its folder, and the
// bytes of the file beside the program when that can be read. False when it cannot be made.
bool StartUserSettingsFile(const SettingsLocation& location);

} // namespace ostrevan
