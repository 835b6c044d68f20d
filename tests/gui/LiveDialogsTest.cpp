// The restart, immediate output and status register dialogs in real windows (offscreen),
// opened from the menu by clicks over a connection to the emulator on its pty: the real
// 500 ms timers poll the register and walk the running one across the module's outputs, and
// a picture of each running dialog is saved beside the other screenshots.
#include "PtyEmulatorFixture.h"

#include "app/Hlavni.h"
#include "data/Dekl.h"
#include "dialogs/OkamDOUT.h"
#include "dialogs/RestartModulu.h"
#include "dialogs/StatReg.h"
#include "ui/Menus.h"
#include "ui/qt/PaintedControls.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace ostrevan::gui {
namespace {

// Generous: a few real 500 ms ticks on a loaded machine.
constexpr int kWaitMs = 15000;
constexpr int kTickMs = 500;

// A module's output as the emulator prints it: the word with the outputs a fresh module
// negates inverted.
std::string Printed(std::uint32_t word) {
    const ModuleConfig factory = MakeDefaultModuleConfig();
    for (std::size_t k = 0; k < 4; ++k) {
        word ^= std::uint32_t{factory.OutputNegation[k]} << (8 * k);
    }
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", word);
    return text;
}

class LiveDialogsGuiTest : public PtyEmulatorGuiTest {
protected:
    LiveDialogsGuiTest() : PtyEmulatorGuiTest("ostrevan-gui-live", {"--status", "ERR24"}) {}

    // A menu command by two clicks, given a few real ticks to close its dialog.
    template <class Dialog>
    void Open(ui::TMenuItem& menu, ui::TMenuItem& item, const std::function<void(Dialog&)>& act) {
        OpenFromMenu<Dialog>(menu, item, act, kWaitMs);
    }
    QString LabelText(const ui::TLabel& label) {
        auto* widget = qobject_cast<QLabel*>(backend.WidgetOf(label));
        return widget != nullptr ? widget->text() : QString("(no label)");
    }
    // The output words the emulator printed, in order ("0x00000001", ...).
    std::vector<std::string> OutputValues() const {
        std::istringstream lines(emulator->Output());
        std::vector<std::string> values;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("OUTPUTS ", 0) == 0) {
                values.push_back(line.substr(8));
            }
        }
        return values;
    }
    void SavePicture(const ui::TForm& form, const char* name) {
        QDir().mkpath(OSTREVAN_SCREENSHOT_DIR);
        EXPECT_TRUE(backend.WindowOf(form)->grab().save(
            QString(OSTREVAN_SCREENSHOT_DIR) + "/" + name + ".png", "PNG"));
    }
};

TEST_F(LiveDialogsGuiTest, TheStatusRegisterIsPolledAndCleared) {
    bool shown = false, cleared = false;
    QString status;
    Open<TForm15>(*main->Okamithodnoty1, *main->Statusregistr1, [&](TForm15& dialog) {
        // PWR and ERR24 are set in a module just started with ERR24 from outside.
        shown = QTest::qWaitFor(
            [&] {
                return LabelText(*dialog.ValueLabels[4]) == "1" &&
                       LabelText(*dialog.ValueLabels[6]) == "1";
            },
            kWaitMs);
        status = StatusText(*dialog.StatusBar1);
        SavePicture(dialog, "Form15-polling");
        Click(*dialog.Button2);
        cleared = QTest::qWaitFor(
            [&] {
                return LabelText(*dialog.ValueLabels[4]) == "0" &&
                       LabelText(*dialog.ValueLabels[6]) == "0";
            },
            kWaitMs);
        Click(*dialog.Button1);
    });
    EXPECT_TRUE(shown) << emulator->Output();
    EXPECT_EQ(status, QString(" V pořádku"));
    EXPECT_TRUE(cleared) << emulator->Output();
}

TEST_F(LiveDialogsGuiTest, TheRunningOneWalksOnRealTicksUntilStopped) {
    bool walked = false;
    bool settled = false;
    int ticked = -1;
    QString caption;
    QString status;
    std::vector<std::string> atStop;
    std::vector<std::string> afterStop;
    Open<TForm9>(*main->Okamithodnoty1, *main->OkamDOUT1, [&](TForm9& dialog) {
        Click(*dialog.Button3);
        caption = qobject_cast<QAbstractButton*>(backend.WidgetOf(*dialog.Button3))->text();
        walked = QTest::qWaitFor([&] { return OutputValues().size() >= 3; }, kWaitMs);
        Click(*dialog.Button3);
        status = StatusText(*dialog.StatusBar1);
        SavePicture(dialog, "Form9-running");
        ticked = 0;
        for (ui::TCheckBox* box : dialog.CheckBoxes) {
            ticked += qobject_cast<QCheckBox*>(backend.WidgetOf(*box))->isChecked() ? 1 : 0;
        }
        // The emulator prints a write once it has answered it: wait until its output holds
        // the write the dialog shows as its last.
        settled = QTest::qWaitFor(
            [&] {
                const std::vector<std::string> values = OutputValues();
                return !values.empty() && values.back() == Printed(dialog.OutputWord());
            },
            kWaitMs);
        atStop = OutputValues();
        // Three ticks of the stopped timer: none may write.
        QTest::qWait(3 * kTickMs);
        afterStop = OutputValues();
        Click(*dialog.Button2);
    });
    EXPECT_EQ(caption, QString("Stop  \"Běžící 1\""));
    EXPECT_TRUE(walked) << emulator->Output();
    EXPECT_EQ(status, QString(" Data zapsána"));
    EXPECT_EQ(ticked, 1) << "one output at a time";
    EXPECT_TRUE(settled) << emulator->Output();
    // Output by output from the first.
    std::vector<std::string> walk;
    for (std::size_t n = 0; n < atStop.size(); ++n) {
        walk.push_back(Printed(1u << (n % 32)));
    }
    EXPECT_EQ(atStop, walk);
    EXPECT_EQ(afterStop, atStop) << "writing stops after Stop";
}

TEST_F(LiveDialogsGuiTest, RestartIsSentFromItsDialog) {
    QString status;
    bool focusOnCancel = false;
    Open<TFormRestartModulu>(
        *main->Nastaven1, *main->RestartModulu1, [&](TFormRestartModulu& dialog) {
            // The dialog's window becomes active a moment after it is shown.
            focusOnCancel = QTest::qWaitFor(
                [&] { return backend.WidgetOf(*dialog.Button2)->hasFocus(); }, kWaitMs);
            Click(*dialog.Button1);
            status = StatusText(*dialog.StatusBar1);
            SavePicture(dialog, "FormRestartModulu-restarted");
            Click(*dialog.Button2);
        });
    EXPECT_TRUE(focusOnCancel);
    EXPECT_EQ(status, QString(" Modul restartován.")) << emulator->Output();
    EXPECT_NE(emulator->Output().find("(restart)"), std::string::npos) << emulator->Output();
}

} // namespace
} // namespace ostrevan::gui
