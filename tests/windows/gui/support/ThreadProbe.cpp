/*
 * Hooks the probe library into the thread that owns a window and puts questions to it through a
 * shared memory mapping. For keeps one probe per thread identifier for the test process's life, so
 * each thread is hooked only once. Ask creates a named mapping and sends the registered message
 * carrying the two numbers of its name, then reads back the text the probe wrote. For must succeed
 * for a thread before Ask is used on its windows.
 */
#include "ThreadProbe.h"

#include "WindowFinder.h"
#include "WindowProbeProtocol.h"

#include <map>
#include <memory>

namespace ostrevan::wingui {

ThreadProbe* ThreadProbe::For(HWND window, std::string& problem) {
    // Static locals: the map holds every probe until the process ends, and the library is loaded
    // once, on the first call.
    static std::map<DWORD, std::unique_ptr<ThreadProbe>> probes;
    static HMODULE library = LoadLibraryW(kProbeLibrary);
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (thread == 0) {
        problem = "the window is gone";
        return nullptr;
    }
    if (auto found = probes.find(thread); found != probes.end()) {
        return found->second.get();
    }
    if (library == nullptr) {
        problem = "cannot load the window probe library";
        return nullptr;
    }
    auto* hook = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(library, kProbeHookName)));
    HANDLE handle = OpenThread(SYNCHRONIZE, FALSE, thread);
    // WH_CALLWNDPROC with a thread identifier hooks that one thread, and the system loads the
    // library into the program's process to call the hook there. A failure at any of the three
    // steps gives the same message with the last error code.
    HHOOK hooked = hook != nullptr && handle != nullptr
                       ? SetWindowsHookExW(WH_CALLWNDPROC, hook, library, thread)
                       : nullptr;
    if (hooked == nullptr) {
        problem = "cannot hook the window probe into the program: error " +
                  std::to_string(GetLastError());
        if (handle != nullptr) {
            CloseHandle(handle);
        }
        return nullptr;
    }
    return probes.emplace(thread, std::unique_ptr<ThreadProbe>(new ThreadProbe(handle, hooked)))
        .first->second.get();
}

ThreadProbe::~ThreadProbe() {
    UnhookWindowsHookEx(hook_);
    CloseHandle(thread_);
}

std::optional<std::wstring> ThreadProbe::Ask(HWND window, const wchar_t* messageName) {
    static unsigned long next = 0;
    const unsigned long process = GetCurrentProcessId();
    // Each question gets a fresh request number, so its mapping name, which also holds this
    // process's id, differs from every earlier one.
    const unsigned long request = ++next;
    HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kProbeMappingBytes,
                           ProbeMappingName(process, request).c_str());
    if (mapping == nullptr) {
        return std::nullopt;
    }
    std::optional<std::wstring> answer;
    DWORD_PTR ignored = 0;
    // The mapping stays open across the send so that the probe can open it by name. It is read
    // only when the program answered within kAnswerMs.
    if (SendMessageTimeoutW(window, RegisterWindowMessageW(messageName),
                            static_cast<WPARAM>(process), static_cast<LPARAM>(request), SMTO_NORMAL,
                            kAnswerMs, &ignored) != 0) {
        if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kProbeMappingBytes)) {
            // Reads up to the first NUL. A paging-file mapping starts zeroed, so an answered
            // message whose probe wrote nothing reads as an empty string.
            answer = std::wstring(static_cast<const wchar_t*>(view));
            UnmapViewOfFile(view);
        }
    }
    CloseHandle(mapping);
    return answer;
}

} // namespace ostrevan::wingui
