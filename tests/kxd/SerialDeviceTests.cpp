// Opening a serial device: which device a COM number opens (KXD_COM<n>, the mapping files of
// the user and beside the libraries, the default), the codes and texts of a device that is missing,
// busy or not permitted, and the list of serial devices.
#include "DriverSession.h"
#include "PtyModule.h"

#include "driver/KxdApi.h"
#include "kxd/ComPortMap.h"
#include "kxd/ErrorTexts.h"
#include "kxd/SerialLine.h"
#include "kxd/SerialPortList.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrevan::kxd::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kTorlinkCom = 0;

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

DriverParamBlock Port(int n) {
    DriverParamBlock params{};
    params[0] = n;
    return params;
}

TEST(PortMapFile, ReadsComLinesAndPassesOverTheRest) {
    const PortMap map = ParsePortMap("\xEF\xBB\xBF; serial adapters\r\n"
                                     "[ports]\r\n"
                                     "  com3 = /dev/ttyUSB0  \r\n"
                                     "COM3=/dev/ttyUSB1\n"
                                     "COM12=\"/dev/serial/by-id/usb-Example RS485\"\n"
                                     "# COM4=/dev/ttyACM0\n"
                                     "COM0=/dev/ttyS9\n"
                                     "COMX=/dev/ttyS9\n"
                                     "COM5=\n"
                                     "COM7");
    EXPECT_EQ(map, (PortMap{{3, "/dev/ttyUSB0"}, {12, "/dev/serial/by-id/usb-Example RS485"}}));
}

// Read as the settings file is: a FIFO would hold the opening connection up for as long as
// nobody writes to it, a folder is no file at all.
TEST(PortMapFile, FifoOrFolderOfThatNameReadsAsNoFile) {
    const testsupport::TempFolder fifoFolder;
    ASSERT_EQ(::mkfifo((fifoFolder / std::string(kPortMapFileName)).c_str(), 0600), 0);
    const testsupport::TempFolder folderFolder;
    fs::create_directory(folderFolder / std::string(kPortMapFileName));
    for (const auto* folder : {&fifoFolder, &folderFolder}) {
        const ComDevice device = ComPortDevice(2, {folder->Path() + "/"});
        EXPECT_EQ(device.path, "/dev/ttyS1");
        EXPECT_EQ(device.source, PortSource::Default);
    }
}

// The user's own file is read before the one beside the libraries: its line for a port wins,
// the other file still names the ports it alone names, and each device keeps its file.
TEST(PortMapFile, TheUsersFileComesFirstAndEachLineKeepsItsFile) {
    const testsupport::TempFolder user;
    const testsupport::TempFolder beside;
    const std::string userFile = user / std::string(kPortMapFileName);
    const std::string besideFile = beside / std::string(kPortMapFileName);
    WriteFile(userFile, "COM3=/dev/users-adapter\n");
    WriteFile(besideFile, "COM3=/dev/shipped-adapter\nCOM4=/dev/other-adapter\n");
    const std::vector<std::string> folders{user.Path() + "/", beside.Path() + "/"};

    const MappedPorts ports = ReadPortMaps(folders);
    ASSERT_EQ(ports.size(), 2U);
    EXPECT_EQ(ports.at(3).path, "/dev/users-adapter");
    EXPECT_EQ(ports.at(3).mapFile, userFile);
    EXPECT_EQ(ports.at(4).path, "/dev/other-adapter");
    EXPECT_EQ(ports.at(4).mapFile, besideFile);

    const ComDevice device = ComPortDevice(4, folders);
    EXPECT_EQ(device.source, PortSource::MappingFile);
    EXPECT_EQ(device.mapFile, besideFile);
}

// The user's folder is the settings' one: $XDG_CONFIG_HOME/ostrevan/, else ~/.config/ostrevan/;
// a relative XDG_CONFIG_HOME is no folder at all.
TEST(PortMapFile, FoldersAreTheUsersOwnThenTheLibraries) {
    const ScopedEnv home("HOME", "/home/technik");
    ScopedEnv config("XDG_CONFIG_HOME", "/srv/konfigurace");
    EXPECT_EQ(MapFolders("/usr/lib/ostrevan/"),
              (std::vector<std::string>{"/srv/konfigurace/ostrevan/", "/usr/lib/ostrevan/"}));
    config.Set("relative/config");
    EXPECT_EQ(MapFolders("/usr/lib/ostrevan/"),
              (std::vector<std::string>{"/home/technik/.config/ostrevan/", "/usr/lib/ostrevan/"}));
    config.Clear();
    EXPECT_EQ(MapFolders("/usr/lib/ostrevan/"),
              (std::vector<std::string>{"/home/technik/.config/ostrevan/", "/usr/lib/ostrevan/"}));
}

