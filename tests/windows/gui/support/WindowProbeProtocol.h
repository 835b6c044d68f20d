// Between the test process and the probe library that it hooks into the program's user-interface
// thread: Wine keeps a menu readable only inside the process that built it (GetMenuItemCount on
// another process's menu fails there), and a status bar answers only into memory of its own
// process, which another process cannot read where 32-bit Wine runs through qemu (Wine reads
// another process's memory at the address the program sees, qemu keeps it elsewhere). So the
// probe reads both on the program's own thread.
//
// The test creates a named file mapping of kProbeMappingBytes, sends a registered message to a
// window of that thread with the two numbers of the mapping's name, its own process id as
// wParam and a request number as lParam (each fits a 32-bit program's WPARAM), and the probe
// fills the mapping with its answer, NUL-terminated:
// - kMenuProbeMessage, sent to a form window: one line per menu item, depth first,
//     depth TAB command identifier TAB type flags TAB state flags TAB caption LF
//   (numbers in decimal, a submenu's own items at depth + 1 right after it);
// - kStatusBarProbeMessage, sent to a status bar: one line per panel, left to right,
//     right edge TAB text LF
//   (the edge in client coordinates, -1 when the panel reaches the bar's end; the text as the
//   bar keeps it, tabs included).
#pragma once

#include <string>

namespace ostrevan::wingui {

inline constexpr wchar_t kMenuProbeMessage[] = L"OstrevanTestMenuProbe";
inline constexpr wchar_t kStatusBarProbeMessage[] = L"OstrevanTestStatusBarProbe";
inline constexpr char kProbeHookName[] = "OstrevanWindowProbeHook";
inline constexpr wchar_t kProbeLibrary[] = L"ostrevan_window_probe.dll";
inline constexpr unsigned kProbeMappingBytes = 1u << 16;

inline std::wstring ProbeMappingName(unsigned long process, unsigned long request) {
    return L"Local\\OstrevanWindowProbe-" + std::to_wstring(process) + L"-" +
           std::to_wstring(request);
}

} // namespace ostrevan::wingui
