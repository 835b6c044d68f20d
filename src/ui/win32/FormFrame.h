// The frame of a form's window: its styles from the model's border style and icons, its size
// around the model's client area, its place on the screen.
#pragma once

#include "ui/win32/Gdi.h"
#include "ui/win32/NativeWindows.h"

#include <functional>

namespace ostrevan::ui {
class TForm;
}

namespace ostrevan::ui::win32 {

struct FrameStyle {
    DWORD Style = 0;
    DWORD ExStyle = 0;
};

FrameStyle FrameOf(const TForm& form);
// Gives window the form's frame styles and the size whose client area is the model's client
// size (scaled to the screen's DPI).
void FitFrame(HWND window, const TForm& form, const Gdi& gdi);
// Moves window where the form's Position puts it; windowOf gives the window of the form to
// centre on (null when it has none).
void PlaceFormWindow(HWND window, const TForm& form, const Gdi& gdi,
                     const std::function<HWND(const TForm&)>& windowOf);

} // namespace ostrevan::ui::win32
