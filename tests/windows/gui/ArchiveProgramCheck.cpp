// Starts an Ostrevan.exe where it lies (in a folder unpacked from the archive to hand out) as
// a technician starts it, with its own folder as the working folder, and checks that its main
// window appears with its caption and ends the program with "&Konec":
//   archive_program_check <the program's path on the Linux host>
// Exit status 0 when all of it held; otherwise what failed is printed and the status is 1.
#include "support/MenuReader.h"
#include "support/ProgramUnderTest.h"
#include "support/WindowFinder.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

using namespace ostrevan::wingui;

namespace {

int Fail(const std::string& what) {
    std::printf("archive_program_check: %s\n", what.c_str());
    return 1;
}

// The host path as it came: Wine gives the arguments in UTF-16, decoded from the host's UTF-8.
std::string HostPathArgument() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::string path = arguments != nullptr && count == 2 ? Utf8(arguments[1]) : "";
    LocalFree(arguments);
    return path;
}

class StartedProgram {
public:
    explicit StartedProgram(const std::filesystem::path& program) {
        if (!StartWithTheTest(L"\"" + program.wstring() + L"\"", program.parent_path(), info_,
                              error_)) {
            info_ = {};
        }
    }
    ~StartedProgram() {
        if (info_.hProcess != nullptr) {
            if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(info_.hProcess, 1);
            }
            CloseHandle(info_.hProcess);
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool Started() const { return info_.hProcess != nullptr; }
    const std::string& Error() const { return error_; }
    DWORD Id() const { return info_.dwProcessId; }
    // The exit code, or nothing when the program still runs after the limit.
    std::optional<DWORD> WaitForExit() const {
        DWORD code = 0;
        if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(kWindowWait.count())) !=
                WAIT_OBJECT_0 ||
            !GetExitCodeProcess(info_.hProcess, &code)) {
            return std::nullopt;
        }
        return code;
    }

private:
    PROCESS_INFORMATION info_{};
    std::string error_;
};

} // namespace

int main() {
    const std::string hostPath = HostPathArgument();
    if (hostPath.empty()) {
        return Fail("usage: archive_program_check <the program's path on the Linux host>");
    }
    const StartedProgram program(FromHostPath(hostPath));
    if (!program.Started()) {
        return Fail("cannot start " + hostPath + ": " + program.Error());
    }
    const HWND main = WaitForForm(program.Id(), kMainWindowName);
    if (main == nullptr) {
        return Fail("no main window within " + std::to_string(kWindowWait.count()) + " ms");
    }
    if (WindowText(main) != kMainCaption) {
        return Fail("the main window's caption is \"" + Utf8(WindowText(main)) + "\"");
    }
    MenuReader menu(main);
    if (!menu.Usable()) {
        return Fail(menu.Problem());
    }
    if (!menu.Choose({L"&Konec"})) {
        return Fail("the main window has no \"&Konec\"");
    }
    const auto exitCode = program.WaitForExit();
    if (!exitCode || *exitCode != 0) {
        return Fail(exitCode ? "the program ended with " + std::to_string(*exitCode)
                             : "the program did not end after \"&Konec\"");
    }
    std::printf("archive_program_check: main window shown, ended with \"&Konec\"\n");
    return 0;
}
