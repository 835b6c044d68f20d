// The program finds its own file and folder (where its settings file and driver libraries
// lie) whatever the current folder is.
#include "platform/ExecutablePath.h"
#include "support/ScopedCurrentFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ostrevan::platform {
namespace {

namespace fs = std::filesystem;

TEST(ExecutablePath, NamesThisProgramFromAnyCurrentFolder) {
    const fs::path expected = fs::canonical(OSTREVAN_PLATFORM_TESTS);
    const testsupport::TempFolder elsewhere("ostrevan-cwd");
    testsupport::ScopedCurrentFolder current;
    for (const fs::path& folder : {current.Saved(), fs::path(elsewhere.Path())}) {
        SCOPED_TRACE(folder.string());
        current.MoveTo(folder);
        EXPECT_EQ(ExecutablePath(), expected.string());
        EXPECT_EQ(ExecutableFolder(), expected.parent_path().string() + "/");
    }
}

} // namespace
} // namespace ostrevan::platform
