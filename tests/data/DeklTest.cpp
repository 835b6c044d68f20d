/*
 * Tests the module record TData: the ResetData and MakeDefaultModuleConfig defaults, then
 * LoadSettings and SaveSettings against a Windows-1250 INI file. The file sits in a scratch folder
 * that SettingsFolderTest provides as folder_ and iniPath_. Loads are checked by tables of file
 * texts, each with the fields it should change from the defaults. Saves are checked by comparing
 * the bytes on disk with a reference file that IniFile builds from the expected key writes in
 * order. On POSIX a file size limit makes a save fail part way, which shows both the write order
 * and that each key reaches disk when written.
 */
#include "data/Dekl.h"
#include "data/IniFile.h"
#include "text/Cp1250.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ostrevan {
namespace {

#ifndef _WIN32
using testsupport::FileSizeLimit;
#endif
using testsupport::FolderEntries;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Section and key names shared by the save tables, written here in UTF-8 like the rest of the test
// text.
constexpr const char* kConn = "Připojení";
constexpr const char* kIface = "Rozhraní";

// A freshly reset record, the baseline that every load case and comparison starts from.
TData Defaults() {
    TData data;
    ResetData(&data);
    return data;
}

TEST(ResetData, PutsEveryFieldButModuleNameToItsDefault) {
    TData data;
    // Every field first gets a non-default value, so a field that the reset skips fails its check
    // below.
    data.InterfaceType = 4;
    data.ModuleAddress = 9;
    data.BaudRate = 115200;
    data.Parity = 2;
    data.IsaBaseAddress = 0x280;
    data.ComPort = 4;
    data.IpAddress = "127.0.0.5";
    data.UdpPort = 1;
    data.UdpTimeout = 1;
    data.IpVersion = 6;
    data.EuartIndex = 3;
    data.StatusText = "V pořádku";
    data.Handle = 77;
    data.Connected = 1;
    data.ModuleName = "QV-815A v3.00";
    data.FirmwareVersion = 300;
    data.DriverParams.fill(5);
    data.Config.Address = 9;
    data.Config.OutputNegation = {0, 0, 0, 0};

    ResetData(&data);

    EXPECT_EQ(data.InterfaceType, 0);
    EXPECT_EQ(data.ModuleAddress, 1);
    EXPECT_EQ(data.BaudRate, 9600u);
    EXPECT_EQ(data.Parity, 0);
    EXPECT_EQ(data.IsaBaseAddress, 0x300);
    EXPECT_EQ(data.ComPort, 1);
    EXPECT_EQ(data.IpAddress, "192.168.0.99");
    EXPECT_EQ(data.UdpPort, 5000u);
    EXPECT_EQ(data.UdpTimeout, 2000u);
    EXPECT_EQ(data.IpVersion, 4);
    EXPECT_EQ(data.EuartIndex, 0);
    EXPECT_EQ(data.StatusText, "Připojení modulu dosud neinicializováno");
    EXPECT_EQ(data.Handle, 0u);
    EXPECT_EQ(data.Connected, 0);
    // ModuleName keeps its value through the reset, while every other field returns to its
    // default.
    EXPECT_EQ(data.ModuleName, "QV-815A v3.00");
    EXPECT_EQ(data.FirmwareVersion, 0);
    EXPECT_EQ(data.DriverParams, DriverParamBlock{});
    EXPECT_EQ(data.Config, MakeDefaultModuleConfig());

    ResetData(nullptr); // must simply return
}

TEST(MakeDefaultModuleConfig, HoldsTheModuleDefaults) {
    const ModuleConfig config = MakeDefaultModuleConfig();
    EXPECT_EQ(config.Address, 1);
    EXPECT_EQ(config.BaudCode, 4);
    EXPECT_EQ(config.Parity, 0);
    EXPECT_EQ(config.Protocol, 0);
    // Output negation defaults to all bits set, unlike the all-zero initial state.
    EXPECT_EQ(config.OutputNegation, (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(config.InitialState, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(config.ValidityTime, 0);
}

class Settings : public testsupport::SettingsFolderTest {
protected:
    // Settings files are written here in UTF-8 and stored in Windows-1250, like the real one.
    void WriteIni(const std::string& utf8) { WriteBytes(iniPath_, text::EncodeCp1250(utf8)); }
};

// When there is no file, a load returns false and leaves the record untouched. Load and save both
// return false for a null record.
TEST_F(Settings, NothingToLoadKeepsTheDefaults) {
    TData data = Defaults();
    EXPECT_FALSE(LoadSettings(&data)); // no file at all
    EXPECT_EQ(data, Defaults());
    EXPECT_FALSE(LoadSettings(nullptr));
    EXPECT_FALSE(SaveSettings(nullptr));
    EXPECT_TRUE(FolderEntries(folder_).empty()) << "nothing may create the file but a save";
}

// Each case writes the file, loads into defaults and compares the whole record with the defaults
// plus the listed changes, so a field changed by mistake fails. If the interface key is missing or
// holds jkl, the load returns false and reads no other key. kx-204 and an empty name still load
// the other keys but leave InterfaceType at 0.
TEST_F(Settings, LoadCases) {
    const struct {
        const char* name;
        const char* file;
        bool loaded;
        std::function<void(TData&)> change; // what the load changes in the defaults
    } cases[] = {
        {"address without interface", "[Připojení]\r\nAdresa=7\r\n", false, [](TData&) {}},
        {"stored interface name jkl reads as none stored",
         "[Připojení]\r\nRozhraní=jkl\r\nAdresa=7\r\n[KX-330]\r\nIP adresa=127.0.0.5\r\n", false,
         [](TData&) {}},
        {"quoted values and hexadecimal with leading zeros",
         "[Připojení]\r\nRozhraní=\"KX-330\"\r\nAdresa=0x000000010\r\n"
         "Rychlost='19200'\r\n[KX-330]\r\nIP adresa='127.0.0.5'\r\n",
         true,
         [](TData& d) {
             d.InterfaceType = 4;
             // 0x000000010 is hexadecimal 10, so 16, despite the leading zeros. Quotes of either
             // kind are stripped from values.
             d.ModuleAddress = 16;
             d.BaudRate = 19200;
             d.IpAddress = "127.0.0.5";
         }},
        {"channel outside 0..3 kept as stored: the dialog checks it",
         "[Připojení]\r\nRozhraní=KX-340Q\r\n[KX-340Q]\r\nŘadič EUART=7\r\n", true,
         [](TData& d) {
             d.InterfaceType = 6;
             // Channel 7 is stored exactly as read, with no range check at load time.
             d.EuartIndex = 7;
         }},
        {"LAN converter",
         "[Připojení]\r\nRozhraní=KX-330\r\n[KX-330]\r\nIP adresa=127.0.0.5\r\n"
         "UDP port=6000\r\nUDP timeout=500\r\n",
         true,
         [](TData& d) {
             d.InterfaceType = 4;
             d.IpAddress = "127.0.0.5";
             d.UdpPort = 6000;
             d.UdpTimeout = 500;
         }},
        {"ISA name in lower case; other keys still read",
         "[Připojení]\r\nRozhraní=kx-204\r\nAdresa=9\r\nRychlost=19200\r\nParita=1\r\n"
         "[KX-204]\r\nBázová adresa=512\r\n[COMx]\r\nČíslo portu=3\r\n"
         "[KX-340Q]\r\nŘadič EUART=2\r\n",
         true,
         [](TData& d) {
             // kx-204 does not match KX-204, so InterfaceType stays 0. The sections of every
             // interface are still read.
             d.ModuleAddress = 9;
             d.BaudRate = 19200;
             d.Parity = 1;
             d.IsaBaseAddress = 512;
             d.ComPort = 3;
             d.EuartIndex = 2;
         }},
        {"address abc", "[Připojení]\r\nRozhraní=COMx\r\nAdresa=abc\r\n", true, [](TData&) {}},
        {"address 0x10", "[Připojení]\r\nRozhraní=COMx\r\nAdresa=0x10\r\n", true,
         [](TData& d) { d.ModuleAddress = 16; }},
        {"address 300 cut to its low byte", "[Připojení]\r\nRozhraní=COMx\r\nAdresa=300\r\n", true,
         [](TData& d) { d.ModuleAddress = 44; }},
        {"hexadecimal forms",
         "[Připojení]\r\nRozhraní=KX-310\r\nRychlost=0x1C200\r\n[KX-204]\r\n"
         "Bázová adresa=$200\r\n[COMx]\r\nČíslo portu=0x\r\n",
         true,
         [](TData& d) {
             // Both 0x and $ prefixes read as hexadecimal: 0x1C200 is 115200 and $200 is 512,
             // while a bare 0x leaves ComPort at its default 1. In the earlier cases, Adresa=300
             // is 0x12C and keeps only its low byte 0x2C, which is 44. Adresa=abc leaves the
             // address at 1.
             d.InterfaceType = 2;
             d.BaudRate = 115200;
             d.IsaBaseAddress = 0x200;
         }},
        {"names in other case, values with blanks",
         "[ PŘIPOJENÍ ]\r\n  ROZHRANÍ  =  Modbus COMx  \r\n adresa = 12\r\n", true,
         [](TData& d) {
             // Section and key names match regardless of case and surrounding blanks, and values
             // are trimmed, so "  Modbus COMx  " reads as type 5.
             d.InterfaceType = 5;
             d.ModuleAddress = 12;
         }},
        {"empty interface name still counts as stored",
         "[Připojení]\r\nRozhraní=\r\nAdresa=5\r\n[KX-330]\r\nIP adresa=\r\n", true,
         [](TData& d) {
             d.ModuleAddress = 5;
             // An empty stored value replaces the default IP address instead of falling back to
             // it.
             d.IpAddress = "";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni(c.file);
        TData data = Defaults();
        EXPECT_EQ(LoadSettings(&data), c.loaded);
        TData expected = Defaults();
        c.change(expected);
        EXPECT_EQ(data, expected);
    }
}

TEST_F(Settings, EveryInterfaceNameLoadsItsType) {
    const char* names[] = {"COMx",   "KX-204",      "KX-310", "KX-320",
                           "KX-330", "Modbus COMx", "KX-340Q"};
    // Each name's position in the array is the type it loads as. Starting from 9 shows that the
    // load sets the field rather than leaving it.
    for (int type = 0; type < 7; ++type) {
        WriteIni(std::string("[Připojení]\r\nRozhraní=") + names[type] + "\r\n");
        TData data = Defaults();
        data.InterfaceType = 9;
        ASSERT_TRUE(LoadSettings(&data));
        EXPECT_EQ(data.InterfaceType, type) << names[type];
    }
}

TEST_F(Settings, LoadLeavesIpVersionSixElseFour) {
    WriteIni("[Připojení]\r\nRozhraní=KX-330\r\n");
    // Load keeps IpVersion 6 and turns every other value tried here (5, 0 and 4) into 4.
    for (const auto& [before, after] : {std::pair{6, 6}, {5, 4}, {0, 4}, {4, 4}}) {
        TData data = Defaults();
        data.IpVersion = before;
        ASSERT_TRUE(LoadSettings(&data));
        EXPECT_EQ(data.IpVersion, after) << before;
    }
}

// Every stored field holds a value other than its default, so a key written from the wrong
// field shows.
TData SampleData(std::uint8_t type) {
    TData data = Defaults();
    // The interface type decides which section keys a save writes, as listed in SaveCases.
    data.InterfaceType = type;
    data.ModuleAddress = 17;
    data.BaudRate = 19200;
    data.Parity = 2;
    data.IsaBaseAddress = 0x280;
    data.ComPort = 3;
    data.IpAddress = "127.0.0.5";
    data.UdpPort = 6000;
    data.UdpTimeout = 500;
    data.EuartIndex = 3;
    return data;
}

// One expected key write, with section, key and value in UTF-8.
struct KeyWrite {
    std::string section;
    std::string key;
    std::string value;
};

struct SaveCase {
    std::uint8_t type;
    std::vector<KeyWrite> writes; // in the order a save must make them
};

// Lists the expected writes for SampleData per interface type: the interface name first, then that
// interface's own keys, then Adresa and Rychlost. Modbus COMx also writes Parita, after the port
// number. Types 7 and 255 are written exactly like type 0, as COMx. The KX-204 base address 0x280
// appears in decimal as 640.
std::vector<SaveCase> SaveCases() {
    const KeyWrite address{kConn, "Adresa", "17"};
    const KeyWrite rate{kConn, "Rychlost", "19200"};
    const KeyWrite comPort{"COMx", "Číslo portu", "3"};
    const std::vector<KeyWrite> asComPort{{kConn, kIface, "COMx"}, comPort, address, rate};
    return {
        {0, asComPort},
        {1, {{kConn, kIface, "KX-204"}, {"KX-204", "Bázová adresa", "640"}, address, rate}},
        {2, {{kConn, kIface, "KX-310"}, address, rate}},
        {3, {{kConn, kIface, "KX-320"}, address, rate}},
        {4,
         {{kConn, kIface, "KX-330"},
          {"KX-330", "IP adresa", "127.0.0.5"},
          {"KX-330", "UDP port", "6000"},
          {"KX-330", "UDP timeout", "500"},
          address,
          rate}},
        {5, {{kConn, kIface, "Modbus COMx"}, comPort, {kConn, "Parita", "2"}, address, rate}},
        {6, {{kConn, kIface, "KX-340Q"}, {"KX-340Q", "Řadič EUART", "3"}, address, rate}},
        {7, asComPort},
        {255, asComPort},
    };
}

// The file that the first count writes of a save leave behind, made in a folder of its own.
[[maybe_unused]] std::string
FileAfterWrites(const std::string& folder, const std::vector<KeyWrite>& writes, std::size_t count) {
    // The reference file shares the settings folder, so it is removed before and after use. That
    // way it starts empty and never counts in the folder entry checks.
    const std::string path = folder + "/reference.ini";
    std::filesystem::remove(path);
    IniFile reference(path);
    for (std::size_t i = 0; i < count; ++i) {
        reference.WriteString(writes[i].section, writes[i].key, writes[i].value);
    }
    const std::string bytes = ReadBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

#ifndef _WIN32 // a full disk is played by the file size limit of POSIX
// A save that fails at its n-th key leaves exactly the first n-1 keys on disk: that shows
// both the order of the writes and that each key lands on disk when it is written.
TEST_F(Settings, SaveWritesExactlyItsInterfaceKeysInOrder) {
    for (const SaveCase& c : SaveCases()) {
        SCOPED_TRACE("interface type " + std::to_string(c.type));
        TData data = SampleData(c.type);

        // A full save with no file present must produce, byte for byte, the file that all the
        // expected writes give.
        std::filesystem::remove(iniPath_);
        EXPECT_TRUE(SaveSettings(&data));
        EXPECT_EQ(ReadBytes(iniPath_), FileAfterWrites(folder_, c.writes, c.writes.size()));

        // For each key in turn, the file size is capped at what the earlier keys occupy, so that
        // key is the first write that cannot fit.
        for (std::size_t written = 0; written < c.writes.size(); ++written) {
            SCOPED_TRACE("failing at key " + c.writes[written].key);
            std::filesystem::remove(iniPath_);
            const std::string before = FileAfterWrites(folder_, c.writes, written);
            {
                FileSizeLimit fullDisk(before.size());
                try {
                    SaveSettings(&data);
                    ADD_FAILURE() << "the save did not fail";
                } catch (const EIniFileError& error) {
                    // The error message carries the full settings path.
                    EXPECT_EQ(std::string(error.what()), "Unable to write to " + iniPath_);
                }
            }
            EXPECT_EQ(ReadBytes(iniPath_), before);
            // If the first write fails, the folder stays empty. A later failure leaves only the
            // settings file, with no second file beside it.
            EXPECT_EQ(FolderEntries(folder_).size(), written == 0 ? 0u : 1u)
                << "a failed write left a stray file";
        }
    }
}
#endif

TEST_F(Settings, SaveLeavesTheOtherInterfacesKeysAsTheyWere) {
    // Every interface gets a value for every key, all different from SampleData. A save that
    // rewrites another interface's key would therefore show.
    const std::vector<KeyWrite> stored = {
        {kConn, kIface, "KX-310"},
        {kConn, "Adresa", "200"},
        {kConn, "Rychlost", "1200"},
        {kConn, "Parita", "1"},
        {"KX-204", "Bázová adresa", "512"},
        {"COMx", "Číslo portu", "7"},
        {"KX-330", "IP adresa", "127.9.9.9"},
        {"KX-330", "UDP port", "7000"},
        {"KX-330", "UDP timeout", "900"},
        {"KX-340Q", "Řadič EUART", "1"},
    };
    for (const SaveCase& c : SaveCases()) {
        SCOPED_TRACE("interface type " + std::to_string(c.type));
        std::filesystem::remove(iniPath_);
        // The same IniFile object is read after the save, so the checks rely on ReadString seeing
        // the save's changes.
        IniFile ini(iniPath_);
        for (const KeyWrite& w : stored) {
            ini.WriteString(w.section, w.key, w.value);
        }
        TData data = SampleData(c.type);
        ASSERT_TRUE(SaveSettings(&data));
        for (const KeyWrite& w : stored) {
            // A key keeps its stored value unless this type's save writes it; if several writes
            // match, the last one wins.
            std::string expected = w.value;
            for (const KeyWrite& written : c.writes) {
                if (written.section == w.section && written.key == w.key) {
                    expected = written.value;
                }
            }
            EXPECT_EQ(ini.ReadString(w.section, w.key, "<missing>"), expected) << w.key;
        }
    }
}

TEST_F(Settings, LoadGivesBackWhatTheLastSavesStored) {
    for (const SaveCase& c : SaveCases()) {
        SCOPED_TRACE("interface type " + std::to_string(c.type));
        std::filesystem::remove(iniPath_);
        TData saved = SampleData(c.type);
        ASSERT_TRUE(SaveSettings(&saved));
        TData loaded = Defaults();
        ASSERT_TRUE(LoadSettings(&loaded));
        // Types above 6 were saved as COMx, so they load back as 0.
        EXPECT_EQ(loaded.InterfaceType, c.type <= 6 ? c.type : 0);
        EXPECT_EQ(loaded.ModuleAddress, saved.ModuleAddress);
        EXPECT_EQ(loaded.BaudRate, saved.BaudRate);
    }

    // One run with the Modbus COM port, the next with the LAN converter: the third run gets
    // the LAN converter and still the COM port and parity of the first.
    std::filesystem::remove(iniPath_);
    TData first = SampleData(5);
    ASSERT_TRUE(SaveSettings(&first));
    TData second = Defaults();
    second.InterfaceType = 4;
    second.ModuleAddress = 33;
    second.BaudRate = 57600;
    second.IpAddress = "127.1.2.3";
    second.UdpPort = 6001;
    second.UdpTimeout = 501;
    ASSERT_TRUE(SaveSettings(&second));

    TData third = Defaults();
    ASSERT_TRUE(LoadSettings(&third));
    // The LAN converter save writes only its own section and the shared keys. The COM port and
    // parity from the first save therefore survive into the load.
    TData expected = second;
    expected.ComPort = first.ComPort;
    expected.Parity = first.Parity;
    EXPECT_EQ(third, expected);
}

// An address pasted with a line break and more lines after it: the next start reads the
// address, and nothing that followed the break became a key of its own.
TEST_F(Settings, ALineBreakInTheIpAddressAddsNothingToTheFile) {
    TData data = SampleData(4);
    data.IpAddress = "127.0.0.5\r\n[KX-204]\r\nBázová adresa=1";
    ASSERT_TRUE(SaveSettings(&data));
    TData loaded = Defaults();
    ASSERT_TRUE(LoadSettings(&loaded));
    // Only the text before the line break is read back. The default base address 0x300 and the
    // missing key show that the following lines were not stored as keys.
    EXPECT_EQ(loaded.IpAddress, "127.0.0.5");
    EXPECT_EQ(loaded.IsaBaseAddress, 0x300);
    EXPECT_EQ(IniFile(iniPath_).ReadString("KX-204", "Bázová adresa", "<missing>"), "<missing>");
}

TEST_F(Settings, CzechNamesAreWindows1250BytesOnDisk) {
    // Three saves in turn share one file. Sections and keys keep the order in which they were
    // first written, and the interface key is overwritten in place, so the last save leaves
    // KX-340Q.
    for (const std::uint8_t type : {std::uint8_t{5}, std::uint8_t{1}, std::uint8_t{6}}) {
        TData data = SampleData(type);
        ASSERT_TRUE(SaveSettings(&data));
    }
    EXPECT_EQ(ReadBytes(iniPath_), "[P\xF8ipojen\xED]\r\n"
                                   "Rozhran\xED=KX-340Q\r\n"
                                   "Parita=2\r\n"
                                   "Adresa=17\r\n"
                                   "Rychlost=19200\r\n"
                                   "\r\n"
                                   "[COMx]\r\n"
                                   "\xC8\xEDslo portu=3\r\n"
                                   "\r\n"
                                   "[KX-204]\r\n"
                                   "B\xE1zov\xE1 adresa=640\r\n"
                                   "\r\n"
                                   "[KX-340Q]\r\n"
                                   "\xD8"
                                   "adi\xE8 EUART=3\r\n");
}

// Folder permissions stop nothing for root, who runs the tests; a path through a regular
// file cannot be written by anyone.
TEST_F(Settings, UnwritableFolderRaisesTheErrorWithTheFullPath) {
    // A regular file named plain stands where the settings folder should be, so creating the
    // settings file fails for any user.
    WriteBytes(folder_ + "/plain", "not a folder");
    const std::string path = folder_ + "/plain/Ostrevan.ini";
    // Points SaveSettings and LoadSettings at the unreachable path for this test.
    SetSettingsFilePathForTests(path);
    TData data = SampleData(0);
    try {
        SaveSettings(&data);
        FAIL() << "the save did not fail";
    } catch (const EIniFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
    // A load from the unreachable path returns false instead of throwing.
    EXPECT_FALSE(LoadSettings(&data));
}

} // namespace
} // namespace ostrevan
