// The output configuration dialog in real windows (offscreen): opened by clicks through
// "Nastavení" -> "Digitální výstupy", a write and a read against the emulator over UDP, the
// status bar read from its widget, and a picture of the dialog after the read.
#include "GuiFixture.h"

#include "app/Hlavni.h"
#include "dialogs/NastavDOUT.h"
#include "dialogs/Pripojeni.h"
#include "emulator/EmulatorProcess.h"
#include "support/TempFolder.h"
#include "ui/qt/PaintedControls.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <csignal>
#include <memory>
#include <string>

namespace ostrevan::gui {
namespace {

using sim::emulator::EmulatorProcess;

// Fixture that starts the emulator in its own state folder, shows the main window and connects to
// the emulator over UDP before each test; TearDown closes the main window first and only then
// stops the emulator.
class OutputConfigurationDialogTest : public GuiTest {
protected:
    void SetUp() override {
        std::string error;
        emulator = EmulatorProcess::Start(OSTREVAN_EMULATOR_PROGRAM, {"--state-dir", state.Path()},
                                          state.Path(), error);
        // A null process means the start failed; the reason comes back in error.
        ASSERT_NE(emulator, nullptr) << error;
        application.SetTitle(kApplicationTitle);
        main = application.CreateForm<TForm1>();
        main->Show();
        WaitUntilShown(backend.WindowOf(*main));
        // The connection, made through the connection dialog's own controls without a window.
        std::unique_ptr<TFormPripojeni> connect(ui::CreateForm<TFormPripojeni>(main));
        connect->SetData(main->Data());
        connect->FormShow();
        // The choices go through the controls' user-input calls, so the dialog reacts as to a
        // person's edits; the port is the one the emulator reports.
        connect->ComboBox2->UserSelect(4);
        connect->Edit2->UserEdit("127.0.0.1");
        connect->Edit3->UserEdit(std::to_string(emulator->UdpPort()));
        connect->Button1->Click();
        // On a failed connection the emulator's own output is printed, since the dialog shows
        // nothing here.
        ASSERT_TRUE(ConnectionUsable(*main->Data())) << emulator->Output();
    }
    void TearDown() override {
        if (main != nullptr) {
            main->Close(); // closes the connection as the program's end does
        }
        if (emulator != nullptr) {
            // A failed stop counts against the test but does not end it, so the remaining cleanup
            // still runs.
            EXPECT_TRUE(emulator->Stop(SIGTERM)) << emulator->Output();
        }
    }

    // Clicks "Nastavení" in the menu bar, then "Digitální výstupy" in the menu it drops.
    void OpenFromMenu() {
        QMenuBar* bar = backend.MenuBarOf(*main);
        ASSERT_NE(bar, nullptr);
        QAction* settingsMenu = backend.ActionOf(*main->Nastaven1);
        QAction* outputs = backend.ActionOf(*main->NastavDIO1);
        ASSERT_NE(settingsMenu, nullptr);
        ASSERT_NE(outputs, nullptr);
        QMenu* menu = settingsMenu->menu();
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(settingsMenu).center());
        // The second click is aimed inside the dropped menu, so it waits until that menu is
        // visible.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(outputs).center());
    }

    QString StatusOf(TFormNastavDOUT& dialog) {
        auto* bar = dynamic_cast<ui::qt::StatusBarWidget*>(backend.WidgetOf(*dialog.StatusBar1));
        // "-" stands for a missing widget or no panels, so the status comparisons fail with a
        // readable value.
        return bar != nullptr && !bar->Panels().empty() ? bar->Panels()[0].Text : QString("-");
    }

    testsupport::TempFolder state{"ostrevan-gui-outputs"};
    std::unique_ptr<EmulatorProcess> emulator;
    TForm1* main = nullptr;
};

TEST_F(OutputConfigurationDialogTest, OpenedFromTheMenuWritesAndReadsTheEmulatorsOutputs) {
    QString afterWrite, afterRead, validityText;
    bool initialBoxTicked = false;
    bool done = false;
    // The handler runs while the dialog is modal, so all the dialog's work happens inside it;
    // returning false leaves any other modal window alone and keeps waiting.
    OnceModalAppears([&](QWidget& modal) {
        auto* dialog = dynamic_cast<TFormNastavDOUT*>(application.ModalForm());
        if (dialog == nullptr || backend.WindowOf(*dialog) != &modal) {
            return false;
        }
        auto click = [&](ui::TControl& control) {
            QWidget* widget = backend.WidgetOf(control);
            ASSERT_NE(widget, nullptr) << control.Name();
            // Clicks near the left edge at half height, where a check box draws its box; for a 20
            // px tall widget that is (6, 10).
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
        };
        click(*dialog->InitialStateBoxes[5]);
        click(*dialog->NegationBoxes[12]);
        click(*dialog->CheckBox1);
        auto* edit = qobject_cast<QLineEdit*>(backend.WidgetOf(*dialog->Edit1));
        if (edit != nullptr) {
            // Selecting all first makes the typed "33" replace the field's text rather than add to
            // it.
            edit->selectAll();
            QTest::keyClicks(edit, "33");
        }
        click(*dialog->Button1);
        afterWrite = StatusOf(*dialog);
        // Undo the ticks on screen, then read the module's configuration back into them.
        click(*dialog->InitialStateBoxes[5]);
        click(*dialog->Button2);
        afterRead = StatusOf(*dialog);
        auto* box = qobject_cast<QCheckBox*>(backend.WidgetOf(*dialog->InitialStateBoxes[5]));
        initialBoxTicked = box != nullptr && box->isChecked();
        validityText = edit != nullptr ? edit->text() : QString();
        QDir().mkpath(OSTREVAN_SCREENSHOT_DIR);
        modal.grab().save(QString(OSTREVAN_SCREENSHOT_DIR) + "/FormNastavDOUT-read.png", "PNG");
        // The test's last check relies on this closing the dialog without storing anything.
        click(*dialog->Button4);
        done = true;
        return true;
    });
    OpenFromMenu();
    // Both conditions are needed: the handler has finished and the modal dialog is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && application.ModalForm() == nullptr; }));

    EXPECT_EQ(afterWrite, QString(" Konfigurace zapsána.")) << emulator->Output();
    EXPECT_EQ(afterRead, QString(" Konfigurace přečtena.")) << emulator->Output();
    EXPECT_TRUE(initialBoxTicked) << "DOUT5's initial state as the module keeps it";
    EXPECT_EQ(validityText, QString("33"));
    // A default-constructed ModuleConfig means the main window kept none of the values written or
    // read.
    EXPECT_EQ(main->Data()->Config, ModuleConfig{}) << "\"Cancel\" stored nothing";
}

} // namespace
} // namespace ostrevan::gui
