// A driver library never comes from the current folder or from PATH, and the program finds
// its own folder by its real name: each case copies the probe program into a folder with
// Czech letters in its name (alone, or beside a genuine "KXD330.DLL" whose load leaves
// "genuine.mark") and starts it in a current folder where a planted copy waits (whose load
// would leave "planted.mark"), with that folder on PATH as well.
#include "platform/Shell.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <windows.h>

namespace ostrevan::platform {
namespace {

namespace fs = std::filesystem;

const fs::path kSearchFolder = LIBRARY_SEARCH_DIR;

struct ProbeResult {
    std::string folder;
    std::string loaded;
};

class LibrarySearch : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(kSearchFolder / "planted" / "KXD330.DLL", Current() / "KXD330.DLL");
        fs::create_directory(Installed());
        fs::copy_file(kSearchFolder / "alone" / "library-probe.exe",
                      Installed() / "library-probe.exe");
    }

    fs::path Current() const { return fs::u8path(current_.Path()); }
    fs::path Installed() const { return fs::u8path(installed_.Path() + "\\Přístroj Ostrevan"); }
    std::string InstalledUtf8() const { return installed_.Path() + "\\Přístroj Ostrevan\\"; }

    ProbeResult RunProbe() {
        std::wstring path = L"PATH=" + Current().wstring() + L";.";
        std::wstring environment = path + L'\0' + L"SystemRoot=C:\\windows" + L'\0' + L'\0';
        std::wstring command =
            L"\"" + (Installed() / "library-probe.exe").wstring() + L"\" KXD330.DLL";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        const std::wstring folder = Current().wstring();
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                           CREATE_UNICODE_ENVIRONMENT, environment.data(), folder.c_str(), &startup,
                           &process) == 0) {
            ADD_FAILURE() << "cannot start the probe: " << GetLastError();
            return {};
        }
        WaitForSingleObject(process.hProcess, 30000);
        DWORD status = 1;
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        EXPECT_EQ(status, 0u);
        std::ifstream out(Current() / "probe.out");
        ProbeResult result;
        std::getline(out, result.folder);
        std::getline(out, result.loaded);
        return result;
    }

    testsupport::TempFolder current_{"ostrevan-current"};
    testsupport::TempFolder installed_{"ostrevan-installed"};
};

TEST_F(LibrarySearch, AloneItFindsNoLibraryAndItsOwnCzechFolder) {
    const ProbeResult result = RunProbe();
    EXPECT_EQ(result.folder, InstalledUtf8());
    EXPECT_EQ(result.loaded, "none");
    EXPECT_FALSE(fs::exists(Current() / "planted.mark"));
}

TEST_F(LibrarySearch, TheCopyBesideTheProgramIsLoaded) {
    fs::copy_file(kSearchFolder / "beside" / "KXD330.DLL", Installed() / "KXD330.DLL");
    const ProbeResult result = RunProbe();
    EXPECT_EQ(result.folder, InstalledUtf8());
    EXPECT_EQ(result.loaded, InstalledUtf8() + "KXD330.DLL");
    EXPECT_TRUE(fs::exists(Current() / "genuine.mark"));
    EXPECT_FALSE(fs::exists(Current() / "planted.mark"));
}

// The shell starts a program with the parameters, in the folder given: the probe, handed the
// library's name, leaves its report in that folder and nowhere else.
TEST_F(LibrarySearch, ShellStartsAProgramWithItsParametersInTheGivenFolder) {
    const fs::path report = Current() / "probe.out";
    const std::string probe = InstalledUtf8() + "library-probe.exe";
    ASSERT_TRUE(
        ShellExecuteRequest("open", probe, "KXD330.DLL", current_.Path(), nullptr, SW_SHOWNORMAL));
    testsupport::WaitUntil([&report] { return fs::exists(report); }, std::chrono::seconds(30),
                           std::chrono::milliseconds(100));
    std::ifstream out(report);
    std::string folder;
    std::string loaded;
    std::getline(out, folder);
    std::getline(out, loaded);
    EXPECT_EQ(folder, InstalledUtf8());
    EXPECT_EQ(loaded, "none");
}

// The planted copy is a library that loads and leaves its mark: only the search kept it out.
TEST_F(LibrarySearch, ThePlantedCopyIsALoadableLibrary) {
    const fs::path planted = Current() / "KXD330.DLL";
    const HMODULE direct = LoadLibraryW(planted.wstring().c_str());
    ASSERT_NE(direct, nullptr);
    FreeLibrary(direct);
    EXPECT_TRUE(fs::exists(fs::current_path() / "planted.mark"));
    fs::remove(fs::current_path() / "planted.mark");
}

} // namespace
} // namespace ostrevan::platform
