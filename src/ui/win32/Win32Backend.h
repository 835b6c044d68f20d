// The native Win32 backend: every form of the program as a real Windows window made of
// system controls, through the wide (UTF-16) functions.
//
// Implements the seam of ui/Backend.h:
//   - a form's window is built when it is first shown, from its controls and main menu;
//     afterwards every property change reaches its native window at once (the menu bar is
//     rebuilt when an item changes);
//   - controls: push buttons, check boxes and radio buttons (the model, not Windows, changes
//     their state), group frames (BS_GROUPBOX), edits, combo boxes (drop-down list or
//     drop-down, as the model's style), labels (STATIC, clickable), the status bar
//     (msctls_statusbar32: panels as parts, their bevels and alignment), and painted
//     windows for panels with bevels and a caption, bevels and pictures (StretchDIBits);
//   - the menu bar with access keys; a right-justified item (and those after it) at the
//     right end of the bar (MFT_RIGHTJUSTIFY);
//   - geometry in the model's pixels at 96 DPI, scaled by the system's DPI otherwise: the
//     client area of a form is the model's client size, the frame around it as the border
//     style asks (fixed dialog frames, sizeable windows); ScreenCenter, OwnerFormCenter and
//     MainFormCenter placement; a resized window lays out its aligned controls again;
//   - fonts by the model's name, size and style in the Central European character set;
//     colours (system colours through GetSysColor) through WM_CTLCOLOR* and a brush cache;
//   - tab order and arrow-key groups (z-order, WS_TABSTOP, WS_GROUP, IsDialogMessageW),
//     the active control focused on show, Enter and Escape pressing the form's default and
//     cancel buttons;
//   - user input (clicks, typing, choices, menu commands, the frame's close button) enters
//     through the model's input methods inside TApplication::HandleInput; what the backend
//     writes into a control itself never comes back as input;
//   - RunModal disables the other windows of the program and runs messages until the form
//     is hidden; RunMessageLoop until the application is terminated; ProcessMessages runs
//     the pending ones; Repaint paints at once; timers are SetTimer timers of a hidden
//     message window;
//   - the error box is MessageBoxW captioned with the application title, owned by the
//     active form; ShellOpen goes to the Windows shell with the owner's window and the show
//     command;
//   - every form window and control window carries its component's name (ControlNames.h).
//
// What the tests under Wine cannot show: the look on Windows itself (Wine draws its own
// classic controls, without themes, and substitutes its own font for "MS Sans Serif"; on the
// virtual screen without a window manager Wine draws the frames, whose caption buttons lack
// their symbol font on these machines), real key presses and mouse clicks through the input
// queue and menus opened by them (the tests post the keys and send the controls' own messages
// and menu commands), mouse cursor shapes, and the shell's answer to an opened document. A
// system DPI other than 96 is shown at 120 DPI.
//
// No <windows.h> here: native handles cross as void*.
#pragma once

#include "ui/Backend.h"

#include <memory>

namespace ostrevan::ui {
class TMenuItem;
}

namespace ostrevan::ui::win32 {

class Win32Backend final : public Backend {
public:
    Win32Backend();
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    void FormShown(TForm& form) override;
    void FormHidden(TForm& form) override;
    void PropertyChanged(TComponent& component, Property property) override;
    void ComponentDestroyed(TComponent& component) override;
    void TimerStarted(TTimer& timer) override;
    void TimerStopped(TTimer& timer) override;
    void Repaint(TControl& control) override;
    void RunModal(TForm& form) override;
    void RunMessageLoop(TApplication& application) override;
    void ProcessMessages() override;
    void ShowErrorBox(const std::string& title, const std::string& message) override;
    void ShellOpen(TForm* owner, const ShellRequest& request) override;

    // The native counterparts of model objects (HWND), for tests; null when there is none
    // (a form not shown yet, a control not built).
    void* WindowOf(const TForm& form) const;
    void* WindowOf(const TControl& control) const;
    // The command identifier of a menu item on its form's bar; 0 when it is not there.
    unsigned MenuCommandOf(const TMenuItem& item) const;

    // The backend's native state (defined with the window procedures).
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace ostrevan::ui::win32
