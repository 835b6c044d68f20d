// The model component's name on its native window (see ControlNames.h).
#pragma once

#include "ui/win32/NativeWindows.h"
#include <string>

namespace ostrevan::ui::win32 {

// Replaces the window's name property; an empty name removes it.
void NameWindow(HWND window, const std::string& name);
void UnnameWindow(HWND window);
// The name a window carries; empty when it carries none.
std::string WindowName(HWND window);

} // namespace ostrevan::ui::win32
