/*
 * Mirrors the form model into Qt windows. The first time FormShown reaches a form, it builds that
 * form's FormWindow, menu bar and control widgets and keeps them in forms_, keyed by the form's
 * address. From then on PropertyChanged routes each change by component type: to the window, to
 * every form's menu mirror, or to the control mirror. Native input such as the close button, Enter
 * and Escape, and timer ticks goes back into the model through RunUserInput. RunModal and
 * RunMessageLoop run stack-owned QEventLoops, which FormHidden, ComponentDestroyed and
 * EndLoopsIfDone exit through the pointers kept here.
 */
#include "ui/qt/QtBackend.h"

#include "platform/Shell.h"
#include "ui/ExtCtrls.h"
#include "ui/FormPlacement.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"
#include "ui/qt/FormWindow.h"
#include "ui/qt/MenuMirror.h"
#include "ui/qt/QtConvert.h"
#include "ui/qt/QtInput.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace ostrevan::ui::qt {

// Per-form native state. BuildWindow creates it and only ComponentDestroyed erases it. Window is a
// QPointer, so it reads null once the window is deleted. MenuDirty marks a menu bar to rebuild on
// the next show. ModalLoop points at a running RunModal's loop and is null otherwise.
struct QtBackend::FormState {
    TForm* Form = nullptr;
    QPointer<FormWindow> Window;
    MenuMirror Menus;
    bool MenuDirty = true;
    QEventLoop* ModalLoop = nullptr;
};

namespace {

// QApplication keeps references to argc and argv for its whole life, so the name lives in static,
// writable storage.
char programName[] = "Ostrevan";

// Only Sizeable and SizeToolWin let the user resize, so every other style counts as fixed, None
// included. The result goes to SetClientSize and also rules out the maximise button.
bool FixedFrame(const TForm& form) {
    const TFormBorderStyle style = form.BorderStyle();
    return style != TFormBorderStyle::Sizeable && style != TFormBorderStyle::SizeToolWin;
}

// The top-left corner that centres a window of this size over area.
QPoint CentredIn(const QRect& area, QSize size) {
    // Integer division, e.g. an area at x 0 and 1920 wide with a window 401 wide gives x 759. A
    // window larger than the area gets a negative offset and starts left of or above it.
    return {area.x() + (area.width() - size.width()) / 2,
            area.y() + (area.height() - size.height()) / 2};
}

} // namespace

// argc_ 1 with {programName, nullptr} has the shape of the null-terminated argv a main function
// receives.
QtBackend::QtBackend() : argv_{programName, nullptr} {
    if (QApplication::instance() == nullptr) {
        // Made only when the process has none, so a caller's QApplication is left in charge.
        // ownApplication_ is the first member declared, so it is destroyed after the others.
        ownApplication_ = std::make_unique<QApplication>(argc_, argv_);
    }
    // Windows are hidden, never closed by Qt itself; the model says when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
}

