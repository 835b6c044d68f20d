/*
 * Implements forms and the single application. Forms register their modal runs with the
 * application, and the application uses them to refuse input to other forms. A form's outer size
 * is its client size plus frame metrics that depend on the border style and the menu. Showing and
 * closing run the form's events in a fixed order, and a failing modal run still hides the form and
 * ends the run.
 */
#include "ui/Forms.h"

#include "ui/Menus.h"

#include <algorithm>
#include <stdexcept>

namespace ostrevan::ui {

namespace {
// The registered application; the TApplication constructor sets it and its destructor clears it.
TApplication* currentApplication = nullptr;
}

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    SetVisibleSilently(false);
    SetBounds(0, 0, 320, 240);
}

// The form leaves the application's main-form slot and modal stack first, so neither keeps a
// pointer to it.
TForm::~TForm() {
    if (TApplication* application = TApplication::Current()) {
        application->FormDestroyed(this);
    }
    if (Visible()) {
        SetVisibleSilently(false);
        CurrentBackend().FormHidden(*this);
    }
    // The controls go while the form is still whole, so that they can leave it cleanly.
    DestroyComponents();
    activeControl_ = nullptr;
    menu_ = nullptr;
}

void TForm::AfterConstruction() {
    if (created_) {
        return;
    }
    created_ = true;
    if (OnCreate) {
        OnCreate();
    }
}

// Sizeable styles give 2 * 4 = 8 and the other framed styles 2 * 3 = 6.
int TForm::FrameWidth() const {
    switch (borderStyle_) {
    case TFormBorderStyle::None:
        return 0;
    case TFormBorderStyle::Sizeable:
    case TFormBorderStyle::SizeToolWin:
        return 2 * kSizeableFrame;
    default:
        return 2 * kDialogFrame;
    }
}

// A Sizeable form has 8 + 19 = 27, or 46 with a menu bar that has items. So the default 320x240
// form has a client area of 312x213.
int TForm::FrameHeight() const {
    if (borderStyle_ == TFormBorderStyle::None) {
        return 0;
    }
    const bool hasMenuBar = menu_ != nullptr && menu_->Items().Count() > 0;
    return FrameWidth() + kCaptionHeight + (hasMenuBar ? kMenuBarHeight : 0);
}

int TForm::ClientWidth() const {
    return std::max(Width() - FrameWidth(), 0);
}
int TForm::ClientHeight() const {
    return std::max(Height() - FrameHeight(), 0);
}
void TForm::SetClientWidth(int width) {
    SetWidth(width + FrameWidth());
}
void TForm::SetClientHeight(int height) {
    SetHeight(height + FrameHeight());
}

void TForm::SetClientSize(int width, int height) {
    SetBounds(Left(), Top(), width + FrameWidth(), height + FrameHeight());
}

TRect TForm::ClientRect() const {
    return {0, 0, ClientWidth(), ClientHeight()};
}

// For example, going from Sizeable to Dialog with a 312x213 client makes the outer size 318x238.
void TForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == borderStyle_) {
        return;
    }
    // The client area keeps its size; the frame grows or shrinks around it.
    const int width = ClientWidth();
    const int height = ClientHeight();
    borderStyle_ = style;
    Changed(Property::Appearance);
    SetClientSize(width, height);
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    if (icons == borderIcons_) {
        return;
    }
    borderIcons_ = icons;
    Changed(Property::Appearance);
}

void TForm::SetPosition(TPosition position) {
    if (position == position_) {
        return;
    }
    position_ = position;
    Changed(Property::Bounds);
}

// Realigns because the menu bar changes the client height while the outer size stays.
void TForm::SetMenu(TMainMenu* menu) {
    if (menu == menu_) {
        return;
    }
    menu_ = menu;
    Changed(Property::Menu);
    Realign();
}

void TForm::SetActiveControl(TWinControl* control) {
    if (control == activeControl_) {
        return;
    }
    activeControl_ = control;
    Changed(Property::Focus);
}

void TForm::ParentChanged() {
    // A form is a window of its own; it is never placed inside another control here.
}

void TForm::SetVisible(bool visible) {
    if (visible) {
        Show();
    } else {
        Hide();
    }
}

// AfterConstruction comes first, so OnCreate fires before OnShow. OnShow runs while the form is
// still invisible, and the first focusable control is chosen only after the form becomes visible,
// because FindFirstFocusable skips hidden children.
void TForm::Show() {
    if (Visible()) {
        return;
    }
    AfterConstruction();
    if (OnShow) {
        OnShow();
    }
    SetVisibleSilently(true);
    if (activeControl_ == nullptr) {
        activeControl_ = FindFirstFocusable();
    }
    CurrentBackend().FormShown(*this);
}

