// Where the settings go on Windows when the program cannot write beside itself: the user's own
// %LOCALAPPDATA%\Ostrevan\Ostrevan.ini, by the same rule as on Linux. Wine run by root, which
// runs these tests, lets every folder that exists take a new file (it enforces no folder
// rights): a program folder that does not exist stands for one that takes no new file, which
// is what the rule asks of the system. A file held open by another program without sharing
// is the one Windows cannot read.
#include "data/Dekl.h"
#include "data/IniFile.h"
#include "data/SettingsFileSeam.h"
#include "data/SettingsLocation.h"
#include "platform/UserFolder.h"
#include "support/ScopedEnvironmentVariable.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <windows.h>

namespace ostrevan {
namespace {

namespace fs = std::filesystem;
using testsupport::FolderEntries;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

fs::path U8(const std::string& utf8) {
    return fs::u8path(utf8);
}

class SettingsPlacesWindows : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(U8(program_));
        SetSettingsPlacesForTests(beside_, platform::UserSettingsFolder());
    }
    void TearDown() override { SetSettingsFilePathForTests(""); }
    static TData Lan(std::uint8_t address) {
        TData data;
        data.InterfaceType = 4;
        data.IpAddress = "127.0.0.1";
        data.ModuleAddress = address;
        return data;
    }

    TempFolder root_{"ostrevan-places"};
    testsupport::ScopedEnvironmentVariable localAppData_{"LOCALAPPDATA", root_ / "Local"};
    std::string program_ = root_ / "Program Files/Ostrevan";
    std::string beside_ = program_ + "/Ostrevan.ini";
    std::string userFile_ = root_ / "Local\\Ostrevan\\Ostrevan.ini";
};

TEST_F(SettingsPlacesWindows, TheUsersFolderIsInLocalAppData) {
    EXPECT_EQ(platform::UserSettingsFolder(), root_ / "Local\\Ostrevan\\");
}

// A writable folder keeps its file, though the user has one of their own.
TEST_F(SettingsPlacesWindows, AWritableFolderKeepsTheFileBesideTheProgram) {
    fs::create_directories(U8(root_ / "Local/Ostrevan"));
    WriteBytes(U8(userFile_), "[Připojení]\r\nRozhraní=KX-310\r\n");
    TData data = Lan(4);
    SaveSettings(&data);
    EXPECT_EQ(IniFile(beside_).ReadString("Připojení", "Adresa", ""), "4");
    EXPECT_EQ(ReadBytes(U8(userFile_)), "[Připojení]\r\nRozhraní=KX-310\r\n");
}

// A folder that takes no new file: the user's own file, made with its folder on the first save
// and read from then on.
TEST_F(SettingsPlacesWindows, AFolderThatTakesNoFileKeepsTheSettingsInLocalAppData) {
    fs::remove_all(U8(program_));
    TData saved = Lan(7);
    SaveSettings(&saved);
    TData loaded;
    EXPECT_TRUE(LoadSettings(&loaded));
    EXPECT_EQ(loaded.ModuleAddress, 7);
    EXPECT_EQ(loaded.IpAddress, "127.0.0.1");
    EXPECT_EQ(IniFile(userFile_).ReadString("Připojení", "Rozhraní", ""), "KX-330");
    EXPECT_FALSE(fs::exists(U8(program_)));
}

// A settings file that another program holds without sharing cannot be read: the defaults
// stand, and since the folder is writable the save fails there, naming it, as before.
TEST_F(SettingsPlacesWindows, AnUnreadableFolderFileGivesTheDefaultsAndItsOwnError) {
    WriteBytes(U8(beside_), "[Připojení]\r\nRozhraní=KX-204\r\nAdresa=5\r\n");
    const HANDLE holder = CreateFileW(U8(beside_).wstring().c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    TData data;
    EXPECT_FALSE(LoadSettings(&data));
    EXPECT_EQ(data.ModuleAddress, 1);
    try {
        SaveSettings(&data);
        ADD_FAILURE() << "a file held by another program was written";
    } catch (const EIniFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + beside_);
    }
    CloseHandle(holder);
    EXPECT_FALSE(fs::exists(U8(userFile_)));
}

// A read-only file in a writable folder still fails, naming that file.
TEST_F(SettingsPlacesWindows, AReadOnlyFileInAWritableFolderStillFails) {
    WriteBytes(U8(beside_), "[Připojení]\r\nRozhraní=KX-204\r\n");
    ASSERT_NE(SetFileAttributesW(U8(beside_).wstring().c_str(), FILE_ATTRIBUTE_READONLY), 0);
    TData data = Lan(2);
    EXPECT_THROW(SaveSettings(&data), EIniFileError);
    SetFileAttributesW(U8(beside_).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(fs::exists(U8(userFile_)));
}

// Both places unwritable: the error names the user's file, and nothing is made.
TEST_F(SettingsPlacesWindows, BothPlacesUnwritableRaiseTheErrorWithTheUsersFile) {
    fs::remove_all(U8(program_));
    WriteBytes(U8(root_ / "Local"), "a file where the folder should be");
    TData data = Lan(3);
    try {
        SaveSettings(&data);
        ADD_FAILURE() << "the save did not fail";
    } catch (const EIniFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + userFile_);
    }
    EXPECT_EQ(FolderEntries(U8(root_.Path())),
              (std::vector<std::string>{"Local", "Program Files"}));
    EXPECT_TRUE(FolderEntries(U8(root_ / "Program Files")).empty());
}

} // namespace
} // namespace ostrevan
