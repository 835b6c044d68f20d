// The connection dialog in real windows (offscreen): opened from the menu by a click, the
// interface list walked with the keyboard while the parameter rows follow it, and a
// connection initialised against the emulator over its pty, read back from the panel and the
// main window's status bar.
#include "GuiFixture.h"

#include "app/Hlavni.h"
#include "dialogs/Pripojeni.h"
#include "emulator/EmulatorProcess.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempFolder.h"
#include "ui/qt/PaintedControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrevan::gui {
namespace {

using sim::emulator::EmulatorProcess;

// Each test gets its own emulator on a pty, with KXD_COM1 naming that pty, and a shown main
// window.
class ConnectionDialogTest : public GuiTest {
protected:
    void SetUp() override {
        // Start fills this when it returns null.
        std::string error;
        // At 600 Bd the dialog gives the library its longest time-out, 1000 ms, which leaves
        // room for the emulator's answer on a busy machine (at 9600 Bd it would be 500 ms).
        emulator = EmulatorProcess::Start(OSTREVAN_EMULATOR_PROGRAM,
                                          {"--rate", "600", "--state-dir", state.Path()},
                                          state.Path(), error);
        // On failure the assertion leaves SetUp early, with `main` still nullptr and `emulator`
        // null; TearDown checks both before using them.
        ASSERT_NE(emulator, nullptr) << error;
        // The optional is filled only here, because the pty path exists only once the emulator has
        // started.
        com1.emplace("KXD_COM1", emulator->PtyPath());
        application.SetTitle(kApplicationTitle);
        main = application.CreateForm<TForm1>();
        main->Show();
        // Waits for the window to show, so the later click on its menu bar lands on a visible
        // widget.
        WaitUntilShown(backend.WindowOf(*main));
    }
    void TearDown() override {
        // Data() may be null, and only a usable connection is closed this way; otherwise the
        // window is left as it is.
        if (main != nullptr && main->Data() != nullptr && ConnectionUsable(*main->Data())) {
            main->Close(); // closes the connection as the program's end does
        }
        if (emulator != nullptr) {
            // A failed stop is reported with the emulator's output, which is often the only trace
            // of what it saw.
            EXPECT_TRUE(emulator->Stop(SIGTERM)) << emulator->Output();
        }
    }

