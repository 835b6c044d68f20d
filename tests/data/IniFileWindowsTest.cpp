// The settings file on Windows: UTF-8 paths reach the disk as UTF-16 (Czech folder names on
// any code page), only a regular file within the size bound is read or replaced, a
// read-only file is left alone, and old leftovers of a killed save are swept.
#include "data/Dekl.h"
#include "data/IniFile.h"
#include "data/IniFileAccess.h"
#include "support/TempFolder.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>

namespace ostrevan {
namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

using testsupport::FolderEntries;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

fs::path U8(const std::string& utf8) {
    return fs::u8path(utf8);
}

void MakeOld(const fs::path& path, bool folder = false) {
    const HANDLE file =
        CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                    folder ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path.string();
    SYSTEMTIME longAgo{2020, 1, 3, 1, 12, 0, 0, 0};
    FILETIME time{};
    SystemTimeToFileTime(&longAgo, &time);
    EXPECT_NE(SetFileTime(file, nullptr, nullptr, &time), 0);
    CloseHandle(file);
}

// The name pattern of a save's new file, as the README gives it.
constexpr const char* kLeftoverInfix = ".ostrevan-save-";

const auto kKeepOld = [](std::string_view old) { return std::string(old); };

TEST(IniFileWindows, CzechFolderNamesReachTheDisk) {
    const TempFolder temporary;
    const std::string folder = temporary.Path() + "\\Nastavení přístroje Žďár";
    ASSERT_TRUE(fs::create_directory(U8(folder)));
    const std::string path = folder + "\\Ostrevan.ini";
    IniFile ini(path);
    ini.WriteString("Připojení", "Rozhraní", "Standardní COMx");
    ini.WriteInteger("Připojení", "Adresa", 7);
    EXPECT_EQ(ini.ReadString("Připojení", "Rozhraní", ""), "Standardní COMx");
    EXPECT_EQ(ini.ReadString("Připojení", "Adresa", ""), "7");
    // Windows-1250 bytes in the file, exactly as on Linux; no leftover beside it.
    EXPECT_EQ(ReadBytes(U8(path)),
              "[P\xF8ipojen\xED]\r\nRozhran\xED=Standardn\xED COMx\r\nAdresa=7\r\n");
    EXPECT_EQ(FolderEntries(U8(folder)), std::vector<std::string>{"Ostrevan.ini"});
}

// A copy of this program started with kWriteBesideItself set writes one setting where the
// program keeps its settings, and ends before any test runs.
constexpr const wchar_t* kWriteBesideItself = L"OSTREVAN_TEST_WRITE_SETTINGS_BESIDE_ITSELF";
const bool wroteBesideItself = [] {
    if (GetEnvironmentVariableW(kWriteBesideItself, nullptr, 0) == 0) {
        return false;
    }
    IniFile(SettingsFilePath()).WriteString("Test", "Kde", "vedle programu");
    std::exit(0);
}();

// In a folder of the test's own, not the build's: a copy of the program there, started with
// its current folder elsewhere.
TEST(IniFileWindows, SettingsFileLiesBesideTheExecutableWhateverTheCurrentFolder) {
    ASSERT_FALSE(wroteBesideItself);
    wchar_t module[MAX_PATH * 4] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, module, MAX_PATH * 4), 0u);
    const TempFolder installed;
    const TempFolder elsewhere;
    const fs::path copy = U8(installed.Path()) / "program.exe";
    ASSERT_TRUE(fs::copy_file(fs::path(module), copy));

    std::wstring commandLine = L"\"" + copy.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_NE(SetEnvironmentVariableW(kWriteBesideItself, L"1"), 0);
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       U8(elsewhere.Path()).wstring().c_str(), &startup, &process);
    SetEnvironmentVariableW(kWriteBesideItself, nullptr);
    ASSERT_NE(started, 0);
    // A limit for a hang, far above what the copy needs.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);

    EXPECT_EQ(ReadBytes(U8(installed.Path()) / "Ostrevan.ini"), "[Test]\r\nKde=vedle programu\r\n");
    EXPECT_TRUE(fs::is_empty(U8(elsewhere.Path())));
}

