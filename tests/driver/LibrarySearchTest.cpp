// No driver library lies beside this executable.
#include "driver/KXDxxx.h"
#include "support/ScopedCurrentFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace ostrevan {
namespace {

namespace fs = std::filesystem;

TEST(LibrarySearch, MissingFileGivesOneHundredPlusType) {
    for (std::uint8_t type = 0; type < kInterfaceTypeCount; ++type) {
        std::uint32_t handle = 0;
        EXPECT_EQ(DriverInit(type, handle, DriverParamBlock{}), 100 + type);
        TextBuffer text{};
        text.fill(0x5A);
        const TextBuffer before = text;
        EXPECT_EQ(ErrorText(type, 5, text), 10) << "no _Error to word it";
        EXPECT_EQ(text, before);
        ErrorText(type, 100u + type, text);
        EXPECT_EQ(BufferToString(text),
                  std::string("chyba inicializace knihovny ") + kDriverLibraries[type].FileName);
    }
}

// Works in a folder of its own and goes back to where it started.
class InTemporaryFolder : public ::testing::Test {
protected:
    testsupport::TempFolder temp_{"ostrevan-search"};
    fs::path folder_ = temp_.Path();
    // Declared after the folder, so it moves back out before the folder is removed.
    testsupport::ScopedCurrentFolder current_{folder_};
};

TEST_F(InTemporaryFolder, LibraryInTheCurrentFolderIsNotLoaded) {
    fs::copy_file(fs::path(FAKE_DRIVER_DIR) / "KXDCOM.DLL", folder_ / "KXDCOM.DLL");
    std::uint32_t handle = 0;
    EXPECT_EQ(DriverInit(0, handle, DriverParamBlock{}), 100);
    EXPECT_EQ(handle, 0u);

    // The copy is a loadable library: only the search kept it out.
    void* direct = dlopen((folder_ / "KXDCOM.DLL").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(direct, nullptr) << dlerror();
    EXPECT_NE(dlsym(direct, "KXDCOM_Init"), nullptr);
    dlclose(direct);
}

} // namespace
} // namespace ostrevan
