#include "data/IniFile.h"
#include "text/Cp1250.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace ostrevan {
namespace {

using testsupport::FileSizeLimit;
using testsupport::FolderEntries;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

class IniFileTest : public testsupport::SettingsFolderTest {
protected:
    void WriteIni(const std::string& utf8) { WriteBytes(iniPath_, text::EncodeCp1250(utf8)); }
    std::string IniText() { return text::DecodeCp1250(ReadBytes(iniPath_)); }
};

TEST_F(IniFileTest, LookupFollowsProfileConventions) {
    WriteIni("; settings\r\n"
             "orphan=before any section\r\n"
             "[Připojení]\r\n"
             "Rozhraní = COMx \r\n"
             "a line without equals\r\n"
             ";Adresa=5\r\n"
             "Adresa=7\r\n"
             "ADRESA=8\r\n"
             "Prázdný=\r\n"
             "Rovnice=a=b\r\n"
             "[připojení]\r\n"
             "Rychlost=1200\r\n"
             "[ Jiný ]\r\n"
             "Adresa=99\r\n"
             "\tTab\t=\tx y\t\r\n");
    const IniFile ini(iniPath_);
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Připojení", "Rozhraní", "COMx"},
        {"PŘIPOJENÍ", "ROZHRANÍ", "COMx"},
        {"Připojení", "Adresa", "7"}, // the comment above it is no key; first match wins
        {"Připojení", "Prázdný", ""},
        {"Připojení", "Rovnice", "a=b"},
        {"Připojení", "a line without equals", "<fallback>"},
        {"Připojení", "Rychlost", "<fallback>"}, // only the first section of a name counts
        {"Připojení", "orphan", "<fallback>"},
        {"Jiný", "Adresa", "99"},
        {"Jiný", "Tab", "x y"},
        {"Jiný", "Rozhraní", "<fallback>"},
        {"Chybí", "Adresa", "<fallback>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<fallback>"), c.expected)
            << c.section << " / " << c.key;
    }
    EXPECT_EQ(IniFile(folder_ + "/missing.ini").ReadString("A", "B", "x"), "x");
}

TEST_F(IniFileTest, WritesKeepEveryOtherLineByteForByte) {
    WriteIni("; Ostrevan settings\n"
             "\n"
             "[Vlastní]\n"
             "  klíč  =  hodnota  \n"
             "garbage line without equals\n"
             "[Připojení]\n"
             "   Rozhraní   =   COMx\n"
             "; a comment inside\n"
             "Adresa=5\n"
             "\n"
             "; about the next one\n"
             "[KX-204]\n"
             "Bázová adresa = 768");
    IniFile ini(iniPath_);
    ini.WriteString("PŘIPOJENÍ", "Adresa", "9");
    ini.WriteString("Připojení", "Rychlost", "19200");
    ini.WriteString("KX-204", "UDP", "1");
    ini.WriteString("KX-330", "IP adresa", "127.0.0.5");
    EXPECT_EQ(IniText(), "; Ostrevan settings\n"
                         "\n"
                         "[Vlastní]\n"
                         "  klíč  =  hodnota  \n"
                         "garbage line without equals\n"
                         "[Připojení]\n"
                         "   Rozhraní   =   COMx\n"
                         "; a comment inside\n"
                         "Adresa=9\n"
                         "Rychlost=19200\n"
                         "\n"
                         "; about the next one\n"
                         "[KX-204]\n"
                         "Bázová adresa = 768\n"
                         "UDP=1\n"
                         "\n"
                         "[KX-330]\n"
                         "IP adresa=127.0.0.5\n");
}

TEST_F(IniFileTest, FirstWriteCreatesTheFileAndEachKeyLandsAtOnce) {
    IniFile ini(iniPath_);
    EXPECT_EQ(ini.ReadString("S", "A", "none"), "none");
    ini.WriteString("S", "A", "1");
    EXPECT_EQ(ReadBytes(iniPath_), "[S]\r\nA=1\r\n");
    ini.WriteInteger("S", "B", -2);
    EXPECT_EQ(ReadBytes(iniPath_), "[S]\r\nA=1\r\nB=-2\r\n");
    ini.WriteString("s", "a", "3");
    EXPECT_EQ(ReadBytes(iniPath_), "[S]\r\na=3\r\nB=-2\r\n");
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"Ostrevan.ini"});
}

