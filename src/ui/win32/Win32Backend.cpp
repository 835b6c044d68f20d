/*
 * Implements the Win32 backend: it turns the model's forms, controls, menus and timers into native
 * windows and runs their message loops. Impl keeps one FormState per form, found by the form's
 * address, or from a window through GWLP_USERDATA. FormProc routes each form window's messages to
 * FormMessage, which turns closes, menu commands and resizes into model calls through
 * RunUserInput. Model notifications arriving on Win32Backend (shows, hides, property changes,
 * destruction, timer starts and stops) update the native side. Modal runs and the main loop share
 * RunOneMessage and the QuitSeen flag, and one hidden message-only window receives every timer.
 */
#include "ui/win32/Win32Backend.h"

#include "ui/win32/NativeWindows.h"

#include "platform/Shell.h"
#include "platform/win32/WideText.h"
#include "ui/ExtCtrls.h"
#include "ui/FormPlacement.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"
#include "ui/win32/ControlMirror.h"
#include "ui/win32/ControlNames.h"
#include "ui/win32/FormFrame.h"
#include "ui/win32/MenuMirror.h"
#include "ui/win32/Win32Input.h"
#include "ui/win32/WindowNames.h"

// After windows.h, which it needs.
#include <commctrl.h>

#include <unordered_map>
#include <vector>

namespace ostrevan::ui::win32 {

namespace {

using platform::win32::Widen;

// Class of the message-only window that owns every timer and receives WakeLoops' posts.
constexpr wchar_t kTimerWindowClass[] = L"OstrevanTimers";

// Returning FALSE stops the enumeration after the first icon group, so found holds that group's
// icon.
BOOL CALLBACK TakeFirstIcon(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR found) {
    *reinterpret_cast<HICON*>(found) = LoadIconW(module, name);
    return FALSE;
}

// The program's icon is the executable's first icon group, whatever its identifier; a program
// without one (a test) gets the system's generic icon.
HICON ProgramIcon(HINSTANCE instance) {
    HICON icon = nullptr;
    // When the module has no icon groups the callback never runs, and icon stays null.
    EnumResourceNamesW(instance, RT_GROUP_ICON, TakeFirstIcon, reinterpret_cast<LONG_PTR>(&icon));
    return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

} // namespace

// The native side of one form. Its address is the creation parameter and the window's
// GWLP_USERDATA, so it lives behind a unique_ptr whose address stays fixed while Forms rehashes.
struct FormState {
    Win32Backend::Impl* Owner = nullptr;
    TForm* Form = nullptr;
    HWND Window = nullptr;
    MenuMirror Menus;
    // Set when the menu changes while the form is hidden; the next BuildWindow rebuilds the bar.
    bool MenuDirty = true;
    // Set while a modal run of the form goes on: the run ends when it turns true.
    bool* ModalEnded = nullptr;
    // Only the windows this form's modal run disabled are listed, so a window disabled for another
    // reason stays disabled afterwards.
    std::vector<HWND> DisabledWindows;
    // The child that had focus when the form was deactivated, given focus again when it is
    // reactivated.
    HWND LastFocus = nullptr;
};

struct Win32Backend::Impl {
    Impl();
    ~Impl();

