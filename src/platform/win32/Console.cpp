#include "platform/Console.h"

#include <atomic>
#include <io.h>
#include <stdio.h>
#include <windows.h>

namespace ostrevan::platform {

namespace {

std::atomic<bool> g_stop{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        g_stop = true;
        return TRUE;
    }
    return FALSE;
}

} // namespace

bool StandardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

void InstallStopHandler() {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool StopRequested() {
    return g_stop;
}

void SetStopRequest(bool requested) {
    g_stop = requested;
}

} // namespace ostrevan::platform
