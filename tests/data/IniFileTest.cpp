// The settings file's text and its writes on every system: lookup as profiles have it, every
// other line kept byte for byte, what a value, key or section may hold, and the failures
// that need no system's own means to bring about.
#include "data/IniFile.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ostrevan {
namespace {

using testsupport::FolderEntries;
using testsupport::ReadBytes;
using testsupport::WriteBytes;
using IniFileTest = testsupport::IniFileFolderTest;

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
             "Citace = \"x y\" \r\n"
             "Apostrofy='z'\r\n"
             "Nepár=\"a'\r\n"
             "Jeden=\"\r\n"
             "Uvnitř=a \"b\" c\r\n"
             "Prázdné=\"\"\r\n"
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
        {"Připojení", "Citace", "x y"}, // one matching pair of quotes comes off
        {"Připojení", "Apostrofy", "z"},
        {"Připojení", "Nepár", "\"a'"},
        {"Připojení", "Jeden", "\""},
        {"Připojení", "Uvnitř", "a \"b\" c"},
        {"Připojení", "Prázdné", ""},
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

// A carriage return ends a value, so a file whose last line ends in returns reads the same
// before and after a write of another key ends that line.
TEST_F(IniFileTest, CarriageReturnEndsTheValue) {
    WriteIni("[A]\nk=5\r\nm=6\rseven\nn=8\r\r\r");
    IniFile ini(iniPath_);
    EXPECT_EQ(ini.ReadString("A", "k", "default"), "5");
    EXPECT_EQ(ini.ReadString("A", "m", "default"), "6");
    EXPECT_EQ(ini.ReadString("A", "n", "default"), "8");
    ini.WriteString("B", "j", "1");
    EXPECT_EQ(ini.ReadString("A", "n", "default"), "8");
    EXPECT_EQ(IniText(), "[A]\nk=5\r\nm=6\rseven\nn=8\r\r\r\n\n[B]\nj=1\n");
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

// Replacing a file that exists but cannot be read would lose it; a folder standing where
// the file should be is one such case that holds for root too.
TEST_F(IniFileTest, UnreadableExistingFileIsNotReplaced) {
    std::filesystem::create_directory(iniPath_);
    IniFile ini(iniPath_);
    EXPECT_EQ(ini.ReadString("A", "x", "none"), "none");
    EXPECT_THROW(ini.WriteString("A", "x", "1"), EIniFileError);
    EXPECT_TRUE(std::filesystem::is_directory(iniPath_));
}

// What follows a line break can never reach the file: the value, key or section name is cut
// at its first break, and nothing else of the file changes.
TEST_F(IniFileTest, LineBreaksNeverReachTheFile) {
    const struct {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        const char* file; // after the write into "[A]\r\nx=1\r\n"
    } cases[] = {
        {"address pasted with a line break", "A", "x", "127.0.0.5\r\n", "[A]\r\nx=127.0.0.5\r\n"},
        {"a whole section in the value", "A", "x", "127.0.0.5\r\n[KX-204]\r\nBázová adresa=1",
         "[A]\r\nx=127.0.0.5\r\n"},
        {"bare LF", "A", "x", "a\nb=2", "[A]\r\nx=a\r\n"},
        {"bare CR", "A", "x", "a\rb=2", "[A]\r\nx=a\r\n"},
        {"break first", "A", "x", "\n[B]", "[A]\r\nx=\r\n"},
        {"key name", "A", "y\r\n[B]\r\nz", "2", "[A]\r\nx=1\r\ny=2\r\n"},
        {"section name", "C\n[D]", "y", "2", "[A]\r\nx=1\r\n\r\n[C]\r\ny=2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni("[A]\r\nx=1\r\n");
        IniFile(iniPath_).WriteString(c.section, c.key, c.value);
        EXPECT_EQ(IniText(), c.file);
    }
}

// Blanks at either end and a pair of quotes around a value would not survive a read as they
// stand, so such values are stored inside quotes; every other value is stored as it is.
TEST_F(IniFileTest, ValuesComeBackAsTheyWereWritten) {
    const struct {
        const char* value;
        const char* stored;
    } cases[] = {
        {" a ", "\" a \""},         {"\"q\"", "\"\"q\"\""}, {"'q'", "\"'q'\""}, {"\"", "\""},
        {"a \"b\" c", "a \"b\" c"}, {"\"a'", "\"a'"},       {"", ""},           {"\t", "\"\t\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::filesystem::remove(iniPath_);
        IniFile ini(iniPath_);
        ini.WriteString("A", "x", c.value);
        EXPECT_EQ(ReadBytes(iniPath_), std::string("[A]\r\nx=") + c.stored + "\r\n");
        EXPECT_EQ(ini.ReadString("A", "x", "<missing>"), c.value);
    }
}

} // namespace
} // namespace ostrevan
