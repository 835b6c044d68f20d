// Native widgets of every kind of control: they show what the model holds after each
// change, and the user's input reaches the model's handlers.
#include "GuiFixture.h"

#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"
#include "ui/qt/PaintedControls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

#include <stdexcept>
#include <thread>

namespace ostrevan::gui {
namespace {

using namespace ostrevan::ui;

// Returns the caption the native widget shows, trying each widget class in turn; the first cast
// that succeeds decides. Any other widget gives an empty string, which fails the text check in the
// first test because every case there has a non-empty text.
QString NativeText(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    // The group frame and the panel are matched with dynamic_cast, which needs no Qt meta-object,
    // and their caption is read through their own Caption().
    if (auto* group = dynamic_cast<qt::GroupBoxWidget*>(widget)) {
        return group->Caption();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->currentText();
    }
    if (auto* panel = dynamic_cast<qt::PanelWidget*>(widget)) {
        return panel->Caption();
    }
    return {};
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    // Paint events seen since the filter was installed; nothing resets it, so each use needs a
    // fresh counter.
    int Paints = 0;

protected:
    // Counts Paint events and returns false so that every event, paints included, still reaches
    // the widget; returning true would swallow the paint and nothing would be drawn.
    bool eventFilter(QObject*, QEvent* event) override {
        Paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Before each test, builds and shows a dialog-style form with one control of each kind, so every
// test starts from an exposed window whose model controls are reachable through the fields below.
class ControlsTest : public GuiTest {
protected:
    void SetUp() override {
        form = CreateForm<TForm>(&application);
        form->SetName("TestForm");
        form->SetCaption(" Zkouška");
        form->SetBorderStyle(TFormBorderStyle::Dialog);
        form->SetClientSize(400, 300);
        label = Place<TLabel>("Label1", form, {8, 8, 60, 13}, "Adresa modulu");
        edit = Place<TEdit>("Edit1", form, {120, 8, 121, 21}, "1");
        combo = Place<TComboBox>("ComboBox1", form, {120, 40, 145, 21}, "");
        // The items come first and index 0 second, so the input test's Down key has a next item to
        // move to (index 1).
        combo->SetItems({"sudá", "lichá", "žádná"});
        combo->SetItemIndex(0);
        group = Place<TGroupBox>("GroupBox1", form, {8, 72, 185, 105}, "Negace DOUT ");
        check = Place<TCheckBox>("CheckBox1", group, {8, 20, 97, 17}, "DOUT0");
        radio1 = Place<TRadioButton>("RadioButton1", form, {220, 72, 113, 17}, "IPv4");
        radio2 = Place<TRadioButton>("RadioButton2", form, {220, 96, 113, 17}, "IPv6");
        // RadioButton1 starts checked, so the input test can see a click on RadioButton2 uncheck
        // it in both the model and its widget.
        radio1->SetChecked(true);
        panel = Place<TPanel>("Panel1", form, {8, 190, 300, 22}, " Připojeno");
        panel->SetColor(clWhite);
        panel->SetBevelOuter(TBevelCut::Lowered);
        panel->SetAlignment(TAlignment::LeftJustify);
        button = Place<TButton>("Button1", form, {304, 230, 75, 25}, "Zapsat");
        // The status bar gets no bounds or text here; its one panel, made on the next line, is the
        // Panel(0) the tests change later.
        status = Make<TStatusBar>(form, form, "StatusBar1");
        status->AddPanel().SetText(" Modul restartován.");
        form->Show();
        // The window is looked up only after Show, and WaitUntilShown checks that it exists and is
        // exposed.
        window = backend.WindowOf(*form);
        WaitUntilShown(window);
    }

    template <class C>
    C* Place(const char* name, TWinControl* parent, TRect bounds, const char* text) {
        // Creates the control with the form as its first argument and the given parent, then sets
        // bounds and text. The rectangle is read as Left, Top, Width, Height: {120, 8, 121, 21}
        // gives an edit at 120,8 that is 121 by 21 pixels.
        C* control = Make<C>(form, parent, name);
        control->SetBounds(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
        control->SetText(text);
        return control;
    }

    // The widget the backend made for a model control; the tests assert it is not null before
    // relying on it.
    QWidget* Native(const TControl* control) const { return backend.WidgetOf(*control); }

    TForm* form = nullptr;
    QWidget* window = nullptr;
    TLabel* label = nullptr;
    TEdit* edit = nullptr;
    TComboBox* combo = nullptr;
    TGroupBox* group = nullptr;
    TCheckBox* check = nullptr;
    TRadioButton* radio1 = nullptr;
    TRadioButton* radio2 = nullptr;
    TPanel* panel = nullptr;
    TButton* button = nullptr;
    TStatusBar* status = nullptr;
};

// Each case changes a control's text and bounds, then checks the widget's text, position, size,
// visibility and enabled state against the model.
TEST_F(ControlsTest, NativeWidgetsShowTheModelAfterEveryChange) {
    struct Case {
        TControl* Control;
        const char* Text;
        TRect Bounds;
    };
    const Case cases[] = {
        {label, "Komunikační rychlost", {16, 10, 0, 0}},
        {edit, "Příliš žluťoučký kůň", {130, 12, 100, 21}},
        {group, " Počáteční stav DOUT ", {10, 80, 190, 110}},
        {check, "DOUT31", {8, 40, 97, 17}},
        {radio2, "IPv6 ", {220, 120, 90, 17}},
        {panel, " Připojení k modulu není inicializováno.", {8, 200, 360, 22}},
        {button, "Přečíst", {200, 230, 75, 25}},
    };
    for (const Case& c : cases) {
        // Names the control in every failure raised inside this pass of the loop.
        SCOPED_TRACE(c.Control->Name());
        QWidget* widget = Native(c.Control);
        ASSERT_NE(widget, nullptr);
        // Text is set before bounds, so the label's automatic sizing from its text cannot undo the
        // checked position.
        c.Control->SetText(c.Text);
        c.Control->SetBounds(c.Bounds.Left, c.Bounds.Top, c.Bounds.Width, c.Bounds.Height);
        EXPECT_EQ(NativeText(widget), QString::fromUtf8(c.Text));
        // The position is checked for every control, the label included, because auto-sizing
        // changes only its size.
        EXPECT_EQ(widget->pos(), QPoint(c.Bounds.Left, c.Bounds.Top));
        if (c.Control != label) { // an auto-sized label takes the size of its text
            EXPECT_EQ(widget->size(), QSize(c.Bounds.Width, c.Bounds.Height));
        }
        // Both directions are checked; the form is shown, so isVisible follows the control's own
        // flag.
        c.Control->SetVisible(false);
        EXPECT_FALSE(widget->isVisible());
        c.Control->SetVisible(true);
        EXPECT_TRUE(widget->isVisible());
        c.Control->SetEnabled(false);
        EXPECT_FALSE(widget->isEnabled());
        c.Control->SetEnabled(true);
        EXPECT_TRUE(widget->isEnabled());
    }

    auto* nativeCombo = qobject_cast<QComboBox*>(Native(combo));
    // Index 2 of {"sudá", "lichá", "žádná"} is the third item.
    combo->SetItemIndex(2);
    EXPECT_EQ(nativeCombo->currentText(), QString("žádná"));
    combo->SetItemIndex(7); // outside the list: nothing selected
    EXPECT_EQ(nativeCombo->currentIndex(), -1);
    // Replacing the items rebuilds the native list: two entries, the second being "Modbus".
    combo->SetItems({"Torlink-2", "Modbus"});
    EXPECT_EQ(nativeCombo->count(), 2);
    EXPECT_EQ(nativeCombo->itemText(1), QString("Modbus"));

    // The check box lives in the group frame, so its widget is expected to be a child of the
    // frame's widget.
    check->SetChecked(true);
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(Native(check))->isChecked());
    // Placed in the group frame, the check box stands in the frame's widget.
    EXPECT_EQ(Native(check)->parentWidget(), Native(group));

    // The status bar is a painted widget, not a Qt label, so its text is read from the panel list
    // of StatusBarWidget.
    status->Panel(0).SetText(" Přečteno.");
    auto* bar = dynamic_cast<qt::StatusBarWidget*>(Native(status));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Panels().at(0).Text, QString(" Přečteno."));

    // A control placed after the window was built gets its widget at once.
    auto* late = Place<TButton>("Button2", group, {8, 70, 75, 25}, "Cancel");
    // Button2 is placed on the already shown form; its widget must exist, sit in the group frame
    // and be visible without another Show.
    ASSERT_NE(Native(late), nullptr);
    EXPECT_EQ(Native(late)->parentWidget(), Native(group));
    EXPECT_TRUE(Native(late)->isVisible());
}

// Drives the native widgets with simulated keys and clicks and counts the model's handlers; the
// lambdas capture the counters by reference.
TEST_F(ControlsTest, UserInputReachesTheModelsHandlers) {
    int comboChanges = 0, buttonClicks = 0, checkClicks = 0, editChanges = 0;
    combo->OnChange = [&] { ++comboChanges; };
    button->OnClick = [&] { ++buttonClicks; };
    check->OnClick = [&] { ++checkClicks; };
    edit->OnChange = [&] { ++editChanges; };

    // The combo starts at index 0 from SetUp; Down moves it to 1 and fires OnChange once.
    QTest::keyClick(Native(combo), Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(comboChanges, 1);

    QTest::mouseClick(Native(button), Qt::LeftButton);
    EXPECT_EQ(buttonClicks, 1);

    // The check box starts unchecked, so one click checks it and fires OnClick once.
    QTest::mouseClick(Native(check), Qt::LeftButton);
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(checkClicks, 1);

    // End puts the cursor after the "1" set in SetUp, so typing "42" gives "142"; each typed
    // character is one change, hence 2.
    QTest::keyClick(Native(edit), Qt::Key_End);
    QTest::keyClicks(Native(edit), "42");
    EXPECT_EQ(edit->Text(), "142");
    EXPECT_EQ(editChanges, 2);

    // Clicking RadioButton2 must uncheck RadioButton1 in the model and in its widget.
    QTest::mouseClick(Native(radio2), Qt::LeftButton);
    EXPECT_TRUE(radio2->Checked());
    EXPECT_FALSE(radio1->Checked());
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(Native(radio1))->isChecked());

    // A disabled control takes no input.
    button->SetEnabled(false);
    // The click on the disabled button leaves the count at 1.
    QTest::mouseClick(Native(button), Qt::LeftButton);
    EXPECT_EQ(buttonClicks, 1);
}

// An exception from a handler must reach a message box titled with the application title and
// showing the exception's message.
TEST_F(ControlsTest, HandlerErrorGoesToTheErrorBox) {
    application.SetTitle("Ostrevan  -  nastavení modulu");
    button->OnClick = [] { throw std::runtime_error("Chyba zápisu"); };
    QString title, text;
    // Any modal that is not a QMessageBox returns false, so the poll keeps waiting for the box.
    OnceModalAppears([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr) {
            return false;
        }
        title = box->windowTitle();
        text = box->text();
        // Closing the box ends its modal run, so the click below returns.
        box->close();
        return true;
    });
    QTest::mouseClick(Native(button), Qt::LeftButton);
    // Waits until the act has run and copied the title.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty(); }));
    EXPECT_EQ(title, QString("Ostrevan  -  nastavení modulu"));
    EXPECT_EQ(text, QString("Chyba zápisu"));
}

// Checks that timer events run on the thread that started the test, that a disabled timer stops,
// and that ProcessMessages and Repaint do their work before they return.
TEST_F(ControlsTest, TimersTickOnTheUserInterfaceThreadAndRepaintPaintsAtOnce) {
    auto* timer = Make<TTimer>(form, "Timer1");
    int ticks = 0;
    bool otherThread = false;
    const auto uiThread = std::this_thread::get_id();
    // At 10 ms, three ticks come quickly; qWaitFor bounds the wait.
    timer->SetInterval(10);
    timer->OnTimer = [&] {
        ++ticks;
        // Once a tick has been seen off the UI thread, the flag stays true.
        otherThread = otherThread || std::this_thread::get_id() != uiThread;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }));
    EXPECT_FALSE(otherThread);
    timer->SetEnabled(false);
    const int stoppedAt = ticks;
    // 50 ms is five intervals of the disabled timer, and the tick count must not move.
    QTest::qWait(50);
    EXPECT_EQ(ticks, stoppedAt);

