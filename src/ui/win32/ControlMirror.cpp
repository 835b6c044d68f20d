/*
 * Keeps one native Win32 window per model control. Build creates a window of a system or painted
 * class, records it in windows_ and controls_ (control to window and back), applies every
 * property, then recurses into child controls. After that, Apply pushes single property changes,
 * and containers pass WM_COMMAND, colour and cursor messages to HandleContainerMessage. It turns
 * notifications into model input through RunUserInput, then writes the model's state back.
 * applying_ is set by Quiet around writes to native controls, so the notifications those writes
 * cause are dropped instead of reaching the model.
 */
#include "ui/win32/ControlMirror.h"

#include "platform/win32/WideText.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/win32/PaintedControls.h"
#include "ui/win32/Win32Input.h"
#include "ui/win32/WindowNames.h"

#include <commctrl.h>

#include <vector>

namespace ostrevan::ui::win32 {

namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

template <class T> T* As(TControl& control) {
    // Null when the control is not of type T.
    return dynamic_cast<T*>(&control);
}

// The button class's own procedure, under the one that routes a group frame's children's
// notifications to the mirror (a system control ignores them).
WNDPROC buttonProc = nullptr;

// Erasing fills the client area with the control's brush; every other message is offered to the
// mirror first, as a form's would be. Whatever the mirror does not handle goes to the button class
// procedure.
LRESULT CALLBACK GroupBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* mirror = reinterpret_cast<ControlMirror*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (mirror != nullptr) {
        if (message == WM_ERASEBKGND) {
            // The frame paints only its line and caption: the inside is the frame's colour.
            if (TControl* control = mirror->ControlOf(window)) {
                RECT client;
                GetClientRect(window, &client);
                FillRect(reinterpret_cast<HDC>(wParam), &client,
                         mirror->Resources().Brush(control->Color()));
                // A non-zero return tells Windows the background is erased.
                return 1;
            }
        }
        LRESULT result = 0;
        if (mirror->HandleContainerMessage(window, message, wParam, lParam, result)) {
            return result;
        }
    }
    return CallWindowProcW(buttonProc, window, message, wParam, lParam);
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One extra slot holds the terminator. The length is an upper bound, so the buffer is trimmed
    // to the count actually copied, or to empty on failure.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

bool TakesInput(const TControl& control) {
    // Only these five kinds can become tab stops in ApplyTabOrder.
    return dynamic_cast<const TEdit*>(&control) || dynamic_cast<const TComboBox*>(&control) ||
           dynamic_cast<const TButton*>(&control) || dynamic_cast<const TCheckBox*>(&control) ||
           dynamic_cast<const TRadioButton*>(&control);
}

void SetStyleBits(HWND window, LONG_PTR mask, LONG_PTR bits) {
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    // Only the bits in mask change; e.g. mask WS_TABSTOP|WS_GROUP with bits WS_TABSTOP sets the
    // tab stop and clears the group. Nothing is written when the style is already right.
    const LONG_PTR wanted = (style & ~mask) | (bits & mask);
    if (wanted != style) {
        SetWindowLongPtrW(window, GWL_STYLE, wanted);
    }
}

// Restores the calling thread's flag when a write to a native control is over.
class Quiet {
public:
    // Keeping the previous value makes nesting work: an inner Quiet ends by restoring true, not
    // false.
    explicit Quiet(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~Quiet() { flag_ = previous_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    bool& flag_;
    bool previous_;
};

} // namespace

ControlMirror::ControlMirror() {
    // The painted class is registered before any CreatePaintedControl call.
    RegisterPaintedControlClass(GetModuleHandleW(nullptr));
}

ControlMirror::~ControlMirror() {
    while (!windows_.empty()) {
        // Forget removes the first entry and every window inside it, so the map shrinks on each
        // turn and the loop ends.
        Forget(*windows_.begin()->first);
    }
}

HWND ControlMirror::Find(const TComponent& control) const {
    const auto found = windows_.find(&control);
    return found != windows_.end() ? found->second : nullptr;
}

TControl* ControlMirror::ControlOf(HWND window) const {
    const auto found = controls_.find(window);
    return found != controls_.end() ? found->second : nullptr;
}

// An existing window is reused and moved if its container differs. Children are built into this
// control's window after its own properties. If creation fails, nothing is recorded and no
// children are built.
HWND ControlMirror::Build(TControl& control, HWND container) {
    HWND window = Find(control);
    if (window == nullptr) {
        window = Create(control, container);
        if (window == nullptr) {
            return nullptr;
        }
        windows_[&control] = window;
        controls_[window] = &control;
    } else if (GetParent(window) != container) {
        SetParent(window, container);
    }
    ApplyAll(control);
    if (auto* holder = dynamic_cast<TWinControl*>(&control)) {
        for (TControl* child : holder->Controls()) {
            Build(*child, window);
        }
    }
    return window;
}

HWND ControlMirror::Create(TControl& control, HWND container) {
    const DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
    // Identifiers stay clear of IDOK and IDCANCEL, which the dialog keys look for, and within
    // the 16 bits of a command notification.
    const int id = nextId_;
    // Identifiers wrap after 0xFF00 back to kFirstControlId, so they can repeat. Notifications are
    // matched by window handle, not by identifier.
    nextId_ = nextId_ >= 0xFF00 ? kFirstControlId : nextId_ + 1;
    const auto menuId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Every window starts at zero size; ApplyAll sets its geometry afterwards.
    auto system = [&](const wchar_t* windowClass, DWORD style, DWORD exStyle = 0) {
        return CreateWindowExW(exStyle, windowClass, L"", child | style, 0, 0, 0, 0, container,
                               menuId, instance, nullptr);
    };
    if (auto* button = As<TButton>(control)) {
        return system(L"BUTTON", button->Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    }
    // The model decides what a click does to the state: no automatic check boxes and radio
    // buttons, which would change before the model has been asked.
    if (As<TCheckBox>(control) != nullptr) {
        return system(L"BUTTON", BS_CHECKBOX);
    }
    if (As<TRadioButton>(control) != nullptr) {
        return system(L"BUTTON", BS_RADIOBUTTON);
    }
    if (As<TGroupBox>(control) != nullptr) {
        // WS_EX_CONTROLPARENT lets dialog navigation step into the frame's children. USERDATA is
        // set before the procedure is swapped, so GroupBoxProc finds the mirror on its first
        // message.
        HWND window = system(L"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT);
        if (window != nullptr) {
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            const auto previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GroupBoxProc)));
            // Every group box is of the BUTTON class, so the first one's previous procedure serves
            // them all.
            if (buttonProc == nullptr) {
                buttonProc = previous;
            }
        }
        return window;
    }
    if (auto* combo = As<TComboBox>(control)) {
        const DWORD style = combo->Style() == TComboBoxStyle::DropDown
                                ? CBS_DROPDOWN | CBS_AUTOHSCROLL
                                : CBS_DROPDOWNLIST;
        return system(L"COMBOBOX", style | WS_VSCROLL);
    }
    if (As<TEdit>(control) != nullptr) {
        return system(L"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    }
    if (As<TLabel>(control) != nullptr) {
        // SS_NOTIFY makes the label send the STN_CLICKED that Notify turns into a click.
        return system(L"STATIC", SS_NOTIFY | SS_LEFT);
    }
    if (auto* bar = As<TStatusBar>(control)) {
        // The model places the bar; the control must not move itself to its parent's foot.
        return system(STATUSCLASSNAMEW,
                      CCS_NOPARENTALIGN | CCS_NORESIZE | (bar->SizeGrip() ? SBARS_SIZEGRIP : 0));
    }
    // Everything else is a painted control. Panels are marked as control parents so that Tab walks
    // into them, and WS_CLIPCHILDREN keeps their painting off their children.
    const DWORD exStyle = As<TPanel>(control) != nullptr ? WS_EX_CONTROLPARENT : 0;
    return CreatePaintedControl(control, *this, container, child | WS_CLIPCHILDREN, exStyle, id);
}

// A null container forgets and destroys the window and the windows inside it; otherwise the window
// moves and all properties are reapplied.
void ControlMirror::Reparent(TControl& control, HWND container) {
    HWND window = Find(control);
    if (window == nullptr) {
        return;
    }
    if (container == nullptr) {
        Forget(control);
        return;
    }
    SetParent(window, container);
    ApplyAll(control);
}

// Removes the pair from both maps and unnames the window, but leaves the window alive.
void ControlMirror::Release(HWND window) {
    UnnameWindow(window);
    if (const auto found = controls_.find(window); found != controls_.end()) {
        windows_.erase(found->second);
        controls_.erase(found);
    }
}

void ControlMirror::ForgetInside(HWND container) {
    // Windows are collected first because Release erases from controls_, which would break the
    // loop over it. IsChild matches descendants at any depth.
    std::vector<HWND> inside;
    for (const auto& [window, control] : controls_) {
        if (IsChild(container, window)) {
            inside.push_back(window);
        }
    }
    for (HWND window : inside) {
        Release(window);
    }
}

void ControlMirror::Forget(const TComponent& control) {
    HWND window = Find(control);
    if (window == nullptr) {
        return;
    }
    // Windows of controls placed in this one go with it.
    ForgetInside(window);
    // The maps are cleared for the window and everything inside it; DestroyWindow then destroys
    // the child windows along with it.
    Release(window);
    DestroyWindow(window);
}

// Appearance also sets the geometry. Visibility comes last, with SW_SHOWNA, so a new control
// appears without taking activation.
void ControlMirror::ApplyAll(TControl& control) {
    HWND window = Find(control);
    NameWindow(window, control.Name());
    ApplyText(control, window);
    ApplyAppearance(control, window);
    for (Property property :
         {Property::Checked, Property::Items, Property::Panels, Property::Picture}) {
        ApplyState(control, window, property);
    }
    ApplyFont(control, window);
    EnableWindow(window, control.Enabled() ? TRUE : FALSE);
    ShowWindow(window, control.Visible() ? SW_SHOWNA : SW_HIDE);
}

void ControlMirror::Apply(TControl& control, Property property) {
    HWND window = Find(control);
    // A control without a window is skipped; ApplyAll picks up its values when it is built.
    if (window == nullptr) {
        return;
    }
    switch (property) {
    case Property::Name:
        NameWindow(window, control.Name());
        break;
    case Property::Text:
        ApplyText(control, window);
        break;
    case Property::Bounds:
        ApplyGeometry(control, window);
        break;
    case Property::Visible:
        ShowWindow(window, control.Visible() ? SW_SHOWNA : SW_HIDE);
        break;
    case Property::Enabled:
        EnableWindow(window, control.Enabled() ? TRUE : FALSE);
        // Invalidated with erase so that a painted control redraws in its enabled or disabled
        // look.
        InvalidateRect(window, nullptr, TRUE);
        break;
    case Property::Font:
        ApplyFont(control, window);
        break;
    case Property::Color:
        // Controls that show their container through take its new colour too.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        break;
    case Property::Cursor:
        break; // asked for on every WM_SETCURSOR
    case Property::Appearance:
        ApplyAppearance(control, window);
        break;
    case Property::Checked:
    case Property::Items:
    case Property::ItemIndex:
    case Property::Panels:
    case Property::Picture:
        ApplyState(control, window, property);
        break;
    case Property::Parent:
    case Property::TabOrder:
    case Property::Focus:
    case Property::Menu:
        break; // the backend handles these for the whole form
    }
}

void ControlMirror::ApplyGeometry(TControl& control, HWND window) {
    // The model's bounds are converted through gdi_.Scale; an auto-size label keeps the scaled
    // position and replaces only the size.
    RECT bounds = gdi_.Scale(control.Left(), control.Top(), control.Width(), control.Height());
    int width = bounds.right - bounds.left;
    int height = bounds.bottom - bounds.top;
    if (auto* label = As<TLabel>(control); label != nullptr && label->AutoSize()) {
        // An auto-sized label is as large as its text in the font that draws it here.
        std::wstring text = Widen(label->Caption());
        if (text.empty()) {
            // A single space gives an empty caption the height of one line.
            text = L" ";
        }
        HDC dc = GetDC(window);
        const HGDIOBJ previous = SelectObject(dc, gdi_.Font(label->Font()));
        RECT measured{0, 0, 0, 0};
        DrawTextW(dc, text.data(), static_cast<int>(text.size()), &measured, DT_CALCRECT);
        SelectObject(dc, previous);
        ReleaseDC(window, dc);
        width = measured.right - measured.left;
        height = measured.bottom - measured.top;
    }
    if (auto* combo = As<TComboBox>(control)) {
        // The window's height includes the dropped list; the closed box is as high as its
        // selection field, which follows the font unless set, plus edges. What the field
        // reports and what it adds to the box differ between systems, so the field is
        // corrected by the closed height measured after each change.
        const int listHeight = gdi_.Scale(combo->DropDownCount() * 16 + 2);
        SetWindowPos(window, nullptr, bounds.left, bounds.top, width, height + listHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Resizing the box and setting the field height can send notifications; Quiet makes Notify
        // drop them.
        const Quiet quiet(applying_);
        auto field = static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, WPARAM(-1), 0));
        // At most three corrections, each changing the field by the gap between the wanted and the
        // measured closed height, e.g. wanted 21, measured 23, field 15 gives field 13. It stops
        // when they match or when the field would drop to zero or below.
        for (int attempt = 0; attempt < 3; ++attempt) {
            RECT closed;
            GetWindowRect(window, &closed);
            const int missing = height - (closed.bottom - closed.top);
            if (missing == 0 || field + missing <= 0) {
                break;
            }
            field += missing;
            SendMessageW(window, CB_SETITEMHEIGHT, WPARAM(-1), field);
        }
        return;
    }
    SetWindowPos(window, nullptr, bounds.left, bounds.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// An edit's text is written only when it differs. When Notify resyncs text the user has just typed
// and the model kept, the edit is therefore left alone.
void ControlMirror::ApplyText(TControl& control, HWND window) {
    const std::wstring text = Widen(control.Text());
    const Quiet quiet(applying_);
    if (auto* combo = As<TComboBox>(control)) {
        // A drop-down-list combo shows its selection, so its text is not written here.
        if (combo->Style() == TComboBoxStyle::DropDown && WindowText(window) != text) {
            SetWindowTextW(window, text.c_str());
        }
    } else if (As<TStatusBar>(control) != nullptr) {
        ApplyPanels(control, window);
    } else if (WindowText(window) != text) {
        SetWindowTextW(window, text.c_str());
        if (As<TPanel>(control) != nullptr) {
            // A panel draws its own caption, so it is invalidated to show the new text.
            InvalidateRect(window, nullptr, FALSE);
        }
    }
    // An auto-size label is measured again for its new text.
    if (As<TLabel>(control) != nullptr) {
        ApplyGeometry(control, window);
    }
}

void ControlMirror::ApplyAppearance(TControl& control, HWND window) {
    if (auto* label = As<TLabel>(control)) {
        const LONG_PTR alignment = label->Alignment() == TAlignment::Center         ? SS_CENTER
                                   : label->Alignment() == TAlignment::RightJustify ? SS_RIGHT
                                                                                    : SS_LEFT;
        // SS_TYPEMASK covers the alignment styles only, so SS_NOTIFY survives the change.
        SetStyleBits(window, SS_TYPEMASK, alignment);
        InvalidateRect(window, nullptr, TRUE);
    } else if (auto* edit = As<TEdit>(control)) {
        SendMessageW(window, EM_SETREADONLY, edit->ReadOnly() ? TRUE : FALSE, 0);
        // A limit of 0 sets the edit's default limit, so a MaxLength of 0 or below leaves no model
        // limit.
        SendMessageW(window, EM_SETLIMITTEXT, edit->MaxLength() > 0 ? edit->MaxLength() : 0, 0);
    } else if (auto* combo = As<TComboBox>(control)) {
        // The style of a combo box is fixed when it is made: a new style is a new window.
        const bool editable = (GetWindowLongPtrW(window, GWL_STYLE) & 0x3) == CBS_DROPDOWN;
        if (editable != (combo->Style() == TComboBoxStyle::DropDown)) {
            HWND container = GetParent(window);
            // Build remakes the window with the new style and applies everything, geometry
            // included. The return skips the ApplyGeometry below.
            Forget(control);
            Build(control, container);
            // Its place in the tab order and its tab stop, as the model's tab list gives.
            if (control.Parent() != nullptr) {
                ApplyTabOrder(*control.Parent());
            }
            return;
        }
    } else if (auto* button = As<TButton>(control)) {
        // The TRUE argument redraws the button in its new style.
        SendMessageW(window, BM_SETSTYLE, button->Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                     TRUE);
    } else if (auto* bar = As<TStatusBar>(control)) {
        SetStyleBits(window, SBARS_SIZEGRIP, bar->SizeGrip() ? SBARS_SIZEGRIP : 0);
        ApplyPanels(control, window);
    } else {
        InvalidateRect(window, nullptr, TRUE);
    }
    ApplyGeometry(control, window);
}

void ControlMirror::ApplyPanels(TControl& control, HWND window) {
    // Callers pass only status bars.
    auto& bar = static_cast<TStatusBar&>(control);
    const int count = bar.PanelCount();
    if (count == 0) {
        // A right edge of -1 stretches the single part to the window's edge, and that part shows
        // the bar's own text.
        const int right = -1;
        SendMessageW(window, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&right));
        const std::wstring text = Widen(bar.Text());
        SendMessageW(window, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return;
    }
    // Parts are given by their right edges; the last takes what remains of the width.
    std::vector<int> edges(static_cast<std::size_t>(count));
    int right = 0;
    for (int i = 0; i < count; ++i) {
        right += gdi_.Scale(bar.Panel(i).Width());
        // e.g. widths 100, 150 and 80 at a scale of 1 give edges 100, 250 and -1; the last panel's
        // own width is not used.
        edges[static_cast<std::size_t>(i)] = i + 1 == count ? -1 : right;
    }
    SendMessageW(window, SB_SETPARTS, static_cast<WPARAM>(count),
                 reinterpret_cast<LPARAM>(edges.data()));
    for (int i = 0; i < count; ++i) {
        const TStatusPanel& panel = bar.Panel(i);
        // A tab before the text centres it, two put it to the right.
        std::wstring text = panel.Alignment() == TAlignment::Center         ? L"\t"
                            : panel.Alignment() == TAlignment::RightJustify ? L"\t\t"
                                                                            : L"";
        text += Widen(panel.Text());
        // Lowered is the control's default border and needs no flag.
        WPARAM bevel = 0;
        if (panel.Bevel() == TStatusPanelBevel::None) {
            bevel = SBT_NOBORDERS;
        } else if (panel.Bevel() == TStatusPanelBevel::Raised) {
            bevel = SBT_POPOUT;
        }
        // The part index sits in the low byte with the drawing flag ORed above it.
        SendMessageW(window, SB_SETTEXTW, static_cast<WPARAM>(i) | bevel,
                     reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void ControlMirror::ApplyState(TControl& control, HWND window, Property property) {
    // Quiet covers BM_SETCHECK and CB_SETCURSEL, so their notifications do not come back as user
    // clicks or selections.
    const Quiet quiet(applying_);
    if (property == Property::Checked) {
        bool checked = false;
        if (auto* box = As<TCheckBox>(control)) {
            checked = box->Checked();
        } else if (auto* radio = As<TRadioButton>(control)) {
            checked = radio->Checked();
        } else {
            return;
        }
        // The buttons are not automatic, so this message is what changes the check shown.
        SendMessageW(window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (auto* combo = As<TComboBox>(control)) {
        if (property == Property::Items) {
            SendMessageW(window, CB_RESETCONTENT, 0, 0);
            for (const std::string& item : combo->Items()) {
                const std::wstring text = Widen(item);
                SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            }
        }
        if (property == Property::Items || property == Property::ItemIndex) {
            // An ItemIndex of -1 clears the selection.
            SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(combo->ItemIndex()), 0);
            if (combo->Style() == TComboBoxStyle::DropDown) {
                // The text is written after the selection because selecting replaces the edit
                // field's text.
                SetWindowTextW(window, Widen(combo->Text()).c_str());
            }
        }
    } else if (property == Property::Panels && As<TStatusBar>(control) != nullptr) {
        ApplyPanels(control, window);
    } else if (property == Property::Picture && As<TImage>(control) != nullptr) {
        InvalidateRect(window, nullptr, FALSE);
    }
}

void ControlMirror::ApplyFont(TControl& control, HWND window) {
    // The handle comes from gdi_ and the TRUE argument redraws. Geometry is redone because an
    // auto-size label and a combo's field height depend on the font.
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(gdi_.Font(control.Font())), TRUE);
    ApplyGeometry(control, window);
    // Controls without a font of their own follow their container's.
    if (auto* holder = dynamic_cast<TWinControl*>(&control)) {
        for (TControl* child : holder->Controls()) {
            if (HWND inner = Find(*child)) {
                ApplyFont(*child, inner);
            }
        }
    }
}

// Takes a pointer and tests it against windows_ by address alone, never dereferencing a control
// that may be gone.
void ControlMirror::Resync(TControl* control, Property property) {
    // The input may have destroyed the control (its form closed and freed).
    if (windows_.count(control) != 0) {
        Apply(*control, property);
    }
}

void ControlMirror::Notify(TControl& control, int code) {
    if (applying_) {
        // The notification came from a write of this mirror's own, not from the user.
        return;
    }
    TControl* target = &control;
    if (As<TButton>(control) != nullptr && code == BN_CLICKED) {
        RunUserInput([target] { target->Click(); });
    } else if ((As<TCheckBox>(control) != nullptr || As<TRadioButton>(control) != nullptr) &&
               code == BN_CLICKED) {
        RunUserInput([target] { target->Click(); });
        // The model's state is written back. If the model kept the old state, the box shows it,
        // since a non-automatic button does not toggle itself.
        Resync(target, Property::Checked);
    } else if (auto* edit = As<TEdit>(control); edit != nullptr && code == EN_CHANGE) {
        // The text is read before the input runs. Resync then sets the edit to the model's text if
        // it differs from what was typed.
        const std::string typed = Narrow(WindowText(Find(control)));
        RunUserInput([edit, typed] { edit->UserEdit(typed); });
        Resync(target, Property::Text);
    } else if (auto* combo = As<TComboBox>(control); combo != nullptr && code == CBN_SELCHANGE) {
        // With nothing selected this is CB_ERR, -1, and it is passed on unchanged.
        const auto index = static_cast<int>(SendMessageW(Find(control), CB_GETCURSEL, 0, 0));
        RunUserInput([combo, index] { combo->UserSelect(index); });
        Resync(target, Property::ItemIndex);
    } else if (As<TLabel>(control) != nullptr && code == STN_CLICKED) {
        RunUserInput([target] { target->Click(); });
    }
}

// Returns the brush for a WM_CTLCOLOR message, or 0 for a window not mirrored, so that default
// handling applies.
LRESULT ControlMirror::ControlColors(HWND window, HDC dc) {
    TControl* control = ControlOf(window);
    if (control == nullptr) {
        return 0;
    }
    TColor background = control->Color();
    const bool showsContainer =
        (As<TLabel>(*control) != nullptr && As<TLabel>(*control)->Transparent()) ||
        As<TCheckBox>(*control) != nullptr || As<TRadioButton>(*control) != nullptr ||
        As<TButton>(*control) != nullptr;
    // Transparent labels, check boxes, radio buttons and buttons are drawn in their container's
    // colour.
    if (showsContainer && control->Parent() != nullptr) {
        background = control->Parent()->Color();
    }
    SetTextColor(dc, ToColorRef(control->Font().Color));
    SetBkColor(dc, ToColorRef(background));
    // The brush comes from gdi_; Windows does not free a brush returned here.
    return reinterpret_cast<LRESULT>(gdi_.Brush(background));
}

// True means the message is handled and result is set; false leaves it to the container's default
// handling.
bool ControlMirror::HandleContainerMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT& result) {
    switch (message) {
    case WM_COMMAND: {
        // lParam is the child's handle; menus and accelerators send 0, which finds no control.
        TControl* control = ControlOf(reinterpret_cast<HWND>(lParam));
        if (control == nullptr) {
            return false;
        }
        Notify(*control, HIWORD(wParam));
        result = 0;
        return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
        result = ControlColors(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
        // A result of 0 means the window is not mirrored, so default handling runs.
        return result != 0;
    case WM_SETCURSOR: {
        TControl* control = ControlOf(reinterpret_cast<HWND>(wParam));
        // Only over the client area; borders keep the default cursor.
        if (control == nullptr || LOWORD(lParam) != HTCLIENT) {
            return false;
        }
        const wchar_t* shape = nullptr;
        switch (control->Cursor()) {
        case TCursor::Default:
            // Default leaves the window's class cursor.
            return false;
        case TCursor::HandPoint:
            shape = IDC_HAND;
            break;
        case TCursor::HourGlass:
            shape = IDC_WAIT;
            break;
        case TCursor::IBeam:
            shape = IDC_IBEAM;
            break;
        }
        SetCursor(LoadCursorW(nullptr, shape));
        result = TRUE;
        return true;
    }
    default:
        return false;
    }
}

void ControlMirror::ApplyTabOrder(const TWinControl& container) {
    // Tab and the arrow keys walk the windows in z-order, into containers that are marked as
    // holding controls: the z-order follows each container's tab list.
    HWND previous = HWND_TOP;
    bool groupOpen = false;
    for (const TWinControl* control : container.TabList()) {
        HWND window = Find(*control);
        if (window == nullptr) {
            continue;
        }
        SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = window;
        const bool radio = dynamic_cast<const TRadioButton*>(control) != nullptr;
        const bool stop = control->TabStop() && TakesInput(*control);
        // The radio buttons of one container are one group for the arrow keys; every other
        // control is a group of its own.
        const bool groupStart = !radio || !groupOpen;
        groupOpen = radio;
        SetStyleBits(window, WS_TABSTOP | WS_GROUP,
                     (stop ? WS_TABSTOP : 0) | (groupStart ? WS_GROUP : 0));
        // Recursion orders each nested container's children as well.
        ApplyTabOrder(*control);
    }
}

// Five passes, in the order Top, Bottom, Left, Right, Client, each cut a strip off the remaining
// area. For example, 400 by 300 with a Top of 30 and a Bottom of 20 leaves a Client at 0,30 of 400
// by 250.
void ControlMirror::LayOutAligned(const TWinControl& container, int width, int height) {
    RECT area{0, 0, width, height};
    for (TAlign pass : {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client}) {
        for (const TControl* control : container.Controls()) {
            HWND window = Find(*control);
            // Controls without a window, with align None, or hidden are not moved, and take no
            // space.
            if (window == nullptr || control->Align() != pass || !control->Visible()) {
                continue;
            }
            const int w = gdi_.Scale(control->Width());
            const int h = gdi_.Scale(control->Height());
            RECT place = area;
            switch (pass) {
            case TAlign::Top:
                place.bottom = place.top + h;
                area.top += h;
                break;
            case TAlign::Bottom:
                place.top = place.bottom - h;
                area.bottom -= h;
                break;
            case TAlign::Left:
                place.right = place.left + w;
                area.left += w;
                break;
            case TAlign::Right:
                place.left = place.right - w;
                area.right -= w;
                break;
            case TAlign::Client:
            // A Client control takes the whole remainder, and so does each further one.
            case TAlign::None:
                break;
            }
            SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left,
                         place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

} // namespace ostrevan::ui::win32