// A copy of a serial library in a folder of its own, loaded from there, with the mapping file
// beside it: the library finds the file through its own location.
class LibraryCopy {
public:
    explicit LibraryCopy(const std::string& base) {
        const std::string copy = folder_ / (base + ".DLL");
        fs::copy_file(KXD_BIN_DIR "/" + base + ".DLL", copy);
        library_ = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ != nullptr) {
            init_ = reinterpret_cast<KxdInitValueFn>(::dlsym(library_, (base + "_Init").c_str()));
            done_ = reinterpret_cast<KxdDoneFn>(::dlsym(library_, (base + "_Done").c_str()));
        }
    }
    ~LibraryCopy() {
        if (library_ != nullptr) {
            ::dlclose(library_);
        }
    }
    LibraryCopy(const LibraryCopy&) = delete;
    LibraryCopy& operator=(const LibraryCopy&) = delete;

    bool Ok() const { return init_ != nullptr && done_ != nullptr; }
    void Map(const std::string& lines) const {
        WriteFile(folder_ / std::string(kPortMapFileName), lines);
    }
    // The result of _Init; a connection that opened is closed again at once.
    std::int32_t Open(int port) const {
        std::uint32_t handle = 0;
        const std::int32_t result = init_(&handle, port);
        if (result == 0) {
            done_(&handle);
        }
        return result;
    }

private:
    testsupport::TempFolder folder_{"kxd-copy"};
    void* library_ = nullptr;
    KxdInitValueFn init_ = nullptr;
    KxdDoneFn done_ = nullptr;
};

TEST(PortMapFile, LibraryOpensTheFileEntryAndTheVariableWins) {
    for (const std::string base : {"KXDCOM", "KXDMCOM"}) {
        SCOPED_TRACE(base);
        PtyModule module(ModuleConfig{});
        LibraryCopy library(base);
        ASSERT_TRUE(library.Ok());
        // COM200 and COM201 would be /dev/ttyS199 and /dev/ttyS200, which no machine has.
        library.Map("COM200=" + module.DeviceName() + "\nCOM201=/nonexistent/tty\n");
        EXPECT_EQ(library.Open(200), 0);
        EXPECT_EQ(library.Open(201), code::kDeviceMissing);
        const ScopedEnv variable("KXD_COM201", module.DeviceName());
        EXPECT_EQ(library.Open(201), 0);
    }
}

// A library installed for everyone reads the user's own mapping file first.
TEST(PortMapFile, LibraryOpensTheUsersEntryBeforeTheOneBesideIt) {
    for (const std::string base : {"KXDCOM", "KXDMCOM"}) {
        SCOPED_TRACE(base);
        PtyModule module(ModuleConfig{});
        LibraryCopy library(base);
        ASSERT_TRUE(library.Ok());
        library.Map("COM202=/nonexistent/tty\n");
        const testsupport::TempFolder config;
        const ScopedEnv variable("XDG_CONFIG_HOME", config.Path());
        EXPECT_EQ(library.Open(202), code::kDeviceMissing);
        fs::create_directory(config / "ostrevan");
        WriteFile(config / "ostrevan/KXDPORTS.INI", "COM202=" + module.DeviceName() + "\n");
        EXPECT_EQ(library.Open(202), 0);
    }
}

TEST(SerialDevice, MissingDeviceNamesItAndTheMappingFile) {
    const ScopedEnv variable("KXD_COM9", "/nonexistent/tty");
    DriverSession session(kTorlinkCom);
    const std::int32_t code = session.Init(Port(9));
    EXPECT_EQ(code, code::kDeviceMissing);
    EXPECT_EQ(session.Text(static_cast<std::uint32_t>(code)),
              "COM9: zařízení /nonexistent/tty nenalezeno; zapište COM9=zařízení do "
              "KXDPORTS.INI u programu");
}

