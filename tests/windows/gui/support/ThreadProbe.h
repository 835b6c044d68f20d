// The window probe library (WindowProbe.cpp) hooked into the user-interface thread of another
// process, and questions put to it about that thread's windows (WindowProbeProtocol.h).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ostrevan::wingui {

class ThreadProbe {
public:
    // The probe on the thread that owns the window, hooked there on first use and kept for the
    // test process's life; null with the reason in problem when it cannot be hooked.
    static ThreadProbe* For(HWND window, std::string& problem);

    // Sends the registered message of that name to the window (one of the hooked thread's) and
    // returns what the probe wrote; nothing when the program did not answer within kAnswerMs
    // (the first question also loads the probe into the program).
    std::optional<std::wstring> Ask(HWND window, const wchar_t* messageName);

    ~ThreadProbe();
    ThreadProbe(const ThreadProbe&) = delete;
    ThreadProbe& operator=(const ThreadProbe&) = delete;

private:
    ThreadProbe(HANDLE thread, HHOOK hook) : thread_(thread), hook_(hook) {}

    // Held open, so that no later thread gets the identifier the probe is kept under.
    HANDLE thread_;
    HHOOK hook_;
};

} // namespace ostrevan::wingui
