// The real Ostrevan.exe started as a technician starts it, from a fresh folder of its own that
// holds a copy of the program and of the build's stand-in libraries, so that its settings file
// starts missing and stays apart from every other test.
#pragma once

#include "support/TempFolder.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace ostrevan::wingui {

// The main window's component name and caption.
inline const std::wstring kMainWindowName = L"Form1";
inline const std::wstring kMainCaption = L" QV-815A, QV-817A  -  nastavení modulu";

class ProgramUnderTest {
public:
    // Copies from the folder of the running test program and, when settings is not empty,
    // writes it as the settings file first; null with the reason in error.
    static std::unique_ptr<ProgramUnderTest> Start(const std::string& settings, std::string& error);
    // A program still running is ended (the test failed before "Konec"); the folder goes.
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    DWORD ProcessId() const { return processId_; }
    HANDLE Process() const { return process_; }
    std::filesystem::path Folder() const;
    // False when the program still runs after limit.
    bool WaitForExit(std::chrono::milliseconds limit, DWORD& exitCode) const;

private:
    ProgramUnderTest() = default;

    testsupport::TempFolder folder_{"ostrevan-gui"};
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
};

// Starts a program with its command line and working folder as a technician would, as part of
// the test process: it lies in a job that ends it when the test process ends, however that
// ends (even killed), and its standard handles lead to NUL, so that nothing it keeps open
// holds up whoever reads the test's output. False with the reason in error.
bool StartWithTheTest(std::wstring commandLine, const std::filesystem::path& folder,
                      PROCESS_INFORMATION& info, std::string& error);

// The folder of the running test program, where the build puts Ostrevan.exe and the libraries.
std::filesystem::path BuildOutputFolder();

// A path of the Linux host (a build folder, an emulator's log) as Wine's drive Z: shows it.
std::filesystem::path FromHostPath(const std::string& hostPath);

} // namespace ostrevan::wingui
