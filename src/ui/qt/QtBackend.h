// The Qt 6 Widgets backend: every form of the program as a real window.
//
// Implements the seam of ui/Backend.h:
//   - a form's window is built when it is first shown, from its controls and main menu;
//     afterwards every property change reaches its widget at once (menus are rebuilt when
//     their structure changes);
//   - geometry in the model's pixels: client sizes, control positions and sizes; dialog
//     frames of fixed size; ScreenCenter and OwnerFormCenter placement;
//   - user input (clicks, typing, choices, menu commands, the frame's close button, Enter
//     and Escape for default and cancel buttons) enters through the model's input methods
//     inside TApplication::HandleInput;
//   - RunModal and RunMessageLoop run QEventLoops that end when the form is hidden or the
//     application terminated; ProcessMessages processes pending events; Repaint repaints
//     at once; timers are QTimers on the user-interface thread;
//   - the error box is a critical QMessageBox captioned with the application title;
//   - ShellOpen goes to platform::ShellOpen.
//
// The backend uses the process's QApplication, or makes one when there is none (the
// program); it takes no command-line arguments of its own.
#pragma once

#include "ui/Backend.h"
#include "ui/qt/ControlMirror.h"

#include <QPointer>

#include <memory>
#include <unordered_map>

class QAction;
class QApplication;
class QEventLoop;
class QMenuBar;
class QTimer;
class QWidget;

namespace ostrevan::ui {
class TMenuItem;
class TMainMenu;
} // namespace ostrevan::ui

namespace ostrevan::ui::qt {

class FormWindow;
class MenuMirror;

class QtBackend final : public Backend {
public:
    QtBackend();
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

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

    // The native counterparts of model objects, for tests and screenshots; null when there
    // is none (a form not shown yet, a control not built).
    QWidget* WindowOf(const TForm& form) const;
    QWidget* WidgetOf(const TControl& control) const;
    QAction* ActionOf(const TMenuItem& item) const;
    QMenuBar* MenuBarOf(const TForm& form) const;

private:
    struct FormState;

    FormState* StateOf(const TForm& form) const;
    FormWindow* BuildWindow(TForm& form);
    void BuildMenu(TForm& form, FormState& state);
    void ApplyFormProperty(TForm& form, FormState& state, Property property);
    void ApplyFrame(TForm& form, FormWindow& window);
    void PlaceWindow(TForm& form, FormWindow& window);
    void FocusActiveControl(TForm& form);
    void MenuItemChanged(TMenuItem& item, Property property);
    void ControlParentChanged(TControl& control);
    QWidget* ContainerWidget(const TWinControl& container) const;
    bool PressDialogButton(TForm& form, int key);
    void EndLoopsIfDone();

    std::unique_ptr<QApplication> ownApplication_;
    int argc_ = 1;
    char* argv_[2];
    ControlMirror controls_;
    std::unordered_map<const TComponent*, std::unique_ptr<FormState>> forms_;
    std::unordered_map<const TComponent*, QPointer<QTimer>> timers_;
    QEventLoop* mainLoop_ = nullptr;
};

} // namespace ostrevan::ui::qt
