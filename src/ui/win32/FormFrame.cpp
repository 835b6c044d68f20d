/*
 * Turns a form's border style and border icons into native window styles, sizes the window so its
 * client area equals the model's client size scaled to the screen DPI, and positions it on the
 * screen. FitFrame applies FrameOf's styles but keeps the window's own visibility, disabled,
 * minimised and maximised bits. PlaceFormWindow centres using the window's current outer size, so
 * it reflects whatever size FitFrame last set.
 */
#include "ui/win32/FormFrame.h"

#include "ui/FormPlacement.h"
#include "ui/Forms.h"

namespace ostrevan::ui::win32 {

namespace {

// The full screen size is the fallback if the work-area query leaves the rectangle unwritten; the
// work area itself excludes the taskbar.
RECT WorkArea() {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

} // namespace

FrameStyle FrameOf(const TForm& form) {
    const TBorderIcons icons = form.BorderIcons();
    // Every frame clips its children and is a control parent, so dialog keyboard navigation
    // reaches controls nested inside child containers.
    FrameStyle frame{WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    const TFormBorderStyle style = form.BorderStyle();
    // A borderless form becomes a plain popup with no caption or system menu, whatever its border
    // icons say.
    if (style == TFormBorderStyle::None) {
        frame.Style |= WS_POPUP;
        return frame;
    }
    frame.Style |= WS_CAPTION;
    if (icons.SystemMenu) {
        frame.Style |= WS_SYSMENU;
    }
    switch (style) {
    case TFormBorderStyle::Dialog:
        // A dialog frame has neither minimise nor maximise buttons, whatever the icons say.
        frame.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    case TFormBorderStyle::ToolWindow:
        frame.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case TFormBorderStyle::SizeToolWin:
        frame.ExStyle |= WS_EX_TOOLWINDOW;
        frame.Style |= WS_THICKFRAME;
        break;
    case TFormBorderStyle::Sizeable:
        // Sizeable is the only style that honours the Maximize icon; Single below gets at most a
        // minimise box and no thick frame.
        frame.Style |= WS_THICKFRAME | (icons.Minimize ? WS_MINIMIZEBOX : 0) |
                       (icons.Maximize ? WS_MAXIMIZEBOX : 0);
        break;
    case TFormBorderStyle::Single:
        frame.Style |= icons.Minimize ? WS_MINIMIZEBOX : 0;
        break;
    case TFormBorderStyle::None:
        break;
    }
    return frame;
}

void FitFrame(HWND window, const TForm& form, const Gdi& gdi) {
    const FrameStyle frame = FrameOf(form);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    // These bits describe the window's current state rather than its frame, so they survive a
    // restyle and are left out of the comparison.
    const DWORD kept = style & (WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE);
    // The styles are rewritten only when they differ, so SWP_FRAMECHANGED is sent only when the
    // frame really changed.
    const bool restyled = (style & ~kept) != frame.Style || exStyle != frame.ExStyle;
    if (restyled) {
        SetWindowLongPtrW(window, GWL_STYLE, frame.Style | kept);
        SetWindowLongPtrW(window, GWL_EXSTYLE, frame.ExStyle);
    }
    // The model's client size is the client area here; the frame and the menu bar come
    // around it.
    const int clientWidth = gdi.Scale(form.ClientWidth());
    const int clientHeight = gdi.Scale(form.ClientHeight());
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, frame.Style, GetMenu(window) != nullptr ? TRUE : FALSE,
                       frame.ExStyle);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (restyled ? SWP_FRAMECHANGED : 0));
    // A menu bar that wraps onto a second line takes more than the metrics say.
    RECT client;
    GetClientRect(window, &client);
    // For example, a client height of 300 that comes out as 281 gives missing = 19, and the window
    // grows by 19. A minimised window is skipped because its client rectangle does not reflect the
    // restored size.
    const int missing = clientHeight - (client.bottom - client.top);
    if (missing != 0 && !IsIconic(window)) {
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left,
                     outer.bottom - outer.top + missing,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void PlaceFormWindow(HWND window, const TForm& form, const Gdi& gdi,
                     const std::function<HWND(const TForm&)>& windowOf) {
    RECT area = WorkArea();
    RECT frame;
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Designed only moves the window to the model's scaled Left and Top; the size FitFrame gave
    // stays.
    if (form.Position() == TPosition::Designed) {
        SetWindowPos(window, nullptr, gdi.Scale(form.Left()), gdi.Scale(form.Top()), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // The form CentredOn names is used only if its window exists and is visible; otherwise the
    // work area is the reference.
    const TForm* centreOn = CentredOn(form);
    if (centreOn != nullptr) {
        if (HWND other = windowOf(*centreOn); other != nullptr && IsWindowVisible(other)) {
            GetWindowRect(other, &area);
        }
    }
    // For example, a reference area 1920 wide starting at 0 and a window 800 wide give left =
    // (1920 - 800) / 2 = 560.
    const int left = area.left + ((area.right - area.left) - width) / 2;
    const int top = area.top + ((area.bottom - area.top) - height) / 2;
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace ostrevan::ui::win32
