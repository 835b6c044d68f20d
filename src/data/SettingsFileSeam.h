// Test seam: points the settings file at places of the test's choosing. The program never
// calls it; it always uses the file beside its executable and the platform's per-user folder.
#pragma once

#include <string>

namespace ostrevan {

// path stands for the file beside the program, and there is no per-user folder. An empty
// path restores the program's own places.
void SetSettingsFilePathForTests(std::string path);
// The file beside the program and the per-user folder (with its trailing separator).
void SetSettingsPlacesForTests(std::string besideFile, std::string userFolder);

} // namespace ostrevan