void TForm::Hide() {
    if (!Visible()) {
        return;
    }
    if (OnHide) {
        OnHide();
    }
    BecomeHidden();
}

void TForm::BecomeHidden() {
    if (!Visible()) {
        return;
    }
    SetVisibleSilently(false);
    CurrentBackend().FormHidden(*this);
}

// Pushing the form onto the application's modal stack makes AcceptsInputFor refuse every other
// form. endRun runs on both the normal and the exception path, so the stack entry and the
// visibility are restored either way.
int TForm::ShowModal() {
    if (Visible() || modal_) {
        throw std::logic_error("Cannot make a visible window modal");
    }
    modalResult_ = mrNone;
    modal_ = true;
    TApplication* application = TApplication::Current();
    if (application != nullptr) {
        application->ModalRunStarted(this);
    }
    auto endRun = [this, application] {
        modal_ = false;
        if (application != nullptr) {
            application->ModalRunEnded(this);
        }
        BecomeHidden();
    };
    try {
        Show();
        CurrentBackend().RunModal(*this);
    } catch (...) {
        endRun();
        throw;
    }
    endRun();
    return modalResult_;
}

// OnCloseQuery can veto before OnClose sees the action; an OnClose that chooses None also keeps
// the form open.
bool TForm::RunCloseHandlers(TCloseAction defaultAction, TCloseAction& action) {
    bool canClose = true;
    if (OnCloseQuery) {
        OnCloseQuery(canClose);
    }
    if (!canClose) {
        return false;
    }
    action = defaultAction;
    if (OnClose) {
        OnClose(action);
    }
    return action != TCloseAction::None;
}

// The result is stored even outside a modal run. A refused closing, or one whose handler throws,
// puts it back to mrNone so the modal run does not end.
void TForm::SetModalResult(int result) {
    modalResult_ = result;
    if (!modal_ || result == mrNone || !Visible()) {
        return;
    }
    TCloseAction action = TCloseAction::Hide;
    bool closing = false;
    try {
        closing = RunCloseHandlers(TCloseAction::Hide, action);
    } catch (...) {
        modalResult_ = mrNone;
        throw;
    }
    if (!closing) {
        modalResult_ = mrNone;
        return;
    }
    Hide();
}

// A modal form closes through the modal result, with mrCancel. The main form terminates the
// application and is hidden whatever OnClose chose, as long as it chose something other than None.
void TForm::Close() {
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    TCloseAction action = TCloseAction::Hide;
    if (!RunCloseHandlers(TCloseAction::Hide, action)) {
        return;
    }
    TApplication* application = TApplication::Current();
    if (application != nullptr && application->MainForm() == this) {
        application->Terminate();
        Hide();
        return;
    }
    // A form that asks to be freed is hidden here; its owner destroys it.
    if (action != TCloseAction::Minimize) {
        Hide();
    }
}

TApplication::TApplication(Backend& backend) : TComponent(nullptr), backend_(backend) {
    if (currentApplication != nullptr) {
        throw std::logic_error("only one application may exist at a time");
    }
    currentApplication = this;
}

// Forms are destroyed while the pointer is still set, so their destructors can still reach
// FormDestroyed.
TApplication::~TApplication() {
    DestroyComponents();
    currentApplication = nullptr;
}

TApplication* TApplication::Current() {
    return currentApplication;
}

void TApplication::FormDestroyed(TForm* form) {
    if (form == mainForm_) {
        mainForm_ = nullptr;
    }
    ModalRunEnded(form);
}

void TApplication::ModalRunEnded(TForm* form) {
    modalForms_.erase(std::remove(modalForms_.begin(), modalForms_.end(), form), modalForms_.end());
}

bool TApplication::AcceptsInputFor(const TForm* form) const {
    const TForm* modal = ModalForm();
    return modal == nullptr || modal == form;
}

// The main form is shown through HandleInput, so an error in OnShow goes to the error box. A form
// that terminates the application while showing keeps the message loop from starting.
void TApplication::Run() {
    if (mainForm_ != nullptr && !terminated_) {
        HandleInput([this] { mainForm_->Show(); });
    }
    if (!terminated_) {
        backend_.RunMessageLoop(*this);
    }
}

void TApplication::Terminate() {
    terminated_ = true;
}

bool TApplication::HandleInput(const std::function<void()>& input) {
    try {
        input();
        return true;
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

void TApplication::ShowException(const std::exception& error) {
    backend_.ShowErrorBox(title_, error.what());
}

// Rethrowing recovers the exception's type, so a std::exception shows its own text.
void TApplication::ShowException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        ShowException(caught);
    } catch (...) {
        backend_.ShowErrorBox(title_, "Unknown exception");
    }
}

void TApplication::ShellOpen(TForm* owner, const ShellRequest& request) {
    backend_.ShellOpen(owner, request);
}

} // namespace ostrevan::ui
