// ostrevan-cli.exe in a Windows console, as in a cmd.exe window: its Czech text must read the
// same whatever code page the console has. The test program makes a pseudo console (whose
// screen comes back as UTF-8 with terminal sequences) and starts itself in it with
// --in-console: that copy sets the console's code page, as chcp does, and runs the tool with
// the console as its standard handles. Text written as bytes would be read in the console's
// code page there (a "ř" of Windows-1250 shows as a "°" under 852); only the console's
// Unicode path shows the same letters under every code page. A copy started with
// --cp1250-bytes instead of the tool writes such bytes itself: the control that shows this
// console telling the two apart.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace ostrevan {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kRunLimitMs = 60000;
constexpr const char* kInConsole = "--in-console";
constexpr const char* kCp1250Bytes = "--cp1250-bytes";
// "z příkazové řádky" in Windows-1250.
constexpr char kCp1250Text[] = "z p\xF8\xEDkazov\xE9 \xF8\xE1"
                               "dky\r\n";

fs::path OwnPath() {
    std::vector<wchar_t> path(32768);
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return fs::path(std::wstring(path.data(), size));
}

// Starts the command line and waits for it; its exit code, or 998 when it hung.
DWORD RunToEnd(std::wstring commandLine, STARTUPINFOW& startup, BOOL inheritHandles, DWORD flags) {
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, inheritHandles, flags,
                        nullptr, nullptr, &startup, &info)) {
        return 999;
    }
    CloseHandle(info.hThread);
    DWORD exitCode = 998;
    if (WaitForSingleObject(info.hProcess, kRunLimitMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(info.hProcess, &exitCode);
    } else {
        TerminateProcess(info.hProcess, 998);
    }
    CloseHandle(info.hProcess);
    return exitCode;
}

// The copy inside the console: code page, then the tool on the console's own handles.
int RunInsideConsole(UINT codePage, const std::wstring& commandLine) {
    if (!SetConsoleOutputCP(codePage) || !SetConsoleCP(codePage)) {
        return 997;
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const auto open = [&](const wchar_t* name) {
        return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
    };
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = open(L"CONIN$");
    startup.hStdOutput = open(L"CONOUT$");
    startup.hStdError = startup.hStdOutput;
    return static_cast<int>(RunToEnd(commandLine, startup, TRUE, 0));
}

// The copy inside the console writes the bytes of kCp1250Text in the code page, as a program
// that wrote Windows-1250 bytes would.
int WriteBytesInsideConsole(UINT codePage) {
    if (!SetConsoleOutputCP(codePage) || !SetConsoleCP(codePage)) {
        return 997;
    }
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    const DWORD length = sizeof kCp1250Text - 1;
    const bool wrote = WriteFile(console, kCp1250Text, length, &written, nullptr) != 0;
    CloseHandle(console);
    return wrote && written == length ? 0 : 996;
}

struct ConsoleRun {
    DWORD exitCode = 0;
    std::string screen; // UTF-8, terminal sequences and carriage returns removed
};

// The screen's text: the console moves the cursor over blanks (ESC [ n C) instead of writing
// them, which become blanks again; every other sequence goes, as do carriage returns.
std::string PlainText(const std::string& terminal) {
    static const std::regex sequence(
        "\x1b(\\[([0-?]*)[ -/]*([@-~])|\\][^\x07\x1b]*(\x07|\x1b\\\\))");
    std::string plain;
    auto from = terminal.cbegin();
    for (std::sregex_iterator it(terminal.begin(), terminal.end(), sequence), end; it != end;
         ++it) {
        plain.append(from, (*it)[0].first);
        if ((*it)[3] == "C") {
            const std::string count = (*it)[2];
            plain.append(count.empty() ? 1 : std::stoul(count), ' ');
        }
        from = (*it)[0].second;
    }
    plain.append(from, terminal.cend());
    std::erase(plain, '\r');
    return plain;
}

// A copy of this program in a console of the code page, with `inside` after the code page.
ConsoleRun RunInConsole(UINT codePage, const std::wstring& inside) {
    HANDLE inputRead = nullptr;
    HANDLE inputWrite = nullptr;
    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;
    CreatePipe(&inputRead, &inputWrite, nullptr, 0);
    CreatePipe(&outputRead, &outputWrite, nullptr, 0);
    HPCON console = nullptr;
    ConsoleRun run{999, {}};
    if (FAILED(CreatePseudoConsole(COORD{200, 60}, inputRead, outputWrite, 0, &console))) {
        return run;
    }
    // The console writes its screen as the programs run; a full pipe would stop them.
    std::thread reader([&] {
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(outputRead, buffer, sizeof buffer, &read, nullptr) && read > 0) {
            run.screen.append(buffer, read);
        }
    });

    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    InitializeProcThreadAttributeList(list, 1, 0, &size);
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console,
                              nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = list;
    const DWORD exitCode = RunToEnd(L"\"" + OwnPath().wstring() + L"\" --in-console " +
                                        std::to_wstring(codePage) + L" " + inside,
                                    startup.StartupInfo, FALSE, EXTENDED_STARTUPINFO_PRESENT);
    DeleteProcThreadAttributeList(list);
    ClosePseudoConsole(console); // writes out the rest of the screen and ends the pipe
    CloseHandle(outputWrite);
    reader.join();
    CloseHandle(outputRead);
    CloseHandle(inputRead);
    CloseHandle(inputWrite);
    run.exitCode = exitCode;
    run.screen = PlainText(run.screen);
    return run;
}

