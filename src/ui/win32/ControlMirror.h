// Keeps one native window per control of the model and copies every property change into
// it; turns the windows' notifications back into the model's input methods.
#pragma once

#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/win32/Gdi.h"

#include "ui/win32/NativeWindows.h"

#include <unordered_map>

namespace ostrevan::ui::win32 {

class ControlMirror {
public:
    ControlMirror();
    ~ControlMirror();
    ControlMirror(const ControlMirror&) = delete;
    ControlMirror& operator=(const ControlMirror&) = delete;

    Gdi& Resources() { return gdi_; }

    // Creates the window of control inside container, and those of the controls it holds.
    HWND Build(TControl& control, HWND container);
    // The window of a control; null when it has none (yet).
    HWND Find(const TComponent& control) const;
    TControl* ControlOf(HWND window) const;
    // Moves a built control into another container window (null destroys its window).
    void Reparent(TControl& control, HWND container);
    void Apply(TControl& control, Property property);
    // Destroys the control's window, if any, and forgets those of the controls it holds.
    void Forget(const TComponent& control);
    // Forgets every control window inside container (which is being destroyed).
    void ForgetInside(HWND container);

    // Orders the windows of a form's controls as its tab lists give it (the order Tab and
    // the arrow keys walk) and marks tab stops and groups.
    void ApplyTabOrder(const TWinControl& form);
    // Places the aligned children of container against a client area of another size than
    // the model's (a resized main window), without touching the model.
    void LayOutAligned(const TWinControl& container, int width, int height);

    // The messages a container window receives about its children: notifications, colours,
    // the cursor. True when handled, with the window procedure's result.
    bool HandleContainerMessage(HWND container, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT& result);

private:
    HWND Create(TControl& control, HWND container);
    void ApplyAll(TControl& control);
    void ApplyGeometry(TControl& control, HWND window);
    void ApplyText(TControl& control, HWND window);
    void ApplyFont(TControl& control, HWND window);
    void ApplyAppearance(TControl& control, HWND window);
    void ApplyState(TControl& control, HWND window, Property property);
    void ApplyPanels(TControl& control, HWND window);
    void Notify(TControl& control, int code);
    // After user input: the model may have refused or changed the value the window shows.
    void Resync(TControl* control, Property property);
    LRESULT ControlColors(HWND window, HDC dc);
    void Release(HWND window);

    Gdi gdi_;
    std::unordered_map<const TComponent*, HWND> windows_;
    std::unordered_map<HWND, TControl*> controls_;
    // Set while the backend itself writes a native control: its notifications are no input.
    bool applying_ = false;
    static constexpr int kFirstControlId = 100;
    int nextId_ = kFirstControlId;
};

} // namespace ostrevan::ui::win32