// A full disk stops the write before the old file is replaced: it stays whole.
TEST_F(IniFileTest, FailedWriteLeavesTheFileAsItWas) {
    const std::string original = "[A]\r\nx=1\r\n";
    WriteBytes(iniPath_, original);
    IniFile ini(iniPath_);
    {
        FileSizeLimit fullDisk(original.size());
        EXPECT_THROW(ini.WriteString("A", "y", "2"), EIniFileError);
    }
    EXPECT_EQ(ReadBytes(iniPath_), original);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"Ostrevan.ini"});
}

TEST_F(IniFileTest, UnwritableLocationNamesTheFile) {
    WriteBytes(folder_ + "/plain", "not a folder");
    const std::string path = folder_ + "/plain/Ostrevan.ini";
    IniFile ini(path);
    try {
        ini.WriteString("A", "x", "1");
        FAIL() << "the write did not fail";
    } catch (const EIniFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
}

// A settings file that is a symbolic link is written where the link leads; the link stays.
TEST_F(IniFileTest, WritesThroughASymbolicLink) {
    const std::string stored = folder_ + "/stored.ini";
    WriteBytes(stored, "[A]\r\nx=1\r\n");
    std::filesystem::create_symlink("stored.ini", iniPath_);
    IniFile ini(iniPath_);
    ini.WriteString("A", "y", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(iniPath_));
    EXPECT_EQ(ReadBytes(stored), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(FolderEntries(folder_), (std::vector<std::string>{"Ostrevan.ini", "stored.ini"}));
}

// Root ignores file permissions, so a check of them runs as the user nobody in a forked
// child; without root privileges it runs as the current user.
void ExpectAsUnprivilegedUser(const std::function<bool()>& check) {
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    constexpr uid_t kNobody = 65534;
    EXPECT_EXIT(
        {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                ::_exit(2);
            }
            ::_exit(check() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A settings file without write permission is not replaced behind its owner's back, though
// its folder would allow a new file.
TEST_F(IniFileTest, ReadOnlyFileIsNotReplaced) {
    const std::string original = "[A]\r\nx=1\r\n";
    WriteBytes(iniPath_, original);
    ASSERT_EQ(::chmod(iniPath_.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    const auto refused = [this] {
        try {
            IniFile(iniPath_).WriteString("A", "y", "2");
            return false;
        } catch (const EIniFileError& error) {
            return std::string(error.what()) == "Unable to write to " + iniPath_;
        }
    };
    ExpectAsUnprivilegedUser(refused);
    EXPECT_EQ(ReadBytes(iniPath_), original);
}

// A writable file in a folder that takes no new file is still written, in place: otherwise
// the settings could never be saved there.
TEST_F(IniFileTest, WritableFileInALockedFolderIsWrittenInPlace) {
    WriteBytes(iniPath_, "[A]\r\nx=1\r\n");
    ASSERT_EQ(::chmod(iniPath_.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    const auto written = [this] {
        try {
            IniFile(iniPath_).WriteString("A", "y", "2");
            return true;
        } catch (const EIniFileError&) {
            return false;
        }
    };
    ExpectAsUnprivilegedUser(written);
    ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);
    EXPECT_EQ(ReadBytes(iniPath_), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(FolderEntries(folder_), (std::vector<std::string>{"Ostrevan.ini"}));
}

// Replacing a file that exists but cannot be read would lose it; a folder standing where
// the file should be is one such case that holds for root too.
TEST_F(IniFileTest, UnreadableExistingFileIsNotReplaced) {
    std::filesystem::create_directory(iniPath_);
    IniFile ini(iniPath_);
    EXPECT_EQ(ini.ReadString("A", "x", "none"), "none");
    EXPECT_THROW(ini.WriteString("A", "x", "1"), EIniFileError);
    EXPECT_TRUE(std::filesystem::is_directory(iniPath_));
}

} // namespace
} // namespace ostrevan