// ostrevan-cli.exe (beside this program) with the arguments, in a console of the code page.
ConsoleRun RunToolInConsole(UINT codePage, const std::wstring& arguments) {
    const std::wstring tool =
        L"\"" + (OwnPath().parent_path() / L"ostrevan-cli.exe").wstring() + L"\"";
    return RunInConsole(codePage, tool + L" " + arguments);
}

class CliInConsole : public ::testing::TestWithParam<UINT> {};

TEST_P(CliInConsole, HelpReadsTheSameUnderEveryCodePage) {
    const ConsoleRun run = RunToolInConsole(GetParam(), L"--help");
    EXPECT_EQ(run.exitCode, 0u) << run.screen;
    EXPECT_NE(run.screen.find("ostrevan-cli: modul QV-815A / QV-817A z příkazové řádky"),
              std::string::npos)
        << run.screen;
    EXPECT_NE(run.screen.find("Použití: ostrevan-cli [volby] PŘÍKAZ [ARGUMENT]"), std::string::npos)
        << run.screen;
}

TEST_P(CliInConsole, AnErrorReadsTheSameUnderEveryCodePage) {
    const ConsoleRun run = RunToolInConsole(GetParam(), L"nesmysl");
    EXPECT_EQ(run.exitCode, 2u) << run.screen;
    EXPECT_NE(run.screen.find("ostrevan-cli: Neznámý příkaz \"nesmysl\"."), std::string::npos)
        << run.screen;
}

// The Czech consoles' own code page, the American one, the Windows one and UTF-8.
INSTANTIATE_TEST_SUITE_P(CodePages, CliInConsole, ::testing::Values(852u, 437u, 1250u, 65001u));

// Under 1250 Windows-1250 bytes read right, as Unicode text does; under 852 they read as other
// letters, which the tests above would see in a tool that wrote bytes.
TEST(CliInConsoleControl, Windows1250BytesReadRightOnlyUnder1250) {
    const std::wstring bytes = L"--cp1250-bytes";
    const ConsoleRun right = RunInConsole(1250, bytes);
    EXPECT_EQ(right.exitCode, 0u) << right.screen;
    EXPECT_NE(right.screen.find("z příkazové řádky"), std::string::npos) << right.screen;

    const ConsoleRun wrong = RunInConsole(852, bytes);
    EXPECT_EQ(wrong.exitCode, 0u) << wrong.screen;
    EXPECT_EQ(wrong.screen.find("příkazové"), std::string::npos) << wrong.screen;
    EXPECT_NE(wrong.screen.find("z p°ÝkazovÚ °ßdky"), std::string::npos) << wrong.screen;
}

} // namespace
} // namespace ostrevan

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == ostrevan::kInConsole &&
        std::string(argv[3]) == ostrevan::kCp1250Bytes) {
        return ostrevan::WriteBytesInsideConsole(static_cast<UINT>(std::stoul(argv[2])));
    }
    if (argc >= 3 && std::string(argv[1]) == ostrevan::kInConsole) {
        // The tool's command line is the rest of this program's, as it was given.
        const std::wstring own = GetCommandLineW();
        const std::wstring codePage = std::to_wstring(std::stoul(argv[2]));
        const auto start = own.find(L" --in-console " + codePage + L" ");
        return ostrevan::RunInsideConsole(static_cast<UINT>(std::stoul(codePage)),
                                          own.substr(start + 15 + codePage.size()));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