    FormState* StateOf(const TForm& form) const;
    FormState* StateOfWindow(HWND window) const;
    HWND BuildWindow(TForm& form);
    void InstallMenu(FormState& state);
    void ApplyFrame(FormState& state);
    void PlaceWindow(FormState& state);
    void FocusActiveControl(FormState& state);
    void ApplyFormProperty(FormState& state, Property property);
    void MenuItemChanged(TMenuItem& item);
    void ControlParentChanged(TControl& control);
    HWND ContainerWindow(const TWinControl& container) const;
    void EnableOtherWindows(FormState& state);
    bool PressDialogButton(TForm& form, bool cancel);
    void Dispatch(MSG& message);
    bool RunOneMessage();
    void WakeLoops();
    LRESULT FormMessage(FormState& state, UINT message, WPARAM wParam, LPARAM lParam);
    void TimerFired(UINT_PTR id);

    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK TimerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE Instance = GetModuleHandleW(nullptr);
    ControlMirror Controls;
    // Keyed by component address, so ComponentDestroyed can find a form through its base-class
    // pointer.
    std::unordered_map<const TComponent*, std::unique_ptr<FormState>> Forms;
    HWND TimerWindow = nullptr;
    // Identifiers only grow, starting at 1, so a restarted timer never gets the identifier of an
    // earlier run.
    UINT_PTR NextTimer = 1;
    std::unordered_map<const TComponent*, UINT_PTR> TimerIds;
    std::unordered_map<UINT_PTR, TTimer*> Timers;
    // Set once WM_QUIT is taken from the queue. Every loop checks it, so a quit during a modal run
    // ends the outer loop too.
    bool QuitSeen = false;
};

Win32Backend::Impl::Impl() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW formClass{};
    // Classes are registered once per process. A later Impl reuses them, and FormProc finds the
    // right Impl through each window's FormState.
    if (!GetClassInfoExW(Instance, kFormWindowClass, &formClass)) {
        formClass.cbSize = sizeof(formClass);
        formClass.lpfnWndProc = FormProc;
        formClass.hInstance = Instance;
        formClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        formClass.hIcon = ProgramIcon(Instance);
        formClass.lpszClassName = kFormWindowClass;
        RegisterClassExW(&formClass);
    }
    WNDCLASSEXW timerClass{};
    if (!GetClassInfoExW(Instance, kTimerWindowClass, &timerClass)) {
        timerClass.cbSize = sizeof(timerClass);
        timerClass.lpfnWndProc = TimerProc;
        timerClass.hInstance = Instance;
        timerClass.lpszClassName = kTimerWindowClass;
        RegisterClassExW(&timerClass);
    }
    // A message-only window is never shown and receives only the messages sent or posted to it;
    // this Impl is passed so TimerProc can store and find it.
    TimerWindow = CreateWindowExW(0, kTimerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  Instance, this);
}

Win32Backend::Impl::~Impl() {
    // Destroying each window runs WM_DESTROY and WM_NCDESTROY through FormMessage while the states
    // still exist, so the map is cleared only afterwards.
    for (auto& [form, state] : Forms) {
        if (state->Window != nullptr) {
            DestroyWindow(state->Window);
        }
    }
    Forms.clear();
    for (const auto& [id, timer] : Timers) {
        KillTimer(TimerWindow, id);
    }
    DestroyWindow(TimerWindow);
}

FormState* Win32Backend::Impl::StateOf(const TForm& form) const {
    const auto found = Forms.find(&form);
    return found != Forms.end() ? found->second.get() : nullptr;
}

FormState* Win32Backend::Impl::StateOfWindow(HWND window) const {
    if (window == nullptr) {
        return nullptr;
    }
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    // The class check stops GWLP_USERDATA of any other top-level window, such as a message box,
    // from being read as a FormState.
    if (lstrcmpW(name, kFormWindowClass) != 0) {
        return nullptr;
    }
    return reinterpret_cast<FormState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

HWND Win32Backend::Impl::BuildWindow(TForm& form) {
    FormState* state = StateOf(form);
    if (state == nullptr) {
        auto fresh = std::make_unique<FormState>();
        fresh->Owner = this;
        fresh->Form = &form;
        state = fresh.get();
        Forms[&form] = std::move(fresh);
    }
    // An existing window is reused; only a menu rebuild that was put off while it was hidden
    // happens here.
    if (state->Window != nullptr) {
        if (state->MenuDirty) {
            InstallMenu(*state);
        }
        return state->Window;
    }
    // A dialog's window belongs to its owner's, so that it stays above it.
    auto* ownerForm = dynamic_cast<TForm*>(form.Owner());
    const FormState* ownerState = ownerForm != nullptr ? StateOf(*ownerForm) : nullptr;
    HWND owner = ownerState != nullptr ? ownerState->Window : nullptr;
    const FrameStyle frame = FrameOf(form);
    const std::wstring caption = Widen(form.Caption());
    // FormProc stores the window into state during WM_NCCREATE, so state->Window is already set
    // when this returns. A null there means creation failed. The 100×100 size is replaced when the
    // frame is fitted and the window is placed.
    CreateWindowExW(frame.ExStyle, kFormWindowClass, caption.c_str(), frame.Style, CW_USEDEFAULT,
                    CW_USEDEFAULT, 100, 100, owner, nullptr, Instance, state);
    if (state->Window == nullptr) {
        return nullptr;
    }
    NameWindow(state->Window, form.Name());
    // InstallMenu also fits the frame, so the frame is sized with the menu bar in place before the
    // controls are built.
    InstallMenu(*state);
    for (TControl* control : form.Controls()) {
        Controls.Build(*control, state->Window);
    }
    return state->Window;
}

void Win32Backend::Impl::InstallMenu(FormState& state) {
    state.Menus.Install(state.Window, state.Form->Menu());
    state.MenuDirty = false;
    ApplyFrame(state);
}

void Win32Backend::Impl::ApplyFrame(FormState& state) {
    FitFrame(state.Window, *state.Form, Controls.Resources());
}

void Win32Backend::Impl::PlaceWindow(FormState& state) {
    // The callback lets PlaceFormWindow look up another form's window; it gives null for a form
    // without one.
    PlaceFormWindow(state.Window, *state.Form, Controls.Resources(), [this](const TForm& other) {
        const FormState* found = StateOf(other);
        return found != nullptr ? found->Window : nullptr;
    });
}

void Win32Backend::Impl::FocusActiveControl(FormState& state) {
    // Focus goes only to a visible window; a hidden form's active control is focused by FormShown
    // after ShowWindow.
    if (state.Window == nullptr || !IsWindowVisible(state.Window)) {
        return;
    }
    if (TWinControl* active = state.Form->ActiveControl()) {
        if (HWND window = Controls.Find(*active)) {
            SetFocus(window);
            state.LastFocus = window;
        }
    }
}

void Win32Backend::Impl::ApplyFormProperty(FormState& state, Property property) {
    TForm& form = *state.Form;
    HWND window = state.Window;
    switch (property) {
    case Property::Name:
        NameWindow(window, form.Name());
        break;
    case Property::Text:
        SetWindowTextW(window, Widen(form.Caption()).c_str());
        break;
    case Property::Bounds:
    case Property::Appearance:
        ApplyFrame(state);
        // Only a form at its designed position is moved again while shown; other positions keep
        // the window where it is.
        if (IsWindowVisible(window) && form.Position() == TPosition::Designed) {
            PlaceWindow(state);
        }
        break;
    case Property::Menu:
        // A hidden form only marks its menu. The next BuildWindow rebuilds it, so many item
        // changes made while it is hidden cost one rebuild.
        if (IsWindowVisible(window)) {
            InstallMenu(state);
        } else {
            state.MenuDirty = true;
        }
        break;
    case Property::Focus:
        FocusActiveControl(state);
        break;
    case Property::TabOrder:
        Controls.ApplyTabOrder(form);
        break;
    case Property::Enabled:
        EnableWindow(window, form.Enabled() ? TRUE : FALSE);
        break;
    case Property::Font:
        for (TControl* control : form.Controls()) {
            Controls.Apply(*control, Property::Font);
        }
        break;
    case Property::Color:
        // Controls that show the form through take its new colour too.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        break;
    default:
        break;
    }
}

void Win32Backend::Impl::MenuItemChanged(TMenuItem& item) {
    const TMenuItem* root = &item;
    while (root->ParentItem() != nullptr) {
        root = root->ParentItem();
    }
    const auto* menu = dynamic_cast<const TMainMenu*>(root->Owner());
    // Only items under a main menu's own root item change a bar; items of any other menu, or of a
    // root that is not that menu's Items, are ignored.
    if (menu == nullptr || &menu->Items() != root) {
        return;
    }
    for (auto& [key, state] : Forms) {
        // Every form with a window that uses this menu gets its bar rebuilt, or marked dirty if it
        // is hidden.
        if (state->Form->Menu() == menu && state->Window != nullptr) {
            ApplyFormProperty(*state, Property::Menu);
        }
    }
}

HWND Win32Backend::Impl::ContainerWindow(const TWinControl& container) const {
    if (const auto* form = dynamic_cast<const TForm*>(&container)) {
        const FormState* state = StateOf(*form);
        return state != nullptr ? state->Window : nullptr;
    }
    return Controls.Find(container);
}

void Win32Backend::Impl::ControlParentChanged(TControl& control) {
    // An existing control window is reparented, to null when the new parent has no window. A
    // control without one is built only when a container window exists.
    HWND container = control.Parent() != nullptr ? ContainerWindow(*control.Parent()) : nullptr;
    if (Controls.Find(control) != nullptr) {
        Controls.Reparent(control, container);
    } else if (container != nullptr) {
        Controls.Build(control, container);
    }
    if (TForm* form = control.ParentForm(); form != nullptr && ContainerWindow(*form) != nullptr) {
        Controls.ApplyTabOrder(*form);
    }
}

void Win32Backend::Impl::EnableOtherWindows(FormState& state) {
    for (HWND window : state.DisabledWindows) {
        // A window destroyed during the modal run is skipped.
        if (IsWindow(window)) {
            EnableWindow(window, TRUE);
        }
    }
    state.DisabledWindows.clear();
}

bool Win32Backend::Impl::PressDialogButton(TForm& form, bool cancel) {
    TButton* button = FindDialogButton(form, cancel);
    if (button == nullptr) {
        return false;
    }
    // The cancel argument is true for Escape. Returning false lets the key go on through normal
    // dispatch.
    RunUserInput([button] { button->Click(); });
    return true;
}

void Win32Backend::Impl::Dispatch(MSG& message) {
    // Messages are sorted by their top-level window, so keys typed into a control still reach
    // their form's handling.
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    FormState* state = StateOfWindow(root);
    // Enter and Escape press the form's dialog button before the focused control sees them. With
    // no such button the key goes on to IsDialogMessageW.
    if (state != nullptr && message.message == WM_KEYDOWN &&
        (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) &&
        PressDialogButton(*state->Form, message.wParam == VK_ESCAPE)) {
        return;
    }
    // Tab, the arrow keys and access keys move between the form's controls.
    if (state != nullptr && IsDialogMessageW(root, &message)) {
        return;
    }
    // A message that IsDialogMessageW has handled is not translated or dispatched again.
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool Win32Backend::Impl::RunOneMessage() {
    MSG message;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW gives 0 for WM_QUIT and -1 on error; both end the loop.
    if (got == 0 || got == -1) {
        // A quit request ends every loop; it is kept for the outermost one.
        QuitSeen = true;
        return false;
    }
    Dispatch(message);
    return true;
}

void Win32Backend::Impl::WakeLoops() {
    // A loop waiting in GetMessage looks at its condition again after any message.
    PostMessageW(TimerWindow, WM_NULL, 0, 0);
}

LRESULT Win32Backend::Impl::FormMessage(FormState& state, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
    HWND window = state.Window;
    TForm& form = *state.Form;
    switch (message) {
    case WM_CLOSE:
        // The model decides: its close query may refuse.
        RunUserInput([&form] { form.Close(); });
        return 0;
    case WM_COMMAND:
        // lParam 0 with high word 0 marks a menu command. Accelerators carry 1 in the high word,
        // and control notifications carry the control's handle in lParam, so both go on to
        // container handling.
        if (lParam == 0 && HIWORD(wParam) == 0) {
            if (TMenuItem* item = state.Menus.ItemOf(LOWORD(wParam))) {
                RunUserInput([item] { item->Click(); });
            }
            // IDOK and IDCANCEL of the dialog keys come here too: Dispatch has handled them.
            return 0;
        }
        break;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, Controls.Resources().Brush(form.Color()));
        return 1;
    }
    case WM_SIZE:
        // Minimized sizes are skipped, so the layout is not squeezed to nothing.
        if (wParam != SIZE_MINIMIZED) {
            const int width = LOWORD(lParam);
            const int height = HIWORD(lParam);
            Gdi& gdi = Controls.Resources();
            // When the new client size equals the designed client size scaled to the screen, each
            // control takes its own bounds again. Any other size, such as 640×480 for a 600×400
            // form at 96 dpi, lays the aligned controls out to fit.
            if (width == gdi.Scale(form.ClientWidth()) &&
                height == gdi.Scale(form.ClientHeight())) {
                for (TControl* control : form.Controls()) {
                    Controls.Apply(*control, Property::Bounds);
                }
            } else {
                Controls.LayOutAligned(form, width, height);
            }
        }
        return 0;
    case WM_ACTIVATE:
        // Focus is saved on deactivation and given back on activation, because the system does not
        // keep it for the form's child.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window, focus)) {
                state.LastFocus = focus;
            }
        } else if (state.LastFocus != nullptr && IsWindow(state.LastFocus) &&
                   IsChild(window, state.LastFocus)) {
            SetFocus(state.LastFocus);
            // Returning 0 keeps DefWindowProcW from moving focus to the form window itself.
            return 0;
        }
        break;
    case WM_DESTROY:
        // Owned windows and control windows go with this one.
        Controls.ForgetInside(window);
        UnnameWindow(window);
        state.Menus.Detach();
        break;
    case WM_NCDESTROY:
        // From here on, the cleared user data and the null Window show the rest of Impl that the
        // window is gone.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        state.Window = nullptr;
        break;
    default:
        break;
    }
    LRESULT result = 0;
    if (Controls.HandleContainerMessage(window, message, wParam, lParam, result)) {
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK Win32Backend::Impl::FormProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* state =
            static_cast<FormState*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        state->Window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    // Messages that arrive before WM_NCCREATE (WM_GETMINMAXINFO comes first) and those after
    // WM_NCDESTROY find no matching state and go straight to DefWindowProcW.
    auto* state = reinterpret_cast<FormState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (state == nullptr || state->Window != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return state->Owner->FormMessage(*state, message, wParam, lParam);
}

LRESULT CALLBACK Win32Backend::Impl::TimerProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(
                              reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    if (message == WM_TIMER) {
        // Messages that come before the pointer is stored are ignored.
        if (auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            impl->TimerFired(wParam);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Win32Backend::Impl::TimerFired(UINT_PTR id) {
    const auto found = Timers.find(id);
    // A tick for a stopped timer finds no entry and is dropped.
    if (found == Timers.end()) {
        return;
    }
    TTimer* timer = found->second;
    RunUserInput([timer] { timer->Tick(); });
}

Win32Backend::Win32Backend() : impl_(std::make_unique<Impl>()) {}

Win32Backend::~Win32Backend() = default;

void* Win32Backend::WindowOf(const TForm& form) const {
    const FormState* state = impl_->StateOf(form);
    return state != nullptr ? state->Window : nullptr;
}

void* Win32Backend::WindowOf(const TControl& control) const {
    // Forms are found through their FormState, and all other controls through the control mirror.
    if (const auto* form = dynamic_cast<const TForm*>(&control)) {
        return WindowOf(*form);
    }
    return impl_->Controls.Find(control);
}

unsigned Win32Backend::MenuCommandOf(const TMenuItem& item) const {
    // Gives the command from the first form whose bar holds the item, or 0 when no bar does.
    for (const auto& [form, state] : impl_->Forms) {
        if (const UINT command = state->Menus.CommandOf(item)) {
            return command;
        }
    }
    return 0;
}

void Win32Backend::FormShown(TForm& form) {
    HWND window = impl_->BuildWindow(form);
    if (window == nullptr) {
        return;
    }
    FormState& state = *impl_->StateOf(form);
    // The frame is fitted and the window placed before ShowWindow, so the window appears at its
    // final size and position.
    impl_->ApplyFrame(state);
    impl_->PlaceWindow(state);
    impl_->Controls.ApplyTabOrder(form);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    // Focus comes after ShowWindow because FocusActiveControl does nothing for a hidden window.
    impl_->FocusActiveControl(state);
    UpdateWindow(window);
}

void Win32Backend::FormHidden(TForm& form) {
    FormState* state = impl_->StateOf(form);
    if (state != nullptr) {
        // The other windows take input again before this one goes, so that the system
        // gives the activation back to one of them.
        impl_->EnableOtherWindows(*state);
        // Ends a RunModal on this form; WakeLoops then makes its waiting GetMessageW return so the
        // loop sees the flag.
        if (state->ModalEnded != nullptr) {
            *state->ModalEnded = true;
        }
        if (state->Window != nullptr) {
            ShowWindow(state->Window, SW_HIDE);
        }
    }
    impl_->WakeLoops();
}

void Win32Backend::PropertyChanged(TComponent& component, Property property) {
    if (auto* form = dynamic_cast<TForm*>(&component)) {
        // Changes to a form without a window are dropped, since building the window applies the
        // form's current state.
        if (FormState* state = impl_->StateOf(*form); state != nullptr && state->Window) {
            impl_->ApplyFormProperty(*state, property);
        }
        return;
    }
    if (auto* item = dynamic_cast<TMenuItem*>(&component)) {
        impl_->MenuItemChanged(*item);
        return;
    }
    auto* control = dynamic_cast<TControl*>(&component);
    if (control == nullptr) {
        return;
    }
    if (property == Property::Parent) {
        impl_->ControlParentChanged(*control);
    } else if (property == Property::TabOrder) {
        if (TForm* form = control->ParentForm();
            form != nullptr && impl_->ContainerWindow(*form) != nullptr) {
            impl_->Controls.ApplyTabOrder(*form);
        }
    } else {
        impl_->Controls.Apply(*control, property);
    }
}

void Win32Backend::ComponentDestroyed(TComponent& component) {
    // Only the address is valid here: every lookup goes by address.
    if (const auto found = impl_->Forms.find(&component); found != impl_->Forms.end()) {
        FormState& state = *found->second;
        // Any modal run on the form is ended before its window and state go, and the windows it
        // disabled take input again.
        impl_->EnableOtherWindows(state);
        if (state.ModalEnded != nullptr) {
            *state.ModalEnded = true;
        }
        if (state.Window != nullptr) {
            DestroyWindow(state.Window);
        }
        // The state is erased only after DestroyWindow, so FormMessage still has it for WM_DESTROY
        // and WM_NCDESTROY.
        impl_->Forms.erase(found);
        impl_->WakeLoops();
        return;
    }
    // A component that is not a form is removed from the control mirror, from every menu mirror
    // and from the timers; one that is none of these finds nothing.
    impl_->Controls.Forget(component);
    for (auto& [form, state] : impl_->Forms) {
        state->Menus.Forget(component);
    }
    if (const auto timer = impl_->TimerIds.find(&component); timer != impl_->TimerIds.end()) {
        KillTimer(impl_->TimerWindow, timer->second);
        impl_->Timers.erase(timer->second);
        impl_->TimerIds.erase(timer);
    }
}

void Win32Backend::TimerStarted(TTimer& timer) {
    // Starting a running timer restarts it under a new identifier.
    TimerStopped(timer);
    const UINT_PTR id = impl_->NextTimer++;
    if (SetTimer(impl_->TimerWindow, id, static_cast<UINT>(timer.Interval()), nullptr) == 0) {
        // When SetTimer fails the timer is not recorded, so a later stop finds nothing.
        return;
    }
    impl_->TimerIds[&timer] = id;
    impl_->Timers[id] = &timer;
}

void Win32Backend::TimerStopped(TTimer& timer) {
    const auto found = impl_->TimerIds.find(&timer);
    if (found == impl_->TimerIds.end()) {
        return;
    }
    // A message of the stopped timer that is already queued finds no timer by its id.
    KillTimer(impl_->TimerWindow, found->second);
    impl_->Timers.erase(found->second);
    impl_->TimerIds.erase(found);
}

void Win32Backend::Repaint(TControl& control) {
    if (auto* window = static_cast<HWND>(WindowOf(control))) {
        // RDW_UPDATENOW paints before returning, instead of waiting for the next WM_PAINT.
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

void Win32Backend::RunModal(TForm& form) {
    FormState* state = impl_->StateOf(form);
    if (state == nullptr || state->Window == nullptr || !form.Visible()) {
        return;
    }
    // The other windows of the program take no input meanwhile.
    HWND window = state->Window;
    // The owner is read before the loop, because the form's window may be destroyed during it.
    HWND owner = GetWindow(window, GW_OWNER);
    for (auto& [key, other] : impl_->Forms) {
        // Only windows that are enabled now are disabled and recorded.
        if (other.get() != state && other->Window != nullptr && IsWindowEnabled(other->Window)) {
            EnableWindow(other->Window, FALSE);
            state->DisabledWindows.push_back(other->Window);
        }
    }
    bool ended = false;
    state->ModalEnded = &ended;
    // The loop ends when FormHidden or ComponentDestroyed sets ended, when a quit has been seen,
    // or when GetMessageW fails. ended is local, so the pointer to it is cleared below before this
    // returns.
    while (!ended && !impl_->QuitSeen && impl_->RunOneMessage()) {
    }
    // If the form was destroyed during the run its state is gone, and ComponentDestroyed has
    // already re-enabled the other windows.
    if (FormState* still = impl_->StateOf(form); still == state) {
        state->ModalEnded = nullptr;
        impl_->EnableOtherWindows(*state);
    }
    // Activation goes back to the owner, so it does not pass to some other program.
    if (owner != nullptr && IsWindow(owner) && IsWindowVisible(owner)) {
        SetActiveWindow(owner);
    }
}

void Win32Backend::RunMessageLoop(TApplication& application) {
    while (!application.Terminated() && !impl_->QuitSeen && impl_->RunOneMessage()) {
    }
}

void Win32Backend::ProcessMessages() {
    MSG message;
    // Drains the queue without waiting. A WM_QUIT found here sets QuitSeen, so the loops waiting
    // outside end too.
    while (!impl_->QuitSeen && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            impl_->QuitSeen = true;
            break;
        }
        impl_->Dispatch(message);
    }
}

void Win32Backend::ShowErrorBox(const std::string& title, const std::string& message) {
    HWND owner = nullptr;
    if (TApplication* application = TApplication::Current()) {
        // The box belongs to the modal form if there is one, otherwise to the main form, and only
        // while that form's window is shown.
        TForm* active = application->ModalForm();
        if (active == nullptr) {
            active = application->MainForm();
        }
        if (active != nullptr) {
            if (const FormState* state = impl_->StateOf(*active);
                state != nullptr && state->Window != nullptr && IsWindowVisible(state->Window)) {
                owner = state->Window;
            }
        }
    }
    MessageBoxW(owner, Widen(message).c_str(), Widen(title).c_str(), MB_OK | MB_ICONERROR);
}

void Win32Backend::ShellOpen(TForm* owner, const ShellRequest& request) {
    void* window = owner != nullptr ? WindowOf(*owner) : nullptr;
    // An empty operation becomes "open".
    platform::ShellExecuteRequest(request.Operation.empty() ? "open" : request.Operation,
                                  request.File, request.Parameters, request.Folder, window,
                                  static_cast<int>(request.Show));
}

} // namespace ostrevan::ui::win32