TEST(SerialDevice, DeviceHeldByAnotherProgramIsBusyUntilItLetsGo) {
    PtyModule module(ModuleConfig{});
    const ScopedEnv variable("KXD_COM4", module.DeviceName());
    auto holder = SerialLine::Open(module.DeviceName());
    ASSERT_TRUE(holder);
    {
        DriverSession session(kTorlinkCom);
        const std::int32_t code = session.Init(Port(4));
        EXPECT_EQ(code, code::kDeviceBusy);
        EXPECT_EQ(session.Text(static_cast<std::uint32_t>(code)),
                  "COM4 (" + module.DeviceName() +
                      ") používá jiný program; zavřete jej a připojte se znovu");
    }
    holder.reset();
    DriverSession session(kTorlinkCom);
    EXPECT_EQ(session.Init(Port(4)), 0);
}

// The text of an _Init made by a child process as the user nobody when the test runs as root
// (root may open any file), as the user itself otherwise: "<code>\n<text>".
std::string InitAsUnprivilegedUser(int port) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) {
        return "pipe failed";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const bool dropped = ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 &&
                                                  ::setgid(65534) == 0 && ::setuid(65534) == 0);
        std::string result = "could not drop root";
        if (dropped) {
            DriverSession session(kTorlinkCom);
            const std::int32_t code = session.Init(Port(port));
            result = std::to_string(code) + "\n" + session.Text(static_cast<std::uint32_t>(code));
        }
        (void)!::write(pipe[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string result;
    std::array<char, 256> chunk{};
    for (ssize_t n; (n = ::read(pipe[0], chunk.data(), chunk.size())) > 0;) {
        result.append(chunk.data(), static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return result;
}

TEST(SerialDevice, DeviceWithoutPermissionNamesItsGroup) {
    const testsupport::TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string device = folder / "ttyUSB7";
    WriteFile(device, "");
    // As root the device goes to the group of serial ports, as udev gives it; a user keeps
    // it in a group of their own.
    if (const group* dialout = ::getgrnam("dialout"); dialout != nullptr && ::geteuid() == 0) {
        ASSERT_EQ(::chown(device.c_str(), 0, dialout->gr_gid), 0);
    }
    ASSERT_EQ(::chmod(device.c_str(), 0), 0);
    struct stat info {};
    ASSERT_EQ(::stat(device.c_str(), &info), 0);
    const group* owner = ::getgrgid(info.st_gid);
    ASSERT_NE(owner, nullptr);
    ASSERT_STRNE(owner->gr_name, "root") << "a user whose own group is root";

    const ScopedEnv variable("KXD_COM6", device);
    const std::string result = InitAsUnprivilegedUser(6);
    // Whether the device's path fits the text depends on the temporary folder's.
    EXPECT_EQ(result.substr(0, result.find(' ')),
              std::to_string(code::kDeviceNotPermitted) + "\nBez");
    const std::string remedy =
        ": přidejte uživatele do skupiny " + std::string(owner->gr_name) + " a znovu se přihlaste";
    EXPECT_TRUE(result.ends_with(remedy)) << result;
}

TEST(SerialDevice, TextsLeaveOutWhatDoesNotFitTheProgramsBuffer) {
    const std::string longDevice =
        "/dev/serial/by-id/usb-Example_Corporation_USB-RS485_Cable_FT9X3ZQA-if00-port0";
    struct Case {
        int code;
        DeviceFault fault;
        std::string text;
    };
    const std::vector<Case> cases{
        {code::kDeviceMissing,
         {code::kDeviceMissing, 3, longDevice, ""},
         "COM3: zařízení nenalezeno; zapište COM3=zařízení do KXDPORTS.INI u programu"},
        {code::kDeviceBusy,
         {code::kDeviceBusy, 3, longDevice, ""},
         "Port COM3 používá jiný program; zavřete jej a připojte se znovu"},
        {code::kDeviceNotPermitted,
         {code::kDeviceNotPermitted, 3, longDevice, "dialout"},
         "Bez oprávnění k portu COM3: přidejte uživatele do skupiny dialout a znovu se přihlaste"},
        {code::kDeviceNotPermitted,
         {code::kDeviceNotPermitted, 3, "/dev/ttyUSB0", "root"},
         "Bez oprávnění k /dev/ttyUSB0: přístup k zařízení musí povolit správce systému"},
        // The adapter pulled out: the device named wherever it fits, the port at least.
        {code::kDeviceDisconnected,
         {code::kDeviceDisconnected, 3, "/dev/ttyUSB0", ""},
         "COM3: převodník /dev/ttyUSB0 byl odpojen; zapojte jej a inicializujte připojení znovu"},
        {code::kDeviceDisconnected,
         {code::kDeviceDisconnected, 3, longDevice, ""},
         "Převodník " + longDevice + " byl odpojen"},
        {code::kDeviceDisconnected,
         {code::kDeviceDisconnected, 3, longDevice + "-and-a-name-longer-still", ""},
         "COM3: převodník byl odpojen; zapojte jej a inicializujte připojení znovu"},
        // The fault of another code says nothing about this one.
        {code::kDeviceBusy,
         {code::kDeviceMissing, 3, "/dev/ttyUSB0", ""},
         "Sériový port používá jiný program; zavřete jej a připojte se znovu"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kxd::DeviceFaultText(c.code, c.fault), c.text);
    }
}

class DeviceTree {
public:
    DeviceTree() {
        fs::create_directories(root_ / "dev/serial/by-id");
        for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyUSB0", "ttyACM0", "ttyprintk"}) {
            WriteFile(root_ / ("dev/" + std::string(name)), "");
        }
        fs::create_symlink("../../ttyUSB0", root_ / "dev/serial/by-id/usb-Example_RS485-port0");
        // ttyS1 is a name without a port behind it.
        for (const auto& [name, type] :
             {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS10", "4"}}) {
            fs::create_directories(root_ / ("tty/" + std::string(name)));
            WriteFile(root_ / ("tty/" + std::string(name) + "/type"), std::string(type) + "\n");
        }
    }
    DeviceFolders Folders() const { return {root_ / "dev", root_ / "tty"}; }
    std::string Dev(const std::string& name) const { return root_ / ("dev/" + name); }
    std::string MapFolder() const { return root_.Path() + "/"; }

private:
    testsupport::TempFolder root_{"kxd-devices"};
};

TEST(SerialPortList, ListsFoundDevicesWithTheirComNumbersAndTheNamedOnes) {
    const DeviceTree tree;
    WriteFile(tree.MapFolder() + std::string(kPortMapFileName),
              "COM2=" + tree.Dev("serial/by-id/usb-Example_RS485-port0") +
                  "\nCOM11=" + tree.Dev("ttyACM0") + "\nCOM30=/nonexistent/tty\n");
    const ScopedEnv overridden("KXD_COM11", "/nonexistent/other");
    const ScopedEnv added("KXD_COM31", tree.Dev("ttyUSB0"));

    const auto entries = ListSerialPorts({tree.MapFolder()}, tree.Folders());
    const auto file = PortSource::MappingFile;
    const auto env = PortSource::Environment;
    const auto byDefault = PortSource::Default;
    const std::string map = tree.MapFolder() + std::string(kPortMapFileName);
    const std::vector<SerialPortEntry> expected{
        {tree.Dev("ttyS0"), "", 1, byDefault, true, ""},
        {tree.Dev("ttyS10"), "", 0, byDefault, true, ""}, // COM11 is named elsewhere
        {tree.Dev("ttyUSB0"), "", 2, file, true, map},
        {tree.Dev("ttyACM0"), "", 0, byDefault, true, ""},
        {tree.Dev("serial/by-id/usb-Example_RS485-port0"), tree.Dev("ttyUSB0"), 2, file, true, map},
        {"/nonexistent/other", "", 11, env, false, ""},
        {"/nonexistent/tty", "", 30, file, false, map},
        {tree.Dev("ttyUSB0"), "", 31, env, true, ""},
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + ": " + entries[i].device);
        EXPECT_EQ(entries[i].device, expected[i].device);
        EXPECT_EQ(entries[i].target, expected[i].target);
        EXPECT_EQ(entries[i].com, expected[i].com);
        EXPECT_EQ(entries[i].source, expected[i].source);
        EXPECT_EQ(entries[i].present, expected[i].present);
        EXPECT_EQ(entries[i].mapFile, expected[i].mapFile);
    }
}

} // namespace
} // namespace ostrevan::kxd::test