QtBackend::~QtBackend() {
    for (auto& [form, state] : forms_) {
        // A window Qt has already deleted reads null through its QPointer, and deleting null does
        // nothing.
        delete state->Window.data();
    }
    forms_.clear();
    for (auto& [timer, native] : timers_) {
        // As with windows, a timer already gone reads null and is skipped.
        delete native.data();
    }
    timers_.clear();
    // Timers stopped from their own tick were left for the event loop to delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lookup by address alone; null for a form never shown.
QtBackend::FormState* QtBackend::StateOf(const TForm& form) const {
    const auto found = forms_.find(&form);
    return found != forms_.end() ? found->second.get() : nullptr;
}

QWidget* QtBackend::WindowOf(const TForm& form) const {
    const FormState* state = StateOf(form);
    return state != nullptr ? state->Window.data() : nullptr;
}

// Forms are not in the control mirror: their widget is their top-level window.
QWidget* QtBackend::WidgetOf(const TControl& control) const {
    if (const auto* form = dynamic_cast<const TForm*>(&control)) {
        return WindowOf(*form);
    }
    return controls_.Find(control);
}

// Searches every form's menu mirror in turn. When two forms share one main menu, the action comes
// from whichever form the unordered map yields first.
QAction* QtBackend::ActionOf(const TMenuItem& item) const {
    for (const auto& [form, state] : forms_) {
        if (QAction* action = state->Menus.Find(item)) {
            return action;
        }
    }
    return nullptr;
}

QMenuBar* QtBackend::MenuBarOf(const TForm& form) const {
    const FormState* state = StateOf(form);
    // Null unless the form has both a state and a live window.
    return state != nullptr && state->Window ? state->Window->MenuBar() : nullptr;
}

// Runs on every show. Only the first call, or a call after the window was lost, builds anything;
// later calls rebuild a dirty menu and return the existing window. Callbacks are wired before the
// controls are built. BuildMenu sets the client size once the menu bar is in place.
FormWindow* QtBackend::BuildWindow(TForm& form) {
    FormState* state = StateOf(form);
    if (state == nullptr) {
        auto fresh = std::make_unique<FormState>();
        fresh->Form = &form;
        state = fresh.get();
        forms_[&form] = std::move(fresh);
    }
    // A state whose QPointer has gone null falls through and gets a fresh window.
    if (state->Window) {
        if (state->MenuDirty) {
            BuildMenu(form, *state);
        }
        return state->Window;
    }
    // A dialog's window belongs to its owner's, so that it stays above it.
    auto* ownerForm = dynamic_cast<TForm*>(form.Owner());
    // If the owner has not been shown yet, WindowOf gives null. The dialog is then a parentless
    // window, and ApplyFrame gives it Qt::Window rather than Qt::Dialog.
    auto* window = new FormWindow(ownerForm != nullptr ? WindowOf(*ownerForm) : nullptr);
    state->Window = window;
    window->setObjectName(ToQString(form.Name()));
    window->setWindowTitle(ToQString(form.Caption()));
    // These callbacks capture the form by reference. They stay valid because ComponentDestroyed
    // deletes the window when the form goes. Closing goes through form.Close, so the model decides
    // what happens.
    window->OnCloseRequest = [&form] { RunUserInput([&form] { form.Close(); }); };
    window->OnDialogKey = [this, &form](int key) { return PressDialogButton(form, key); };
    // A client size equal to the model's puts the controls back at their model bounds. Any other
    // size, such as after a user resize, lays the aligned controls out over the actual client
    // area.
    window->OnClientResized = [this, &form](QSize client) {
        if (client == QSize(form.ClientWidth(), form.ClientHeight())) {
            for (TControl* control : form.Controls()) {
                controls_.Apply(*control, Property::Bounds);
            }
        } else {
            controls_.LayOutAligned(form, client);
        }
    };
    // The client palette is set before any control widget exists.
    ApplyFormProperty(form, *state, Property::Color);
    BuildMenu(form, *state);
    for (TControl* control : form.Controls()) {
        controls_.Build(*control, window->Client());
    }
    return window;
}

void QtBackend::BuildMenu(TForm& form, FormState& state) {
    state.Window->SetMenuBar(state.Menus.Build(form.Menu()));
    state.MenuDirty = false;
    state.Window->SetClientSize(QSize(form.ClientWidth(), form.ClientHeight()), FixedFrame(form));
}

void QtBackend::ApplyFrame(TForm& form, FormWindow& window) {
    const TBorderIcons icons = form.BorderIcons();
    const TFormBorderStyle style = form.BorderStyle();
    // A parented window is a Qt::Dialog so that it stays above its owner.
    Qt::WindowFlags flags = window.parentWidget() != nullptr ? Qt::Dialog : Qt::Window;
    if (style == TFormBorderStyle::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons.SystemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        // A dialog frame has neither minimise nor maximise buttons, whatever the icons say.
        if (style != TFormBorderStyle::Dialog && icons.Minimize) {
            flags |= Qt::WindowMinimizeButtonHint;
        }
        if (!FixedFrame(form) && icons.Maximize) {
            flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    // setWindowFlags hides a widget, so visibility is restored afterwards. The flags are compared
    // first so that an unchanged frame is not hidden and shown again.
    if (window.windowFlags() != flags) {
        const bool wasVisible = window.isVisible();
        window.setWindowFlags(flags);
        window.setVisible(wasVisible);
    }
    // The client size is reapplied each time because a style change can turn a sizeable frame into
    // a fixed one or back.
    window.SetClientSize(QSize(form.ClientWidth(), form.ClientHeight()), FixedFrame(form));
}

// Designed uses the model's Left and Top as they stand. Every other position is centred on the
// primary screen's available area, or on an owner window.
void QtBackend::PlaceWindow(TForm& form, FormWindow& window) {
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (form.Position() == TPosition::Designed) {
        window.move(form.Left(), form.Top());
        return;
    }
    // The owner's frame rectangle replaces the screen area only when CentredOn names a form whose
    // window exists and is visible; otherwise centring stays on the screen.
    const TForm* centreOn = CentredOn(form);
    if (centreOn != nullptr) {
        if (QWidget* owner = WindowOf(*centreOn); owner != nullptr && owner->isVisible()) {
            area = owner->frameGeometry();
        }
    }
    window.move(CentredIn(area, window.frameGeometry().size()));
}

// Does nothing until the window is visible. FormShown calls it after show, so a focus change made
// while the form was hidden is applied then.
void QtBackend::FocusActiveControl(TForm& form) {
    const FormState* state = StateOf(form);
    if (state == nullptr || !state->Window || !state->Window->isVisible()) {
        return;
    }
    if (TWinControl* active = form.ActiveControl()) {
        if (QWidget* widget = controls_.Find(*active)) {
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
}

void QtBackend::FormShown(TForm& form) {
    FormWindow* window = BuildWindow(form);
    ApplyFrame(form, *window);
    // Modality is set before show, because Qt ignores a modality change on a window that is
    // already visible.
    window->setWindowModality(form.Modal() ? Qt::ApplicationModal : Qt::NonModal);
    PlaceWindow(form, *window);
    window->show();
    // The frame's size is known once the window is shown: centre it again with the frame.
    PlaceWindow(form, *window);
    window->activateWindow();
    // The tab order and focus come after show, because FocusActiveControl needs a visible window.
    controls_.ApplyTabOrder(form);
    FocusActiveControl(form);
}

// Hiding exits the form's modal loop so that RunModal returns, then checks whether the main loop
// should end too.
void QtBackend::FormHidden(TForm& form) {
    if (FormState* state = StateOf(form)) {
        if (state->Window) {
            state->Window->hide();
        }
        if (state->ModalLoop != nullptr) {
            state->ModalLoop->exit();
        }
    }
    EndLoopsIfDone();
}

// In this file only FormHidden calls this, so a terminated application ends its main loop at the
// next form hide.
void QtBackend::EndLoopsIfDone() {
    TApplication* application = TApplication::Current();
    if (mainLoop_ != nullptr && application != nullptr && application->Terminated()) {
        mainLoop_->exit();
    }
}

// Needs a live state.Window; both callers check for it first.
void QtBackend::ApplyFormProperty(TForm& form, FormState& state, Property property) {
    FormWindow& window = *state.Window;
    switch (property) {
    case Property::Text:
        window.setWindowTitle(ToQString(form.Caption()));
        break;
    // Bounds and appearance both redo the frame flags and client size. Only a visible Designed
    // window moves now; a hidden one is placed by PlaceWindow when next shown.
    case Property::Bounds:
    case Property::Appearance:
        ApplyFrame(form, window);
        if (window.isVisible() && form.Position() == TPosition::Designed) {
            window.move(form.Left(), form.Top());
        }
        break;
    // While the window is hidden, the rebuild waits: MenuDirty makes BuildWindow rebuild on the
    // next show.
    case Property::Menu:
        if (window.isVisible()) {
            BuildMenu(form, state);
        } else {
            state.MenuDirty = true;
        }
        break;
    case Property::Focus:
        FocusActiveControl(form);
        break;
    case Property::TabOrder:
        controls_.ApplyTabOrder(form);
        break;
    case Property::Enabled:
        window.setEnabled(form.Enabled());
        break;
    // The window has no font of its own; each top-level control reapplies its own.
    case Property::Font:
        for (TControl* control : form.Controls()) {
            controls_.Apply(*control, Property::Font);
        }
        break;
    // Starts from the application palette, so a system colour (nullopt) keeps the default Window
    // role. With autoFill off, the style draws the background.
    case Property::Color: {
        QPalette palette = QApplication::palette(window.Client());
        const auto colour = ToQColor(form.Color());
        if (colour) {
            palette.setColor(QPalette::Window, *colour);
        }
        window.Client()->setPalette(palette);
        window.Client()->setAutoFillBackground(colour.has_value());
        break;
    }
    default:
        break;
    }
}

// Dispatch goes form, then menu item, then control; any other component is ignored. Changes to a
// form whose window is not built yet are dropped here.
void QtBackend::PropertyChanged(TComponent& component, Property property) {
    if (auto* form = dynamic_cast<TForm*>(&component)) {
        if (FormState* state = StateOf(*form); state != nullptr && state->Window) {
            ApplyFormProperty(*form, *state, property);
        }
        return;
    }
    if (auto* item = dynamic_cast<TMenuItem*>(&component)) {
        MenuItemChanged(*item, property);
        return;
    }
    auto* control = dynamic_cast<TControl*>(&component);
    if (control == nullptr) {
        return;
    }
    if (property == Property::Parent) {
        ControlParentChanged(*control);
    } else if (property == Property::TabOrder) {
        // The tab order is only applied once the control's form has a window.
        if (TForm* form = control->ParentForm(); form != nullptr && WindowOf(*form) != nullptr) {
            controls_.ApplyTabOrder(*form);
        }
    } else {
        controls_.Apply(*control, property);
    }
}

// Walks up to the root item. Only the root of a TMainMenu is mirrored. Every built form using that
// menu then either rebuilds its bar (a structure change) or updates the item's action.
void QtBackend::MenuItemChanged(TMenuItem& item, Property property) {
    const TMenuItem* root = &item;
    while (root->ParentItem() != nullptr) {
        root = root->ParentItem();
    }
    const auto* menu = dynamic_cast<const TMainMenu*>(root->Owner());
    // The root must be the menu's own Items, not some other item the menu happens to own.
    if (menu == nullptr || &menu->Items() != root) {
        return;
    }
    for (auto& [key, state] : forms_) {
        if (state->Form->Menu() != menu || !state->Window) {
            continue;
        }
        if (property == Property::Menu) {
            ApplyFormProperty(*state->Form, *state, Property::Menu);
        } else {
            state->Menus.Apply(item, property);
        }
    }
}

// A form gives its window's client area and any other container gives its control widget. Either
// is null when not built.
QWidget* QtBackend::ContainerWidget(const TWinControl& container) const {
    if (const auto* form = dynamic_cast<const TForm*>(&container)) {
        const FormState* state = StateOf(*form);
        return state != nullptr && state->Window ? state->Window->Client() : nullptr;
    }
    return controls_.Find(container);
}

// A control that already has a widget moves to the new container. One without a widget is built
// only when the new container has a widget.
void QtBackend::ControlParentChanged(TControl& control) {
    QWidget* container = control.Parent() != nullptr ? ContainerWidget(*control.Parent()) : nullptr;
    if (controls_.Find(control) != nullptr) {
        controls_.Reparent(control, container);
    } else if (container != nullptr) {
        controls_.Build(control, container);
    }
    if (TForm* form = control.ParentForm(); form != nullptr && WindowOf(*form) != nullptr) {
        controls_.ApplyTabOrder(*form);
    }
}

// Escape asks for the cancel button and any other key for the default one. The return tells
// FormWindow the key was used, even if the click raised an error.
bool QtBackend::PressDialogButton(TForm& form, int key) {
    TButton* button = FindDialogButton(form, key == Qt::Key_Escape);
    if (button == nullptr) {
        return false;
    }
    RunUserInput([button] { button->Click(); });
    return true;
}

void QtBackend::ComponentDestroyed(TComponent& component) {
    // Only the address is valid here: every lookup goes by address.
    if (const auto found = forms_.find(&component); found != forms_.end()) {
        // Exiting only flags the loop. RunModal looks the state up again after exec returns and
        // finds it gone, so it never touches the erased entry.
        if (found->second->ModalLoop != nullptr) {
            found->second->ModalLoop->exit();
        }
        delete found->second->Window.data();
        forms_.erase(found);
        return;
    }
    // Not a form: its control widget, its actions in every form's menu mirror and its timer, if
    // any, are each dropped.
    controls_.Forget(component);
    for (auto& [form, state] : forms_) {
        state->Menus.Forget(component);
    }
    if (const auto timer = timers_.find(&component); timer != timers_.end()) {
        delete timer->second.data();
        timers_.erase(timer);
    }
}

// Any running QTimer is replaced first, so calling this again restarts the timer with the current
// Interval, which is read only here.
void QtBackend::TimerStarted(TTimer& timer) {
    TimerStopped(timer);
    auto* native = new QTimer;
    // A coarse timer may fire 5 % early or late: a 500 ms poll would come every 475 ms.
    native->setTimerType(Qt::PreciseTimer);
    native->setInterval(timer.Interval());
    // The QTimer is the context object, so the connection ends with it. The lambda holds the
    // TTimer by reference, so the QTimer must be stopped or deleted before the TTimer goes.
    QObject::connect(native, &QTimer::timeout, native,
                     [&timer] { RunUserInput([&timer] { timer.Tick(); }); });
    native->start();
    timers_[&timer] = native;
}

// A timer that is not running is ignored, so a second stop does nothing.
void QtBackend::TimerStopped(TTimer& timer) {
    const auto found = timers_.find(&timer);
    if (found == timers_.end()) {
        return;
    }
    if (QTimer* native = found->second.data()) {
        // The stop may come from the timer's own tick: the QTimer goes once that is over.
        native->stop();
        // Disconnecting first means no further tick reaches the model while the deletion waits.
        native->disconnect();
        native->deleteLater();
    }
    timers_.erase(found);
}

void QtBackend::Repaint(TControl& control) {
    if (QWidget* widget = WidgetOf(control)) {
        // repaint paints at once, unlike update, which only schedules a paint.
        widget->repaint();
    }
}

// Returns at once for a form that is unknown or not visible.
void QtBackend::RunModal(TForm& form) {
    FormState* state = StateOf(form);
    if (state == nullptr || !form.Visible()) {
        return;
    }
    QEventLoop loop;
    state->ModalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    // The form may have been destroyed while the loop ran, so the state is looked up again rather
    // than reused.
    if (FormState* still = StateOf(form)) {
        still->ModalLoop = nullptr;
    }
}

void QtBackend::RunMessageLoop(TApplication& application) {
    // Not entered when the application has already terminated, since the exit that should end it
    // has already been checked for.
    if (application.Terminated()) {
        return;
    }
    QEventLoop loop;
    mainLoop_ = &loop;
    loop.exec();
    mainLoop_ = nullptr;
}

void QtBackend::ProcessMessages() {
    // One pass over the pending events; it does not wait for new ones.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtBackend::ShowErrorBox(const std::string& title, const std::string& message) {
    // The parent is the active modal widget, else the main form's window, else none. exec makes
    // the box modal either way.
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr) {
        if (TApplication* application = TApplication::Current();
            application != nullptr && application->MainForm() != nullptr) {
            parent = WindowOf(*application->MainForm());
        }
    }
    QMessageBox box(QMessageBox::Critical, ToQString(title), ToQString(message), QMessageBox::Ok,
                    parent);
    // The fixed object name lets tests find the box.
    box.setObjectName("errorBox");
    box.exec();
}

void QtBackend::ShellOpen(TForm*, const ShellRequest& request) {
    // The owner form is not used.
    platform::ShellOpen(request.File, request.Parameters, request.Folder);
}

} // namespace ostrevan::ui::qt
