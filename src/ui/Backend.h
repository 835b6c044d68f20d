// The seam between the form toolkit layer and a platform backend.
//
// The model (TForm, TButton, ...) holds every property and runs every handler. A backend
// mirrors the model into native windows and feeds the user's input back through the model's
// own input methods (TControl::Click, TEdit::UserEdit, TComboBox::UserSelect, TForm::Close),
// wrapped in TApplication::HandleInput so that an escaping exception reaches the error box
// exactly as it does in the message loop. No form or dialog knows which backend runs it.
//
// What a backend implements, and when the model calls it:
//
//   FormShown / FormHidden      a form became visible (Show, ShowModal) or stopped being
//                               visible (Hide, Close, the end of a modal run). Build or show
//                               the native window on FormShown, walking the form's
//                               components; hide it on FormHidden.
//   PropertyChanged             one property of a component changed (see Property). Called
//                               whether or not the form is shown; read the new value from
//                               the component. A Property::Parent change of a control that
//                               the backend has not met yet is the moment to create it.
//   ComponentDestroyed          the component is being destroyed; forget it. Only its
//                               address is valid. Owned components are reported before
//                               their owner, but a container may be reported before the
//                               controls placed in it.
//   TimerStarted / TimerStopped a timer became active (enabled, interval > 0) or stopped.
//                               A change of interval is reported as a stop and a start.
//                               Fire TTimer::Tick through TApplication::HandleInput on the
//                               user-interface thread every Interval() ms while active.
//   Repaint                     paint the control now, before returning: the caller is
//                               about to block the thread (a synchronous module request).
//   RunModal                    run events until the form is no longer visible, then
//                               return. The model ends a modal run itself by hiding the
//                               form (TForm::Close, TForm::SetModalResult); other windows
//                               of the program take no input meanwhile.
//   RunMessageLoop              run events until the application is Terminated(); the main
//                               form's FormHidden follows Terminate().
//   ProcessMessages             handle the events that are pending now, then return.
//   ShowErrorBox                the application's standard error box; return once the
//                               user has dismissed it.
//   ShellOpen                   the platform shell's default action on request.File (a
//                               document or a web address); real backends hand it to
//                               platform::ShellOpen. The result is not reported.
//
// Every call comes on the user-interface thread. A backend never changes model state
// except through the input methods named above.
#pragma once

#include <string>

namespace ostrevan::ui {

class TApplication;
class TComponent;
class TControl;
class TForm;
class TTimer;

enum class Property {
    Name,
    Parent, // the control was placed in another container (or taken out)
    Text,   // Caption / Text of a control, caption of a form or menu item
    Bounds, // Left, Top, Width, Height (of a form also its client size)
    Visible,
    Enabled,
    Font,
    Color,
    Cursor,
    TabOrder,
    Focus,      // the form's ActiveControl
    Checked,    // check box, radio button, menu item
    Items,      // the list of a combo box
    ItemIndex,  // the selection of a combo box
    Panels,     // number, text, width, bevel or alignment of status bar panels
    Menu,       // the form's main menu, or a menu item's children / RightJustify
    Picture,    // the picture of an image
    Appearance, // bevels, alignment, border style and icons, combo box style, read-only, ...
};

enum class ShowCommand { Hide = 0, Normal = 1, Minimized = 2, Maximized = 3 };

struct ShellRequest {
    std::string Operation; // "open"
    std::string File;
    std::string Parameters;
    std::string Folder;
    ShowCommand Show = ShowCommand::Normal;

    bool operator==(const ShellRequest&) const = default;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual void FormShown(TForm& form) = 0;
    virtual void FormHidden(TForm& form) = 0;
    virtual void PropertyChanged(TComponent& component, Property property) = 0;
    virtual void ComponentDestroyed(TComponent& component) = 0;
    virtual void TimerStarted(TTimer& timer) = 0;
    virtual void TimerStopped(TTimer& timer) = 0;
    virtual void Repaint(TControl& control) = 0;

    virtual void RunModal(TForm& form) = 0;
    virtual void RunMessageLoop(TApplication& application) = 0;
    virtual void ProcessMessages() = 0;
    virtual void ShowErrorBox(const std::string& title, const std::string& message) = 0;
    // owner is null when the request has no owner window.
    virtual void ShellOpen(TForm* owner, const ShellRequest& request) = 0;
};

} // namespace ostrevan::ui
