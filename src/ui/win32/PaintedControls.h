// The controls that Windows has no system control for: a panel with raised or sunken edges
// and a caption, a bevel line or frame, a picture. One window class paints them all from
// the model control the window stands for (read at paint time, so a property change needs
// only an invalidation).
#pragma once

#include "ui/win32/NativeWindows.h"

namespace ostrevan::ui {
class TControl;
}

namespace ostrevan::ui::win32 {

class ControlMirror;

inline constexpr wchar_t kPaintedControlClass[] = L"OstrevanPainted";

// Registers the class once per process (repeated calls do nothing).
void RegisterPaintedControlClass(HINSTANCE instance);
// Creates a painted control window for control, whose messages from children go to mirror.
HWND CreatePaintedControl(TControl& control, ControlMirror& mirror, HWND container, DWORD style,
                          DWORD exStyle, int id);

} // namespace ostrevan::ui::win32
