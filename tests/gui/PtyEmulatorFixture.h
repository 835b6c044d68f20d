// The main window in a real window (offscreen), connected through the connection dialog's
// defaults (COM1, Torlink-2, address 1, 9600 Bd) to the emulator on its pty, for the tests of
// the dialogs the menu opens over that connection.
#pragma once

#include "GuiFixture.h"

#include "app/Hlavni.h"
#include "dialogs/Pripojeni.h"
#include "emulator/EmulatorProcess.h"
#include "support/TempFolder.h"
#include "ui/Menus.h"
#include "ui/qt/PaintedControls.h"

#include <QMenu>
#include <QMenuBar>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ostrevan::gui {

class PtyEmulatorGuiTest : public GuiTest {
protected:
    // The emulator's state folder is named from prefix; extraArgs follow its own arguments.
    explicit PtyEmulatorGuiTest(const std::string& prefix, std::vector<std::string> extraArgs = {})
        : state{prefix}, extraArgs_{std::move(extraArgs)} {}

    void SetUp() override {
        std::vector<std::string> args{"--state-dir", state.Path()};
        args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
        std::string error;
        emulator = sim::emulator::EmulatorProcess::Start(OSTREVAN_EMULATOR_PROGRAM, args,
                                                         state.Path(), error);
        ASSERT_NE(emulator, nullptr) << error;
        ASSERT_EQ(setenv("KXD_COM1", emulator->PtyPath().c_str(), 1), 0);
        application.SetTitle(kApplicationTitle);
        main = application.CreateForm<TForm1>();
        main->Show();
        WaitUntilShown(backend.WindowOf(*main));
        bar = backend.MenuBarOf(*main);
        ASSERT_NE(bar, nullptr);
        Connect();
    }
    void TearDown() override {
        if (main != nullptr && main->Data() != nullptr && ConnectionUsable(*main->Data())) {
            main->Close();
        }
        if (emulator != nullptr) {
            EXPECT_TRUE(emulator->Stop(SIGTERM)) << emulator->Output();
        }
        unsetenv("KXD_COM1");
    }

    // The connection dialog with its defaults, "Ok" after "Připojit".
    void Connect() {
        bool done = false;
        OnceModalAppears([&](QWidget&) {
            auto* dialog = dynamic_cast<TFormPripojeni*>(application.ModalForm());
            if (dialog == nullptr) {
                return false;
            }
            Click(*dialog->Button1);
            Click(*dialog->Button2);
            done = true;
            return true;
        });
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(backend.ActionOf(*main->Pipojen1)).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return done && application.ModalForm() == nullptr; }));
        ASSERT_TRUE(ConnectionUsable(*main->Data())) << emulator->Output();
    }

    void Click(ui::TControl& control) {
        QTest::mouseClick(backend.WidgetOf(control), Qt::LeftButton);
    }

    // A menu command by two clicks; act runs inside its dialog and closes it within waitMs.
    template <class Dialog>
    void OpenFromMenu(ui::TMenuItem& menu, ui::TMenuItem& item,
                      const std::function<void(Dialog&)>& act, int waitMs = 5000) {
        bool done = false;
        OnceModalAppears([&](QWidget& modal) {
            auto* dialog = dynamic_cast<Dialog*>(application.ModalForm());
            if (dialog == nullptr || backend.WindowOf(*dialog) != &modal) {
                return false;
            }
            act(*dialog);
            done = true;
            return true;
        });
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(backend.ActionOf(menu)).center());
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr) << "no open menu";
        QAction* command = backend.ActionOf(item);
        ASSERT_TRUE(popup->actions().contains(command));
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(command).center());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return done && application.ModalForm() == nullptr; }, waitMs));
    }

    // The first panel of a status bar as its widget shows it.
    QString StatusText(const ui::TStatusBar& statusBar) {
        auto* status = dynamic_cast<ui::qt::StatusBarWidget*>(backend.WidgetOf(statusBar));
        return status != nullptr && !status->Panels().empty() ? status->Panels()[0].Text
                                                              : QString("(no status bar)");
    }

    testsupport::TempFolder state;
    std::unique_ptr<sim::emulator::EmulatorProcess> emulator;
    TForm1* main = nullptr;
    QMenuBar* bar = nullptr;

private:
    std::vector<std::string> extraArgs_;
};

} // namespace ostrevan::gui
