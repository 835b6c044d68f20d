// TForm (a window of the program) and TApplication (title, message loop, pending messages,
// the standard error box, shell requests).
#pragma once

#include "ui/Backend.h"
#include "ui/Controls.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ostrevan::ui {

class TMainMenu;

enum class TFormBorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };

struct TBorderIcons {
    bool SystemMenu = true;
    bool Minimize = true;
    bool Maximize = true;

    bool operator==(const TBorderIcons&) const = default;
};

enum class TPosition { Designed, ScreenCenter, OwnerFormCenter, MainFormCenter };

// What a closing does with the form, chosen by OnClose.
enum class TCloseAction { None, Hide, Free, Minimize };

using TCloseEvent = std::function<void(TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(bool& canClose)>;

// A window. The outer size (Width, Height) includes the frame, the caption and the menu bar
// of the classic desktop metrics below; the client size excludes them, and either may be set.
// Changing the border style keeps the client size; setting a menu keeps the outer size, so
// the menu bar takes its height from the client area.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // Fires OnCreate once; CreateForm calls it when the derived constructor is done, and a
    // form shown without it fires it first.
    void AfterConstruction();

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    void SetClientSize(int width, int height);
    TRect ClientRect() const override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position);
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);

    // The control that has the focus (or gets it when the form is shown); null for none.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);

    // Show: OnShow runs, then the form becomes visible and its first focusable control
    // (in tab order) becomes the active control unless one is set. Hide and Close hide it.
    void Show();
    void Hide();
    void SetVisible(bool visible) override;
    // Shows the form and returns its ModalResult once the form is closed. An error while it
    // is shown passes on after the form has been hidden.
    int ShowModal();
    bool Modal() const { return modal_; }
    int ModalResult() const { return modalResult_; }
    // A non-zero result ends the modal run (through the same closing as Close).
    void SetModalResult(int result);
    // Closing, by program or by the frame's close button: OnCloseQuery may refuse; OnClose
    // may choose TCloseAction::None to keep the form open, and an exception it raises
    // abandons the closing and passes on. Closing the main form terminates the application.
    // TCloseAction::Free only hides the form: its owner destroys it.
    void Close();

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Frame metrics of the classic desktop (pixels), which relate outer and client size.
    static constexpr int kSizeableFrame = 4;
    static constexpr int kDialogFrame = 3;
    static constexpr int kCaptionHeight = 19;
    static constexpr int kMenuBarHeight = 19;

protected:
    void ParentChanged() override;

private:
    int FrameWidth() const;
    int FrameHeight() const;
    void BecomeHidden();
    bool RunCloseHandlers(TCloseAction defaultAction, TCloseAction& action);

    TFormBorderStyle borderStyle_ = TFormBorderStyle::Sizeable;
    TBorderIcons borderIcons_;
    TPosition position_ = TPosition::Designed;
    TMainMenu* menu_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    bool created_ = false;
    bool modal_ = false;
    int modalResult_ = mrNone;
};

// The application object: one per program (and per test), registered as the current one
// while it exists. It owns the forms created through CreateForm.
class TApplication : public TComponent {
public:
    explicit TApplication(Backend& backend);
    ~TApplication() override;

    // The application of the running program; null when there is none.
    static TApplication* Current();

    void Initialize() {}
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    Backend& GetBackend() const { return backend_; }

    // Creates a form owned by the application; the first one becomes the main form.
    template <class F, class... Args> F* CreateForm(Args&&... args);
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and runs the message loop until the main form is closed. An error
    // while showing it goes to the error box, as every error of the loop does.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Lets the pending messages run (paint, input, timers) before the caller goes on.
    void ProcessMessages() { backend_.ProcessMessages(); }

    // Runs one piece of user input as the message loop does: an exception that escapes it
    // is shown in the standard error box. False when that happened.
    bool HandleInput(const std::function<void()>& input);
    // The standard error box: the exception's text under the application title.
    void ShowException(const std::exception& error);
    void ShowException(std::exception_ptr error);
    // The platform shell's default action; owner null for no owner window.
    void ShellOpen(TForm* owner, const ShellRequest& request);

    // The form whose modal run is innermost; null when none runs. While one runs, user
    // input reaches only that form.
    TForm* ModalForm() const { return modalForms_.empty() ? nullptr : modalForms_.back(); }
    // Whether user input may reach form now.
    bool AcceptsInputFor(const TForm* form) const;

private:
    friend class TForm;
    void FormDestroyed(TForm* form);
    void ModalRunStarted(TForm* form) { modalForms_.push_back(form); }
    void ModalRunEnded(TForm* form);

    Backend& backend_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    std::vector<TForm*> modalForms_;
    bool terminated_ = false;
};

// Creates a form (new F(owner, args...)) and fires its OnCreate, as a form is created.
template <class F, class... Args> F* CreateForm(TComponent* owner, Args&&... args) {
    auto* form = new F(owner, std::forward<Args>(args)...);
    try {
        form->AfterConstruction();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

template <class F, class... Args> F* TApplication::CreateForm(Args&&... args) {
    F* form = ui::CreateForm<F>(this, std::forward<Args>(args)...);
    if (mainForm_ == nullptr) {
        mainForm_ = form;
    }
    return form;
}

} // namespace ostrevan::ui
