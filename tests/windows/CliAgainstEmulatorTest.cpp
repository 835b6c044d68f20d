// The real ostrevan-cli.exe as a technician runs it: from a fresh folder of its own (with Czech
// letters and a blank in its name) that holds a copy of the program and of the build's stand-in
// libraries, against the Linux emulator program that run-against-emulator.sh starts: the LAN
// converter over UDP 127.0.0.1 (its port in OSTREVAN_E2E_UDP_PORT), Torlink-2 on COM1 and
// Modbus RTU with even parity on COM2 (named in Czech on the command line). Its output is
// redirected to files, so it must come as UTF-8; its arguments cross the Windows command line with
// Czech letters in them.
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ostrevan {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The program and the seven stand-in libraries it loads by bare name from its own folder.
constexpr const wchar_t* kProgramFiles[] = {L"ostrevan-cli.exe", L"KXDCOM.DLL", L"KXD204.DLL",
                                            L"KXD310.DLL",       L"KXD320.DLL", L"KXD330.DLL",
                                            L"KXDMCOM.DLL",      L"KXD340Q.DLL"};
// A bound on a hang only: a loaded machine and Wine's serial port are slow.
constexpr DWORD kRunLimitMs = 180000;
// Generous against a loaded machine: every silent address costs it once.
constexpr const char* kScanMargin = "1500";

struct CliRun {
    DWORD exitCode = 0;
    std::string out;
    std::string err;
};

fs::path OwnFolder() {
    std::vector<wchar_t> path(32768);
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return fs::path(std::wstring(path.data(), size)).parent_path();
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::wstring Widen(const std::string& utf8) {
    return fs::u8path(utf8).wstring();
}

HANDLE InheritableFile(const fs::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

struct Interface {
    const char* name;
    std::vector<std::string> options; // "UDPPORT" stands for the emulator's port
    const char* protocol;             // as scan --json names it
};

void PrintTo(const Interface& tested, std::ostream* out) {
    *out << tested.name;
}

class CliAgainstEmulator : public ::testing::TestWithParam<Interface> {
protected:
    void SetUp() override {
        const char* port = std::getenv("OSTREVAN_E2E_UDP_PORT");
        ASSERT_NE(port, nullptr) << "run through run-against-emulator.sh";
        udpPort_ = port;
        fs::create_directory(folder_);
        for (const wchar_t* name : kProgramFiles) {
            fs::copy_file(OwnFolder() / name, folder_ / name);
        }
        // Nothing reaches beyond this machine, whichever interface a run names.
        std::ofstream(folder_ / L"Ostrevan.ini", std::ios::binary)
            << "[KX-330]\r\nIP adresa=127.0.0.1\r\nUDP port=" << udpPort_ << "\r\n";
    }

    // ostrevan-cli with the interface's options first, its output in files.
    CliRun Run(const std::vector<std::string>& args) const {
        std::vector<std::string> all;
        for (const std::string& option : GetParam().options) {
            all.push_back(option == "UDPPORT" ? udpPort_ : option);
        }
        all.insert(all.end(), args.begin(), args.end());
        std::wstring commandLine = L"\"" + (folder_ / L"ostrevan-cli.exe").wstring() + L"\"";
        for (const std::string& arg : all) {
            commandLine += L" \"" + Widen(arg) + L"\"";
        }

        const fs::path outFile = folder_ / L"out.txt";
        const fs::path errFile = folder_ / L"err.txt";
        HANDLE out = InheritableFile(outFile);
        HANDLE err = InheritableFile(errFile);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION info{};
        CliRun run;
        run.exitCode = 999;
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           folder_.wstring().c_str(), &startup, &info)) {
            CloseHandle(info.hThread);
            if (WaitForSingleObject(info.hProcess, kRunLimitMs) != WAIT_OBJECT_0) {
                TerminateProcess(info.hProcess, 998);
                WaitForSingleObject(info.hProcess, 10000);
            }
            GetExitCodeProcess(info.hProcess, &run.exitCode);
            CloseHandle(info.hProcess);
        }
        CloseHandle(out);
        CloseHandle(err);
        run.out = ReadAll(outFile);
        run.err = ReadAll(errFile);
        return run;
    }

    static json Parse(const CliRun& run) { return json::parse(run.out, nullptr, false); }

    testsupport::TempFolder temp_{"ostrevan-cli"};
    const fs::path folder_ = fs::u8path(temp_.Path()) / fs::u8path("příkazová řádka");
    std::string udpPort_;
};

TEST_P(CliAgainstEmulator, IdentifiesTheModuleForPeopleAndForScripts) {
    const CliRun people = Run({"--address", "1", "--rate", "9600", "identify"});
    ASSERT_EQ(people.exitCode, 0U) << people.out << people.err;
    EXPECT_NE(people.out.find("QV-815A"), std::string::npos) << people.out;
    EXPECT_NE(people.out.find("3.00"), std::string::npos) << people.out;
    EXPECT_NE(people.out.find("\r\n"), std::string::npos) << "text lines end in CR LF";

    const CliRun scripts = Run({"--address", "1", "--rate", "9600", "identify", "--json"});
    ASSERT_EQ(scripts.exitCode, 0U) << scripts.out << scripts.err;
    const json identity = Parse(scripts);
    ASSERT_FALSE(identity.is_discarded()) << scripts.out;
    EXPECT_EQ(identity["type"], "QV-815A");
    EXPECT_EQ(identity["firmware"], "3.00");
    EXPECT_EQ(identity["address"], 1);
}

TEST_P(CliAgainstEmulator, ScanFindsTheModuleInANarrowRange) {
    const CliRun scan =
        Run({"scan", "--addresses", "0-3", "--rates", "9600", "--margin", kScanMargin, "--json"});
    ASSERT_EQ(scan.exitCode, 0U) << scan.out << scan.err;
    const json result = Parse(scan);
    ASSERT_FALSE(result.is_discarded()) << scan.out;
    ASSERT_EQ(result["modules"].size(), 1U) << scan.out;
    EXPECT_EQ(result["modules"][0]["address"], 1);
    EXPECT_EQ(result["modules"][0]["rate"], 9600);
    EXPECT_EQ(result["modules"][0]["protocol"], GetParam().protocol);
    EXPECT_EQ(result["modules"][0]["type"], "QV-815A");

    const CliRun none =
        Run({"scan", "--addresses", "2-3", "--rates", "9600", "--margin", kScanMargin});
    EXPECT_EQ(none.exitCode, 6U) << none.out << none.err;
}

TEST_P(CliAgainstEmulator, WritesAProfileFromACzechPathAndReadsItBack) {
    // Communication settings take effect at the next restart, which never comes here.
    const fs::path profile = folder_ / fs::u8path("profil č. 1.ini");
    std::ofstream(profile, std::ios::binary) << "[komunikace]\nparita=lichá\n"
                                                "[vystupy]\nnegace=0x0000F00F\n"
                                                "doba_platnosti=57\n";
    const std::u8string utf8 = profile.u8string();
    const std::string path(utf8.begin(), utf8.end());

    const CliRun write = Run({"--address", "1", "--rate", "9600", "config", "write", path});
    ASSERT_EQ(write.exitCode, 0U) << write.out << write.err;
    EXPECT_NE(write.out.find("zapsána a ověřena"), std::string::npos)
        << "UTF-8 when redirected: " << write.out;

    const CliRun read = Run({"--address", "1", "--rate", "9600", "config", "read", "--json"});
    ASSERT_EQ(read.exitCode, 0U) << read.out << read.err;
    const json config = Parse(read);
    ASSERT_FALSE(config.is_discarded()) << read.out;
    EXPECT_EQ(config["config"]["parita"], "lichá");
    EXPECT_EQ(config["config"]["negace"], "0x0000F00F");
    EXPECT_EQ(config["config"]["doba_platnosti"], 57);
}

TEST_P(CliAgainstEmulator, FaultyInputIsToldInCzechOnTheStandardError) {
    const CliRun run = Run({"--address", "300", "identify"});
    EXPECT_EQ(run.exitCode, 2U) << run.out << run.err;
    EXPECT_NE(run.err.find("ostrevan-cli: Neplatná hodnota volby --address"), std::string::npos)
        << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, CliAgainstEmulator,
    ::testing::Values(Interface{"LanConverter",
                                {"--interface", "lan", "--ip", "127.0.0.1", "--port", "UDPPORT",
                                 "--udp-timeout", "10000"},
                                "torlink2"},
                      Interface{"Com1Torlink2", {"--interface", "com", "--com", "1"}, "torlink2"},
                      // The parity's Czech name lies outside the ANSI code page's letters
                      // that main() would get: it reaches the tool only through UTF-16.
                      Interface{"Com2ModbusEven",
                                {"--interface", "modbus-com", "--com", "2", "--parity", "sudá"},
                                "modbus"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace ostrevan
