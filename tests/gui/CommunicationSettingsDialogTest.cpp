// The communication settings dialog in real windows (offscreen): opened from the menu by
// clicks over a connection to the emulator, new settings typed and chosen with the keyboard,
// written and read back, the status bar read from its widget; and the frame's close button
// and "Cancel", pressed while a read lets messages run, leave the dialog open.
#include "PtyEmulatorFixture.h"

#include "app/Hlavni.h"
#include "dialogs/NastavAdr.h"
#include "ui/Menus.h"
#include "ui/qt/PaintedControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <string>

namespace ostrevan::gui {
namespace {

class CommunicationSettingsDialogTest : public PtyEmulatorGuiTest {
protected:
    CommunicationSettingsDialogTest() : PtyEmulatorGuiTest("ostrevan-gui-settings") {}

    // "Nastavení" -> "Adresa, rychlost" by two clicks; act runs inside the dialog.
    void OpenSettings(const std::function<void(TFormNastavAdr&)>& act) {
        OpenFromMenu<TFormNastavAdr>(*main->Nastaven1, *main->AdresaRychlost1, act);
    }
    QString StatusText(TFormNastavAdr& dialog) {
        return PtyEmulatorGuiTest::StatusText(*dialog.StatusBar1);
    }
    QComboBox* List(ui::TComboBox& list) {
        return qobject_cast<QComboBox*>(backend.WidgetOf(list));
    }
};

TEST_F(CommunicationSettingsDialogTest, WritesTypedSettingsAndReadsThemBack) {
    QString opened, written, read, addressShown, rateShown, parityShown;
    bool parityEnabled = false;
    OpenSettings([&](TFormNastavAdr& dialog) {
        opened = StatusText(dialog);
        auto* address = qobject_cast<QLineEdit*>(backend.WidgetOf(*dialog.Edit1));
        address->setFocus();
        address->selectAll();
        QTest::keyClicks(address, "42");
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(List(*dialog.ComboBox1), Qt::Key_Down); // 9600 -> 115200 Bd
        }
        QTest::keyClick(List(*dialog.ComboBox2), Qt::Key_Down); // Modbus
        parityEnabled = backend.WidgetOf(*dialog.ComboBox3)->isEnabled();
        QTest::keyClick(List(*dialog.ComboBox3), Qt::Key_Down);
        QTest::keyClick(List(*dialog.ComboBox3), Qt::Key_Down); // "žádná"
        Click(*dialog.Button1);
        written = StatusText(dialog);
        address->selectAll();
        QTest::keyClicks(address, "7");
        Click(*dialog.Button2);
        read = StatusText(dialog);
        addressShown = address->text();
        rateShown = List(*dialog.ComboBox1)->currentText();
        parityShown = List(*dialog.ComboBox3)->currentText();
        Click(*dialog.Button4);
    });
    EXPECT_EQ(opened, QString(" "));
    EXPECT_TRUE(parityEnabled) << "the parity list follows the choice of Modbus";
    EXPECT_EQ(written, QString(" Konfigurace zapsána.")) << emulator->Output();
    EXPECT_EQ(read, QString(" Konfigurace přečtena.")) << emulator->Output();
    EXPECT_EQ(addressShown, QString("42"));
    EXPECT_EQ(rateShown, QString("115200 Bd"));
    EXPECT_EQ(parityShown, QString("žádná"));
    EXPECT_EQ(main->Data()->Config, ModuleConfig{}) << "left with Cancel";
}

TEST_F(CommunicationSettingsDialogTest, CloseButtonAndCancelDuringAReadLeaveTheDialogOpen) {
    bool firedDuringRead = false, openAfterAttempts = false, openAfterRead = false;
    QString read;
    OpenSettings([&](TFormNastavAdr& dialog) {
        QWidget* window = backend.WindowOf(dialog);
        // Due at once: it fires in the first run of pending messages inside the read.
        QTimer::singleShot(0, window, [&, window] {
            firedDuringRead = dialog.SequenceRunning();
            window->close();
            Click(*dialog.Button4);
            openAfterAttempts = window->isVisible();
        });
        Click(*dialog.Button2);
        read = StatusText(dialog);
        openAfterRead = window->isVisible();
        Click(*dialog.Button4);
    });
    EXPECT_TRUE(firedDuringRead);
    EXPECT_TRUE(openAfterAttempts);
    EXPECT_TRUE(openAfterRead);
    EXPECT_EQ(read, QString(" Konfigurace přečtena.")) << emulator->Output();
}

} // namespace
} // namespace ostrevan::gui