TEST(IniFileWindows, OnlyARegularFileWithinTheSizeBoundIsReadOrReplaced) {
    const TempFolder temporary;
    const std::string big = temporary.Path() + "\\big.ini";
    constexpr std::uintmax_t kOverSixteenMiB = (std::uintmax_t{16} << 20) + 1;
    WriteBytes(U8(big), "[A]\r\nx=1\r\n");
    fs::resize_file(U8(big), kOverSixteenMiB);
    const std::string folder = temporary.Path() + "\\folder.ini";
    fs::create_directory(U8(folder));
    // Named for this process: two test runs at once must not meet in one pipe.
    const std::string pipeName =
        "\\\\.\\pipe\\ostrevan-settings-test-" + std::to_string(GetCurrentProcessId());
    const HANDLE pipe = CreateNamedPipeW(U8(pipeName).wstring().c_str(), PIPE_ACCESS_DUPLEX,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 4, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);

    for (const std::string& path : {big, folder, pipeName, std::string("\\\\.\\NUL")}) {
        SCOPED_TRACE(path);
        std::string bytes;
        EXPECT_EQ(inifile::ReadRegularFile(path, bytes), inifile::ReadResult::Failed);
        EXPECT_FALSE(inifile::RewriteRegularFile(path, kKeepOld));
        EXPECT_EQ(IniFile(path).ReadString("A", "x", "default"), "default");
    }
    CloseHandle(pipe);
    EXPECT_EQ(fs::file_size(U8(big)), kOverSixteenMiB);
    EXPECT_TRUE(fs::is_directory(U8(folder)));
    EXPECT_EQ(FolderEntries(U8(temporary.Path())),
              (std::vector<std::string>{"big.ini", "folder.ini"}));

    std::string bytes;
    EXPECT_EQ(inifile::ReadRegularFile(temporary.Path() + "\\none.ini", bytes),
              inifile::ReadResult::Missing);
}

TEST(IniFileWindows, ReadOnlyFileIsNotReplacedAndTheErrorNamesIt) {
    const TempFolder temporary;
    const std::string path = temporary.Path() + "\\Ostrevan.ini";
    WriteBytes(U8(path), "[A]\r\nx=1\r\n");
    ASSERT_NE(SetFileAttributesW(U8(path).wstring().c_str(), FILE_ATTRIBUTE_READONLY), 0);
    IniFile ini(path);
    try {
        ini.WriteString("A", "x", "2");
        ADD_FAILURE() << "the write did not fail";
    } catch (const EIniFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
    EXPECT_EQ(ReadBytes(U8(path)), "[A]\r\nx=1\r\n");
    SetFileAttributesW(U8(path).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FolderEntries(U8(temporary.Path())), std::vector<std::string>{"Ostrevan.ini"});

    const std::string nowhere = temporary.Path() + "\\missing folder\\Ostrevan.ini";
    EXPECT_THROW(IniFile(nowhere).WriteString("A", "x", "1"), EIniFileError);
}

// A kill between the new file and its replacement leaves that file behind under a name of
// our own; the next save removes it once it is old, and never anything else.
TEST(IniFileWindows, OldLeftoversOfOursAreRemovedByALaterSave) {
    const TempFolder temporary;
    const fs::path folder = U8(temporary.Path());
    const std::string prefix = std::string("Ostrevan.ini") + kLeftoverInfix;
    WriteBytes(folder / "Ostrevan.ini", "[A]\r\nx=1\r\n");
    const std::vector<std::string> removed = {prefix + "Ab12Cd", prefix + "zzzzzz"};
    const std::vector<std::string> kept = {
        "Ostrevan.ini.k3J9aQ",                                // no name of ours
        prefix + "Ab12C",                                     // too short for ours
        prefix + "Ab12C-",                                    // not what the unique part is made of
        std::string("Other.ini") + kLeftoverInfix + "Ab12Cd", // another file's
        prefix + "Folder",                                    // a folder
        prefix + "Young1",                                    // a save that may be running now
    };
    for (const std::string& name : removed) {
        WriteBytes(folder / name, "x");
        MakeOld(folder / name);
    }
    for (const std::string& name : kept) {
        if (name == prefix + "Folder") {
            fs::create_directory(folder / name);
            MakeOld(folder / name, true);
        } else {
            WriteBytes(folder / name, "x");
            if (name != prefix + "Young1") {
                MakeOld(folder / name);
            }
        }
    }
    IniFile(temporary.Path() + "\\Ostrevan.ini").WriteString("A", "y", "2");
    EXPECT_EQ(ReadBytes(folder / "Ostrevan.ini"), "[A]\r\nx=1\r\ny=2\r\n");
    std::vector<std::string> expected = kept;
    expected.push_back("Ostrevan.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder), expected);
}

} // namespace
} // namespace ostrevan
