/*
 * Starts a program in the folder given by folder_. The executable and its libraries are copied
 * there from the folder the test runs from, and an optional settings file is written beside them.
 * The process is started suspended, placed in a job that kills it when the job's handle closes
 * with the test process, and only then resumed. The object owns the process handle, and its
 * destructor ends a program that is still running, so a test that fails before "&Konec" does not
 * leave it running.
 */
#include "ProgramUnderTest.h"

#include <fstream>
#include <vector>

namespace ostrevan::wingui {

namespace {

// The program and the seven stand-in libraries it loads by bare name from its own folder.
constexpr const wchar_t* kProgramFiles[] = {L"Ostrevan.exe", L"KXDCOM.DLL", L"KXD204.DLL",
                                            L"KXD310.DLL",   L"KXD320.DLL", L"KXD330.DLL",
                                            L"KXDMCOM.DLL",  L"KXD340Q.DLL"};

// The job of every program this test process starts; its only handle closes with the process.
HANDLE TestJob() {
    // Made once per test process; if the kill-on-close limit cannot be set, the job is discarded
    // and null is returned on every later call as well, so every start then fails.
    static const HANDLE job = [] {
        HANDLE created = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (created != nullptr &&
            !SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits)) {
            CloseHandle(created);
            created = nullptr;
        }
        return created;
    }();
    return job;
}

} // namespace

bool StartWithTheTest(std::wstring commandLine, const std::filesystem::path& folder,
                      PROCESS_INFORMATION& info, std::string& error) {
    if (TestJob() == nullptr) {
        error =
            "cannot make the job of the started programs: error " + std::to_string(GetLastError());
        return false;
    }
    // The standard handles go to NUL and must be inheritable, hence TRUE for inheritance in
    // CreateProcessW; the test's own copy is closed right after the start.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) {
        error = "cannot open NUL: error " + std::to_string(GetLastError());
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    // Started suspended, so that it runs only inside the job.
    const bool started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                       nullptr, folder.wstring().c_str(), &startup, &info) != 0;
    // Read before CloseHandle, which could change the last error.
    const DWORD failure = GetLastError();
    CloseHandle(nul);
    if (!started) {
        error = "CreateProcessW failed with " + std::to_string(failure);
        return false;
    }
    // A program that cannot join the job is ended and its handles are closed, since otherwise it
    // would outlive the test process.
    if (!AssignProcessToJobObject(TestJob(), info.hProcess)) {
        error = "cannot put the program into the job: error " + std::to_string(GetLastError());
        TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return false;
    }
    ResumeThread(info.hThread);
    // Only the process handle is kept; the thread handle is not needed after resuming.
    CloseHandle(info.hThread);
    return true;
}

std::filesystem::path BuildOutputFolder() {
    // Room for an extended-length path, so the module name is not cut; size is the length actually
    // written.
    std::vector<wchar_t> path(32768);
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return std::filesystem::path(std::wstring(path.data(), size)).parent_path();
}

std::filesystem::path FromHostPath(const std::string& hostPath) {
    // Example: "/home/build/shots" becomes "Z:\home\build\shots"; u8path reads the host path as
    // UTF-8, so non-ASCII folder names survive.
    std::string windows = "Z:" + hostPath;
    for (char& c : windows) {
        c = c == '/' ? '\\' : c;
    }
    return std::filesystem::u8path(windows);
}

std::unique_ptr<ProgramUnderTest> ProgramUnderTest::Start(const std::string& settings,
                                                          std::string& error) {
    std::unique_ptr<ProgramUnderTest> program(new ProgramUnderTest);
    const auto folder = program->Folder();
    for (const wchar_t* name : kProgramFiles) {
        std::error_code failure;
        // Without options, copy_file reports an error when the target already exists.
        std::filesystem::copy_file(BuildOutputFolder() / name, folder / name, failure);
        if (failure) {
            error =
                "cannot copy " + (BuildOutputFolder() / name).string() + ": " + failure.message();
            return nullptr;
        }
    }

    // Empty settings write no file at all, so the program starts with none.
    if (!settings.empty()) {
        std::ofstream file(folder / L"Ostrevan.ini", std::ios::binary);
        file << settings;
        if (!file) {
            error = "cannot write the settings file";
            return nullptr;
        }
    }

    PROCESS_INFORMATION info{};
    // The path is quoted so that a space in the folder does not split the command line.
    if (!StartWithTheTest(L"\"" + (folder / L"Ostrevan.exe").wstring() + L"\"", folder, info,
                          error)) {
        return nullptr;
    }
    program->process_ = info.hProcess;
    program->processId_ = info.dwProcessId;
    return program;
}

ProgramUnderTest::~ProgramUnderTest() {
    if (process_ == nullptr) {
        return;
    }
    // A zero wait only tests whether the process has ended; a running one is terminated and given
    // up to 10 seconds before the handle is closed.
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 10000);
    }
    CloseHandle(process_);
}

std::filesystem::path ProgramUnderTest::Folder() const {
    return std::filesystem::u8path(folder_.Path());
}

bool ProgramUnderTest::WaitForExit(std::chrono::milliseconds limit, DWORD& exitCode) const {
    // A timeout or a failed wait returns false and leaves exitCode unchanged.
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
        return false;
    }
    return GetExitCodeProcess(process_, &exitCode) != 0;
}

} // namespace ostrevan::wingui