    bool pending = false;
    // A zero-delay single shot only runs from the event loop, so pending becomes true only if
    // ProcessMessages dispatched it before returning.
    QTimer::singleShot(0, [&pending] { pending = true; });
    application.ProcessMessages();
    EXPECT_TRUE(pending);

    PaintCounter counter;
    // The counter is installed just around the change and the Repaint, so the paints it counts
    // come from the Repaint call itself.
    Native(status)->installEventFilter(&counter);
    status->Panel(0).SetText(" Zapisuji...");
    status->Repaint();
    EXPECT_GE(counter.Paints, 1);
    // Removed before the counter goes out of scope at the end of the test.
    Native(status)->removeEventFilter(&counter);
}

// A modal form must return its modal result for each way of closing it, stay hidden afterwards and
// have been centred over its owner.
TEST_F(ControlsTest, ModalRunEndsWhenTheFormCloses) {
    struct Closer {
        const char* How;
        std::function<void(QWidget& window, QWidget* ok)> Close;
        int Result;
    };
    // Each closer pairs one way of closing the modal window with the result ShowModal must return.
    const Closer closers[] = {
        {"frame close button", [](QWidget& w, QWidget*) { w.close(); }, mrCancel},
        {"button with a modal result",
         [](QWidget&, QWidget* ok) { QTest::mouseClick(ok, Qt::LeftButton); }, mrOk},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.How);
        auto* dialog = CreateForm<TForm>(form);
        dialog->SetBorderStyle(TFormBorderStyle::Dialog);
        dialog->SetPosition(TPosition::OwnerFormCenter);
        dialog->SetClientSize(200, 100);
        auto* ok = Make<TButton>(dialog, dialog, "Ok");
        ok->SetModalResult(mrOk);
        // Starts at (99, 99), whose Manhattan length 198 fails the centring check if the act never
        // ran.
        QPoint offset(99, 99);
        OnceModalAppears([&](QWidget& modal) {
            // With OwnerFormCenter, the dialog's frame centre must lie within 2 pixels of the main
            // window's.
            offset = modal.frameGeometry().center() - window->frameGeometry().center();
            closer.Close(modal, Native(ok));
            return true;
        });
        // ShowModal blocks until the armed act closes the window.
        EXPECT_EQ(dialog->ShowModal(), closer.Result);
        EXPECT_FALSE(backend.WindowOf(*dialog)->isVisible());
        EXPECT_LE(offset.manhattanLength(), 2);
        delete dialog;
    }
}

