// The output configuration over the LAN converter to the emulator program on 127.0.0.1:
// connect from the main window, write a configuration with "Zapsat", find it in the
// emulator's memory, and read it back with "Přečíst" in a dialog opened afresh.
#include "app/Hlavni.h"
#include "dialogs/NastavDOUT.h"
#include "dialogs/Pripojeni.h"
#include "emulator/EmulatorProcess.h"
#include "module/ModuleStore.h"
#include "support/HeadlessApplication.h"
#include "support/SettingsFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrevan {
namespace {

using sim::emulator::EmulatorProcess;

// Each test gets its own emulator process and state folder. SetUp connects the main window to the
// emulator before the test body runs, and TearDown stops it again.
class OutputConfiguration : public testsupport::HeadlessApplicationTest {
protected:
    // The ASSERTs here return from SetUp early and leave later members null or unset. Because the
    // window is shown before HandleInput clicks the menu, the connection dialog opens modally and
    // the script below drives it.
    void SetUp() override {
        std::string error;
        emulator_ = EmulatorProcess::Start(OSTREVAN_EMULATOR_PROGRAM,
                                           {"--state-dir", state_.Path()}, state_.Path(), error);
        ASSERT_NE(emulator_, nullptr) << error;
        window_ = application.CreateForm<TForm1>();
        window_->Show();
        // The script sets choice 4 in ComboBox2, the loopback host and the emulator's UDP port,
        // then clicks Button1 and Button2. Whether that connection took is checked only
        // afterwards, by ConnectionUsable.
        backend.ModalScript = [this](ui::TForm& form) {
            auto& dialog = dynamic_cast<TFormPripojeni&>(form);
            dialog.ComboBox2->UserSelect(4);
            dialog.Edit2->UserEdit("127.0.0.1");
            dialog.Edit3->UserEdit(std::to_string(emulator_->UdpPort()));
            dialog.Button1->Click();
            dialog.Button2->Click();
        };
        ASSERT_TRUE(application.HandleInput([this] { window_->Pipojen1->Click(); }));
        ASSERT_TRUE(ConnectionUsable(*window_->Data())) << emulator_->Output();
    }

    // The null checks cover a SetUp that stopped at a failed ASSERT. The window closes before the
    // emulator is sent SIGTERM, and the emulator's output is attached if Stop fails.
    void TearDown() override {
        if (window_ != nullptr) {
            window_->Close();
        }
        if (emulator_ != nullptr) {
            EXPECT_TRUE(emulator_->Stop(SIGTERM)) << emulator_->Output();
        }
    }

    // "Nastavení" -> "Digitální výstupy" with the operator acting inside.
    void InDialog(const std::function<void(TFormNastavDOUT&)>& act) {
        // Capturing act by reference is sound only because HandleInput runs the modal script
        // before InDialog returns.
        backend.ModalScript = [&act](ui::TForm& form) {
            act(dynamic_cast<TFormNastavDOUT&>(form));
        };
        ASSERT_TRUE(application.HandleInput([this] { window_->NastavDIO1->Click(); }));
    }

    // A store that does not load counts as factory settings (ModuleConfig{}), so a module that has
    // written nothing yet also passes the first check.
    ModuleConfig EmulatorMemory() const {
        const auto loaded = sim::ModuleStore(state_.Path(), "emulator").Load();
        return loaded ? loaded->stored : ModuleConfig{};
    }

    // Members are destroyed in reverse order, so emulator_ goes before settings_ and state_.
    testsupport::TempFolder state_{"ostrevan-e2e-outputs"};
    testsupport::SettingsFolder settings_;
    std::unique_ptr<EmulatorProcess> emulator_;
    TForm1* window_ = nullptr;
};

TEST_F(OutputConfiguration, WrittenConfigurationReachesTheModuleAndReadsBackInANewDialog) {
    ASSERT_EQ(EmulatorMemory(), ModuleConfig{}) << "a module with its factory settings";
    std::string written;
    InDialog([&written](TFormNastavDOUT& dialog) {
        for (int n : {0, 9, 31}) {
            // Box n sits in byte n/8, bit n%8. Starting from negation bytes 0xFF, clicking 9
            // clears byte 1 bit 1 (0xFD) and clicking 31 clears byte 3 bit 7 (0x7F).
            dialog.NegationBoxes[static_cast<std::size_t>(n)]->Click(); // clears them
        }
        for (int n : {1, 16, 31}) {
            // Initial state starts at zero, so 1, 16 and 31 give 0x02, 0x01 in byte 2 and 0x80 in
            // byte 3.
            dialog.InitialStateBoxes[static_cast<std::size_t>(n)]->Click();
        }
        dialog.CheckBox1->Click();
        dialog.Edit1->UserEdit("45");
        // Button1 writes to the module and its result shows in the status bar. Button4 then leaves
        // without storing anything, which the Config check below relies on.
        dialog.Button1->Click();
        written = dialog.StatusBar1->Panel(0).Text();
        dialog.Button4->Click();
    });
    EXPECT_EQ(written, " Konfigurace zapsána.") << emulator_->Output();
    const ModuleConfig memory = EmulatorMemory();
    EXPECT_EQ(memory.OutputNegation, (std::array<std::uint8_t, 4>{0xFE, 0xFD, 0xFF, 0x7F}));
    EXPECT_EQ(memory.InitialState, (std::array<std::uint8_t, 4>{0x02, 0x00, 0x01, 0x80}));
    EXPECT_EQ(memory.ValidityTime, 45);
    EXPECT_EQ(window_->Data()->Config, ModuleConfig{}) << "\"Cancel\" stored nothing";

    std::string read;
    bool fresh = false;
    InDialog([&](TFormNastavDOUT& dialog) {
        // A dialog that reused the last one's state would show box 0 cleared and CheckBox1 ticked.
        fresh = dialog.NegationBoxes[0]->Checked() && !dialog.CheckBox1->Checked();
        // Button2 reads from the module; Button3 closes and keeps what was read in Config.
        dialog.Button2->Click();
        read = dialog.StatusBar1->Panel(0).Text();
        dialog.Button3->Click();
    });
    EXPECT_TRUE(fresh) << "the new dialog starts from Config, not from the last one";
    EXPECT_EQ(read, " Konfigurace přečtena.") << emulator_->Output();
    EXPECT_EQ(window_->Data()->Config, memory) << "\"Ok\" keeps what was read";
}

} // namespace
} // namespace ostrevan