    // Declared first, so it is destroyed last, after the emulator object that uses it as its state
    // folder.
    testsupport::TempFolder state{"ostrevan-gui-connection"};
    std::unique_ptr<EmulatorProcess> emulator;
    std::optional<testsupport::ScopedEnvironmentVariable> com1;
    // Created by the application in SetUp; the fixture only points to it.
    TForm1* main = nullptr;
};

// Which parameter widgets the dialog shows, by the model's control names.
std::map<std::string, bool> ShownRows(ui::qt::QtBackend& backend, TFormPripojeni& dialog) {
    // Keyed by control name. A control that has no widget counts as hidden, the same as one that
    // is not visible.
    std::map<std::string, bool> shown;
    for (ui::TControl* control :
         std::vector<ui::TControl*>{dialog.Label3, dialog.Edit2, dialog.ComboBox4, dialog.Label6,
                                    dialog.Edit3, dialog.ComboBox3, dialog.Label7, dialog.Edit4,
                                    dialog.RadioButton1, dialog.RadioButton2}) {
        QWidget* widget = backend.WidgetOf(*control);
        // For example, {"Edit2", true} when the address field is on screen.
        shown[control->Name()] = widget != nullptr && widget->isVisible();
    }
    return shown;
}

// All ten names start as false and only the listed ones turn true, so a whole map compares against
// ShownRows in one step.
std::map<std::string, bool> Rows(std::initializer_list<const char*> visible) {
    std::map<std::string, bool> rows{
        {"Label3", false},       {"Edit2", false},       {"ComboBox4", false}, {"Label6", false},
        {"Edit3", false},        {"ComboBox3", false},   {"Label7", false},    {"Edit4", false},
        {"RadioButton1", false}, {"RadioButton2", false}};
    for (const char* name : visible) {
        rows[name] = true;
    }
    return rows;
}

TEST_F(ConnectionDialogTest, OpenedByClickFollowsTheInterfaceListAndConnectsToTheEmulator) {
    std::vector<std::map<std::string, bool>> rowsSeen;
    std::vector<QString> edit2Seen;
    QString panelBefore, panelAfter;
    bool done = false;
    // Registered before the menu click, so it is in place when the dialog opens modally. It
    // returns false for any other modal window and true once it has acted on this one.
    OnceModalAppears([&](QWidget& modal) {
        auto* dialog = dynamic_cast<TFormPripojeni*>(application.ModalForm());
        if (dialog == nullptr || backend.WindowOf(*dialog) != &modal) {
            return false;
        }
        auto* interfaces = qobject_cast<QComboBox*>(backend.WidgetOf(*dialog->ComboBox2));
        auto* rates = qobject_cast<QComboBox*>(backend.WidgetOf(*dialog->ComboBox1));
        auto* edit2 = qobject_cast<QLineEdit*>(backend.WidgetOf(*dialog->Edit2));
        auto* panel = dynamic_cast<ui::qt::PanelWidget*>(backend.WidgetOf(*dialog->Panel1));
        // Closing the dialog ends its modal run. `done` stays false, so the wait below fails
        // instead of hanging.
        if (interfaces == nullptr || rates == nullptr || edit2 == nullptr || panel == nullptr) {
            ADD_FAILURE() << "the dialog's widgets are missing";
            dialog->Close();
            return true;
        }
        panelBefore = panel->Caption();
        // Down through all seven interfaces, then back up to the standard COM port.
        rowsSeen.push_back(ShownRows(backend, *dialog));
        edit2Seen.push_back(edit2->text());
        for (int step = 0; step < 6; ++step) {
            QTest::keyClick(interfaces, Qt::Key_Down);
            rowsSeen.push_back(ShownRows(backend, *dialog));
            edit2Seen.push_back(edit2->text());
        }
        // No snapshots on the way up; the single one after it shows the rows have returned to the
        // first interface's.
        for (int step = 0; step < 6; ++step) {
            QTest::keyClick(interfaces, Qt::Key_Up);
        }
        rowsSeen.push_back(ShownRows(backend, *dialog));
        QTest::keyClick(rates, Qt::Key_Home); // 600 Bd, the emulator's rate
        // Button1 initialises the connection; the panel's caption is read once the click has been
        // handled.
        QTest::mouseClick(backend.WidgetOf(*dialog->Button1), Qt::LeftButton);
        panelAfter = panel->Caption();
        QTest::mouseClick(backend.WidgetOf(*dialog->Button2), Qt::LeftButton);
        done = true;
        return true;
    });

    QMenuBar* bar = backend.MenuBarOf(*main);
    ASSERT_NE(bar, nullptr);
    QAction* connect = backend.ActionOf(*main->Pipojen1);
    ASSERT_NE(connect, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(connect).center());
    // Both conditions are needed: the handler has finished, and the modal form has gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && application.ModalForm() == nullptr; }));

    EXPECT_EQ(panelBefore, QString("Připojení modulu dosud neinicializováno"));
    // Entry i is interface i, and the last entry repeats the first. The third and fourth
    // interfaces show no parameter rows.
    const std::vector<std::map<std::string, bool>> expected{
        Rows({"Label3", "Edit2"}),
        Rows({"Label3", "Edit2"}),
        Rows({}),
        Rows({}),
        Rows({"Label3", "Edit2", "Label6", "Edit3", "Label7", "Edit4"}),
        Rows({"Label3", "Edit2", "Label6", "ComboBox3"}),
        Rows({"Label3", "ComboBox4"}),
        Rows({"Label3", "Edit2"}),
    };
    EXPECT_EQ(rowsSeen, expected);
    ASSERT_EQ(edit2Seen.size(), 7u);
    EXPECT_EQ(edit2Seen[0], QString("1"));
    // The second interface's default in the same field.
    EXPECT_EQ(edit2Seen[1], QString("300h"));
    EXPECT_EQ(edit2Seen[4], QString("192.168.0.99")) << "shown only; nothing is sent there";
    EXPECT_EQ(panelAfter,
              QString("Připojení úspěšně inicializováno. Připojen modul   QV-815A  v.3.00"))
        << emulator->Output();
    // The model's panel and the painted widget's panel must agree. Panel 2 carries the rate that
    // was chosen.
    EXPECT_EQ(main->StatusBar1->Panel(0).Text(), " Modul  QV-815A  v.3.00");
    auto* status = dynamic_cast<ui::qt::StatusBarWidget*>(backend.WidgetOf(*main->StatusBar1));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Panels()[0].Text, QString(" Modul  QV-815A  v.3.00"));
    EXPECT_EQ(status->Panels()[2].Text, QString(" Rychlost  600Bd"));
}

} // namespace
} // namespace ostrevan::gui