// The model's tab orders must decide which widget gets focus first and the order in which Tab
// moves it.
TEST_F(ControlsTest, TabOrderAndInitialFocusFollowTheModel) {
    auto* dialog = CreateForm<TForm>(form);
    auto* first = Make<TEdit>(dialog, dialog, "First");
    auto* second = Make<TEdit>(dialog, dialog, "Second");
    auto* third = Make<TButton>(dialog, dialog, "Third");
    // Tab order: Third, Second, First (the reverse of creation).
    third->SetTabOrder(0);
    second->SetTabOrder(1);
    dialog->Show();
    QWidget* dialogWindow = backend.WindowOf(*dialog);
    WaitUntilShown(dialogWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialogWindow));

    // Third has tab order 0, so it is the active control and holds focus as soon as the window is
    // active.
    EXPECT_EQ(dialog->ActiveControl(), third);
    EXPECT_EQ(QApplication::focusWidget(), Native(third));
    // Tab moves Third to Second, to First (which keeps the remaining place), then wraps back to
    // Third.
    for (const TControl* expected : {static_cast<TControl*>(second), static_cast<TControl*>(first),
                                     static_cast<TControl*>(third)}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Native(expected)) << expected->Name();
    }

    // SetFocus moves Qt's focus at once, without an event-loop pass.
    second->SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), Native(second));
}

} // namespace
} // namespace ostrevan::gui
