// Where the settings go on Linux when the program's folder is read-only to its user (a program
// installed for everyone): the user's own file, started from the folder's; and where the
// program can write beside itself, nothing changes. Permissions stop nothing for root, who
// runs the tests, so each case runs as the user nobody in a forked child.
#include "data/Dekl.h"
#include "data/IniFile.h"
#include "data/SettingsFileSeam.h"
#include "data/SettingsLocation.h"
#include "platform/UserFolder.h"
#include "support/ScopedEnvironmentVariable.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrevan {
namespace {

using testsupport::FolderEntries;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// Runs the steps as the user nobody; they return what went wrong, empty when nothing did.
// Without root privileges they run as the current user.
void ExpectAsNobody(const std::function<std::string()>& steps) {
    if (::geteuid() != 0) {
        EXPECT_EQ(steps(), "");
        return;
    }
    constexpr uid_t kNobody = 65534;
    EXPECT_EXIT(
        {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                ::_exit(2);
            }
            const std::string problems = steps();
            std::fputs(problems.c_str(), stderr);
            ::_exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

std::string Expect(bool condition, const std::string& what) {
    return condition ? "" : what + "\n";
}

// The program's folder and a home with the user's config folder in it; the program's folder
// takes no new file unless a case opens it, the home is the user's to write.
class SettingsPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(config_);
        ASSERT_EQ(::chmod(root_.Path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(program_.c_str(), 0555), 0);
        ASSERT_EQ(::chmod(config_.c_str(), 0777), 0);
        SetSettingsPlacesForTests(beside_, user_);
    }
    void TearDown() override {
        SetSettingsFilePathForTests("");
        std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
    }
    void WriteBeside(const std::string& text, mode_t mode) {
        ::chmod(program_.c_str(), 0755);
        WriteBytes(beside_, text::EncodeCp1250(text));
        ASSERT_EQ(::chmod(beside_.c_str(), mode), 0);
        ASSERT_EQ(::chmod(program_.c_str(), 0555), 0);
    }
    static TData Lan(std::uint8_t address) {
        TData data;
        data.InterfaceType = 4;
        data.IpAddress = "127.0.0.1";
        data.ModuleAddress = address;
        return data;
    }

    TempFolder root_{"ostrevan-places"};
    std::string program_ = MakeFolder(root_ / "program");
    std::string beside_ = program_ + "/Ostrevan.ini";
    std::string config_ = root_ / "home/.config";
    std::string user_ = config_ + "/ostrevan/";
    std::string userFile_ = user_ + "Ostrevan.ini";

private:
    static std::string MakeFolder(const std::string& path) {
        std::filesystem::create_directories(path);
        return path;
    }
};

// A read-only program folder without a settings file: the first save makes the user's own
// (its folder included, the user's alone), and from then on that file is the one read.
TEST_F(SettingsPlaces, ReadOnlyFolderKeepsTheSettingsInTheUsersFolder) {
    ExpectAsNobody([this] {
        std::string problems;
        problems += Expect(ProgramSettingsLocation().File == userFile_, "not the user's file");
        TData saved = Lan(7);
        SaveSettings(&saved);
        TData loaded;
        problems += Expect(LoadSettings(&loaded), "nothing loaded");
        problems += Expect(loaded.InterfaceType == 4 && loaded.ModuleAddress == 7 &&
                               loaded.IpAddress == "127.0.0.1",
                           "other settings loaded");
        return problems;
    });
    EXPECT_TRUE(FolderEntries(program_).empty());
    EXPECT_EQ(IniFile(userFile_).ReadString("Připojení", "Adresa", ""), "7");
    struct stat folder {};
    ASSERT_EQ(::stat(user_.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700U);
}

// The folder's file gives the defaults: read while the user has none, copied whole into the
// user's by the first save (another interface's keys included); after that, a change of the
// folder's file changes nothing for this user.
TEST_F(SettingsPlaces, TheFoldersFileGivesTheDefaultsOfTheFirstSave) {
    WriteBeside("[Připojení]\r\nRozhraní=KX-330\r\nAdresa=5\r\n[KX-330]\r\nIP adresa=127.0.0.2\r\n"
                "[KX-204]\r\nBázová adresa=816\r\n",
                0444);
    ExpectAsNobody([this] {
        std::string problems;
        TData data;
        problems += Expect(LoadSettings(&data) && data.ModuleAddress == 5 &&
                               data.IpAddress == "127.0.0.2" && data.IsaBaseAddress == 816,
                           "the folder's file not read");
        data.ModuleAddress = 9;
        SaveSettings(&data);
        return problems;
    });
    EXPECT_EQ(IniFile(userFile_).ReadString("KX-204", "Bázová adresa", ""), "816");
    EXPECT_EQ(IniFile(userFile_).ReadString("Připojení", "Adresa", ""), "9");
    EXPECT_EQ(IniFile(beside_).ReadString("Připojení", "Adresa", ""), "5");

    WriteBeside("[Připojení]\r\nRozhraní=KX-204\r\nAdresa=3\r\n", 0444);
    ExpectAsNobody([] {
        TData data;
        return Expect(LoadSettings(&data) && data.InterfaceType == 4 && data.ModuleAddress == 9,
                      "the user's file not the one read");
    });
}

// A folder file that this user may not read is no reason to fail: the user's own file starts
// empty, and the save goes through.
TEST_F(SettingsPlaces, AnUnreadableFolderFileLeavesTheUsersFileToStartEmpty) {
    WriteBeside("[Připojení]\r\nRozhraní=KX-204\r\nAdresa=5\r\n", 0600);
    ExpectAsNobody([this] {
        std::string problems;
        TData data;
        problems += Expect(!LoadSettings(&data), "an unreadable file read");
        data.ModuleAddress = 2;
        SaveSettings(&data);
        problems += Expect(LoadSettings(&data) && data.InterfaceType == 0, "no settings saved");
        return problems;
    });
    // Nothing of the folder's file, which nobody could read.
    EXPECT_EQ(IniFile(userFile_).ReadString("Připojení", "Rozhraní", ""), "COMx");
    EXPECT_EQ(IniFile(userFile_).ReadString("Připojení", "Adresa", ""), "2");
    EXPECT_EQ(ReadBytes(userFile_).find("KX-204"), std::string::npos);
}

// Wherever the program can write beside itself nothing changes, even with a file of the
// user's own: a writable folder, and a writable file in a read-only folder (rewritten in
// place); a read-only file in a writable folder still fails, naming that file.
TEST_F(SettingsPlaces, WhereTheProgramCanWriteBesideItselfNothingChanges) {
    std::filesystem::create_directories(user_);
    WriteBytes(userFile_, "[Připojení]\r\nRozhraní=KX-310\r\n");
    ASSERT_EQ(::chmod(user_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(userFile_.c_str(), 0666), 0);
    const std::string untouched = ReadBytes(userFile_);

    WriteBeside("[Připojení]\r\nRozhraní=KX-204\r\n", 0666);
    ExpectAsNobody([this] {
        TData data = Lan(11);
        SaveSettings(&data);
        return Expect(ProgramSettingsLocation().File == beside_, "not the folder's file");
    });
    EXPECT_EQ(IniFile(beside_).ReadString("Připojení", "Adresa", ""), "11");
    EXPECT_EQ(FolderEntries(program_), std::vector<std::string>{"Ostrevan.ini"});

    ASSERT_EQ(::chmod(beside_.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(program_.c_str(), 0777), 0);
    ExpectAsNobody([this] {
        TData data = Lan(12);
        try {
            SaveSettings(&data);
            return std::string("the read-only file was written\n");
        } catch (const EIniFileError& error) {
            return Expect(std::string(error.what()) == "Unable to write to " + beside_,
                          std::string("error: ") + error.what());
        }
    });
    EXPECT_EQ(IniFile(beside_).ReadString("Připojení", "Adresa", ""), "11");
    EXPECT_EQ(ReadBytes(userFile_), untouched);
}

// Where the user's folder cannot be written either, closing fails as before, naming the
// user's file, and nothing is left anywhere.
TEST_F(SettingsPlaces, BothPlacesUnwritableRaiseTheErrorWithTheUsersFile) {
    ASSERT_EQ(::chmod(config_.c_str(), 0555), 0);
    ExpectAsNobody([this] {
        TData data = Lan(7);
        try {
            SaveSettings(&data);
            return std::string("the save did not fail\n");
        } catch (const EIniFileError& error) {
            return Expect(std::string(error.what()) == "Unable to write to " + userFile_,
                          std::string("error: ") + error.what());
        }
    });
    EXPECT_TRUE(FolderEntries(program_).empty());
    EXPECT_TRUE(FolderEntries(config_).empty());
}

// The per-user folder itself: $XDG_CONFIG_HOME/ostrevan/ when that is absolute, else
// ~/.config/ostrevan/ (a relative XDG_CONFIG_HOME is ignored); a program folder that does not
// exist takes no file, so the user's file is the one.
TEST(UserSettingsFolder, FollowsXdgConfigHomeElseTheHome) {
    testsupport::ScopedEnvironmentVariable home("HOME", "/home/technik");
    testsupport::ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "/srv/nastaveni/");
    EXPECT_EQ(platform::UserSettingsFolder(), "/srv/nastaveni/ostrevan/");
    config.Set("nastaveni");
    EXPECT_EQ(platform::UserSettingsFolder(), "/home/technik/.config/ostrevan/");
    config.Clear();
    EXPECT_EQ(platform::UserSettingsFolder(), "/home/technik/.config/ostrevan/");

    const SettingsLocation location =
        LocateSettings("/nonexistent/program/Ostrevan.ini", "/home/technik/.config/ostrevan/");
    EXPECT_EQ(location.File, "/home/technik/.config/ostrevan/Ostrevan.ini");
    EXPECT_EQ(location.Defaults, "/nonexistent/program/Ostrevan.ini");
}

} // namespace
} // namespace ostrevan
