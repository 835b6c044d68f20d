// Test seam: points the settings file at a path of the test's choosing. The program never
// calls it; it always uses the file beside its executable.
#pragma once

#include <string>

namespace ostrevan {

// An empty path restores the file beside the executable.
void SetSettingsFilePathForTests(std::string path);

} // namespace ostrevan
