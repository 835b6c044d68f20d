// Finding the program's windows from another process: form windows by their component name
// (the window property the Win32 backend sets) or caption, controls by component name or by
// window class and text. Every wait polls until a generous deadline: the program starts and
// opens its dialogs on a loaded machine.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace ostrevan::wingui {

inline constexpr std::chrono::milliseconds kWindowWait{20000};
// How long one question to the program's windows may wait for its answer. Generous, and
// without giving up on a program that looks hung: a program busy for seconds (an exchange, a
// start where 32-bit Wine runs through qemu) still answers.
inline constexpr UINT kAnswerMs = 30000;

// The model component's name the window carries; empty without one.
std::wstring ComponentName(HWND window);
std::wstring ClassName(HWND window);
// WM_GETTEXT, which the system carries across processes; empty when the window does not answer.
std::wstring WindowText(HWND window);
// A text in UTF-8, for messages.
std::string Utf8(const std::wstring& text);

// Visible top-level windows of the process, in z-order.
std::vector<HWND> VisibleTopLevelWindows(DWORD processId);
// The visible top-level window of the process with the component name (or, failing that,
// the caption) given; null when none appears before the deadline.
HWND WaitForForm(DWORD processId, const std::wstring& nameOrCaption,
                 std::chrono::milliseconds limit = kWindowWait);
// True once no visible top-level window of the process has the name or caption.
bool WaitForFormGone(DWORD processId, const std::wstring& nameOrCaption,
                     std::chrono::milliseconds limit = kWindowWait);

// A descendant (a control in a panel or group frame too); null when there is none.
HWND FindControl(HWND form, const std::wstring& componentName);
// The window with the keyboard focus on the thread of the given window; null when none.
HWND FocusedWindow(HWND window);
HWND FindControlByClassAndText(HWND form, const std::wstring& className, const std::wstring& text);

} // namespace ostrevan::wingui
