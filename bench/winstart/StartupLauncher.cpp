// ostrevan-winstart <repetitions> <program A.exe> <program B.exe>
// Starts the two programs in turn, each alone, and measures for every start the time from
// CreateProcessW until its main window has been painted and its peak working set. Prints
// every sample, the medians and the ratios A / B. The order alternates between repetitions
// (A B, B A, ...) so that neither always runs on the warmer system; one start of each before
// the timed ones is not counted (Wine loads its own libraries on the first start).
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWindowWaitMs = 60000;
constexpr UINT kAnswerWaitMs = 30000;
constexpr DWORD kExitWaitMs = 30000;

struct Sample {
    double milliseconds;
    SIZE_T peakWorkingSet;
};

struct Search {
    DWORD processId;
    HWND window;
};

BOOL CALLBACK FindShownTopLevelWindow(HWND window, LPARAM searchAddress) {
    auto* search = reinterpret_cast<Search*>(searchAddress);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == search->processId && IsWindowVisible(window) &&
        GetWindow(window, GW_OWNER) == nullptr) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

double Now() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / ticksPerMs;
}

// This machine's paths from run.sh become Wine's drive Z:.
std::wstring WindowsPath(std::wstring path) {
    if (!path.empty() && path[0] == L'/') {
        path = L"Z:" + path;
    }
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring FolderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring NameOf(const std::wstring& path) {
    return path.substr(path.find_last_of(L'\\') + 1);
}

std::optional<Sample> StartOnce(const std::wstring& program) {
    std::wstring commandLine = L"\"" + program + L"\"";
    const std::wstring folder = FolderOf(program);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};

    const double start = Now();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
        std::fwprintf(stderr, L"%ls does not start (error %lu)\n", program.c_str(), GetLastError());
        return std::nullopt;
    }
    Search search{process.dwProcessId, nullptr};
    while (search.window == nullptr && Now() - start < kWindowWaitMs) {
        EnumWindows(FindShownTopLevelWindow, reinterpret_cast<LPARAM>(&search));
        if (search.window == nullptr) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
                break;
            }
            Sleep(1);
        }
    }
    std::optional<Sample> sample;
    DWORD_PTR ignored = 0;
    // Painted: a program shows its main window with ShowWindow and UpdateWindow, which paints
    // it (and its children) before returning, and only then enters its message loop. A sent
    // message is handled only inside that loop, so once WM_NULL is answered, the code that
    // showed and painted the window has run to its end.
    if (search.window != nullptr &&
        SendMessageTimeoutW(search.window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerWaitMs, &ignored)) {
        const double painted = Now();
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        // CreateProcessW's handle has every access right, the query and read ones among them.
        if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
            sample = Sample{painted - start, memory.PeakWorkingSetSize};
        }
        PostMessageW(search.window, WM_CLOSE, 0, 0);
    } else {
        std::fwprintf(stderr, L"%ls showed no window\n", program.c_str());
    }
    if (WaitForSingleObject(process.hProcess, kExitWaitMs) != WAIT_OBJECT_0) {
        std::fwprintf(stderr, L"%ls did not end on WM_CLOSE\n", program.c_str());
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, kExitWaitMs);
        sample.reset();
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return sample;
}

template <typename T> double Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1
               ? static_cast<double>(values[middle])
               : (static_cast<double>(values[middle - 1]) + static_cast<double>(values[middle])) /
                     2;
}

struct Program {
    std::wstring path;
    std::vector<double> milliseconds;
    std::vector<SIZE_T> peaks;

    double MedianMs() const { return Median(milliseconds); }
    double MedianPeakMiB() const { return Median(peaks) / (1024.0 * 1024.0); }
};

bool Measure(Program& program, bool counted) {
    const std::optional<Sample> sample = StartOnce(program.path);
    if (!sample) {
        return false;
    }
    if (counted) {
        program.milliseconds.push_back(sample->milliseconds);
        program.peaks.push_back(sample->peakWorkingSet);
        std::wprintf(L"  %-28ls %8.1f ms  peak working set %7.2f MiB\n",
                     NameOf(program.path).c_str(), sample->milliseconds,
                     static_cast<double>(sample->peakWorkingSet) / (1024.0 * 1024.0));
        std::fflush(stdout);
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 || std::wcstol(argv[1], nullptr, 10) < 1) {
        std::fwprintf(stderr, L"usage: ostrevan-winstart <repetitions> <A.exe> <B.exe>\n");
        return 2;
    }
    const long repetitions = std::wcstol(argv[1], nullptr, 10);
    Program a{WindowsPath(argv[2]), {}, {}};
    Program b{WindowsPath(argv[3]), {}, {}};

    if (!Measure(a, false) || !Measure(b, false)) {
        return 1;
    }
    for (long i = 0; i < repetitions; ++i) {
        Program& first = i % 2 == 0 ? a : b;
        Program& second = i % 2 == 0 ? b : a;
        if (!Measure(first, true) || !Measure(second, true)) {
            return 1;
        }
    }
    std::wprintf(L"\nMedians of %ld starts each:\n", repetitions);
    for (const Program* program : {&a, &b}) {
        std::wprintf(L"  %-28ls %8.1f ms  peak working set %7.2f MiB\n",
                     NameOf(program->path).c_str(), program->MedianMs(), program->MedianPeakMiB());
    }
    std::wprintf(L"Ratio %ls / %ls: start to painted window %.2f, peak working set %.2f\n",
                 NameOf(a.path).c_str(), NameOf(b.path).c_str(), a.MedianMs() / b.MedianMs(),
                 a.MedianPeakMiB() / b.MedianPeakMiB());
    return 0;
}
