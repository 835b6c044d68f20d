// The program finds its own file and folder (where its settings file and driver libraries
// lie) whatever the current folder is.
#include "platform/ExecutablePath.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ostrevan::platform {
namespace {

namespace fs = std::filesystem;

TEST(ExecutablePath, NamesThisProgramFromAnyCurrentFolder) {
    const fs::path expected = fs::canonical(OSTREVAN_PLATFORM_TESTS);
    const fs::path start = fs::current_path();
    testsupport::TempFolder elsewhere("ostrevan-cwd");
    for (const fs::path& current : {start, fs::path(elsewhere.Path())}) {
        SCOPED_TRACE(current.string());
        fs::current_path(current);
        EXPECT_EQ(ExecutablePath(), expected.string());
        EXPECT_EQ(ExecutableFolder(), expected.parent_path().string() + "/");
    }
    fs::current_path(start);
}

} // namespace
} // namespace ostrevan::platform
