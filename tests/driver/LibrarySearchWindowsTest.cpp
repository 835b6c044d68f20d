// No driver library lies beside this executable. A copy planted in the current folder, or in
// a folder of PATH, is never loaded: Windows' own search would find both.
#include "driver/KXDxxx.h"
#include "support/ScopedCurrentFolder.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <windows.h>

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

TEST(LibrarySearch, LibraryInTheCurrentFolderOrOnThePathIsNotLoaded) {
    const testsupport::TempFolder folder("ostrevan-search");
    const fs::path planted = fs::u8path(folder.Path()) / "KXDCOM.DLL";
    fs::copy_file(fs::path(FAKE_DRIVER_DIR) / "KXDCOM.DLL", planted);
    testsupport::ScopedCurrentFolder current(fs::u8path(folder.Path()));
    const char* path = std::getenv("PATH");
    testsupport::ScopedEnvironmentVariable searchPath("PATH", folder.Path() + ";.;" +
                                                                  (path != nullptr ? path : ""));

    std::uint32_t handle = 0;
    EXPECT_EQ(DriverInit(0, handle, DriverParamBlock{}), 100);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(GetModuleHandleW(L"KXDCOM.DLL"), nullptr);

    // The copy is a loadable library: only the search kept it out.
    const HMODULE direct = LoadLibraryW(planted.wstring().c_str());
    ASSERT_NE(direct, nullptr) << GetLastError();
    EXPECT_NE(GetProcAddress(direct, "KXDCOM_Init"), nullptr);
    FreeLibrary(direct);
}

} // namespace
} // namespace ostrevan
