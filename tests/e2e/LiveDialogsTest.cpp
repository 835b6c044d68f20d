// The restart, immediate output and status register dialogs against the emulator program
// over the LAN converter (UDP on 127.0.0.1), opened from the main window's menu: a full pass
// of the running-one test seen in the emulator's outputs, a restart that brings a newly
// written address into force, and a status bit set in the running module through its
// standard input read at the next poll and cleared.
#include "EmulatorWindowFixture.h"

#include "dialogs/NastavAdr.h"
#include "dialogs/OkamDOUT.h"
#include "dialogs/Pripojeni.h"
#include "dialogs/RestartModulu.h"
#include "dialogs/StatReg.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ostrevan {
namespace {

constexpr int kTick = 500;
constexpr std::uint8_t kAddress = 3;

std::string Hex8(std::uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

class LiveDialogs : public EmulatorWindowTest {
protected:
    LiveDialogs() : EmulatorWindowTest("ostrevan-e2e-live") {}

    void Start(std::vector<std::string> args) {
        args.insert(args.end(), {"--address", std::to_string(kAddress)});
        StartEmulatorAndWindow(std::move(args));
    }

    // "Inicializace připojení" over the LAN converter at address; the panel's text.
    std::string Connect(std::uint8_t address) {
        std::string panel;
        backend.ModalScript = [&](ui::TForm& form) {
            auto& dialog = dynamic_cast<TFormPripojeni&>(form);
            dialog.ComboBox2->UserSelect(4);
            dialog.Edit2->UserEdit("127.0.0.1");
            dialog.Edit3->UserEdit(std::to_string(emulator_->UdpPort()));
            dialog.Edit4->UserEdit("2000");
            dialog.Edit1->UserEdit(std::to_string(address));
            dialog.Button1->Click();
            panel = dialog.Panel1->Caption();
            dialog.Button2->Click();
        };
        EXPECT_TRUE(application.HandleInput([this] { window_->Pipojen1->Click(); }));
        return panel;
    }

    template <class Dialog> void Run(ui::TMenuItem* item, const std::function<void(Dialog&)>& act) {
        backend.ModalScript = [&act](ui::TForm& form) { act(dynamic_cast<Dialog&>(form)); };
        ASSERT_TRUE(application.HandleInput([item] { item->Click(); }));
    }

    // The OUTPUTS values the emulator printed, in order, once it has printed `count`.
    std::vector<std::string> OutputLines(std::size_t count) const {
        std::vector<std::string> values;
        testsupport::WaitUntil(
            [&] {
                values.clear();
                std::istringstream lines(emulator_->Output());
                for (std::string line; std::getline(lines, line);) {
                    if (line.rfind("OUTPUTS ", 0) == 0) {
                        values.push_back(line.substr(8));
                    }
                }
                return values.size() >= count;
            },
            std::chrono::seconds(10), std::chrono::milliseconds(20));
        return values;
    }
};

TEST_F(LiveDialogs, ARunningOnePassReachesTheModuleOutputByOutput) {
    Start({});
    const std::string connected = Connect(kAddress);
    ASSERT_TRUE(ConnectionUsable(*window_->Data())) << connected << Log();
    std::string status;
    Run<TForm9>(window_->OkamDOUT1, [&](TForm9& dialog) {
        dialog.Button3->Click();
        backend.AdvanceClock(33 * kTick);
        dialog.Button3->Click();
        status = dialog.StatusBar1->Panel(0).Text();
        dialog.Button2->Click();
    });
    EXPECT_EQ(status, " Data zapsána") << Log();
    // A fresh module negates the outputs its factory settings name.
    std::uint32_t negation = 0;
    const ModuleConfig factory = MakeDefaultModuleConfig();
    for (std::size_t k = 0; k < 4; ++k) {
        negation |= std::uint32_t{factory.OutputNegation[k]} << (8 * k);
    }
    std::vector<std::string> expected;
    for (int n = 0; n < 32; ++n) {
        expected.push_back(Hex8((1u << n) ^ negation));
    }
    expected.push_back(Hex8(1u ^ negation));
    EXPECT_EQ(OutputLines(expected.size()), expected) << Log();
}

TEST_F(LiveDialogs, ARestartBringsANewlyWrittenAddressIntoForce) {
    Start({});
    const std::string connected = Connect(kAddress);
    ASSERT_TRUE(ConnectionUsable(*window_->Data())) << connected << Log();
    std::string status;
    Run<TFormNastavAdr>(window_->AdresaRychlost1, [&](TFormNastavAdr& dialog) {
        dialog.Button2->Click();
        dialog.Edit1->UserEdit("42");
        dialog.Button1->Click();
        status = dialog.StatusBar1->Panel(0).Text();
        dialog.Button4->Click();
    });
    ASSERT_EQ(status, " Konfigurace zapsána.") << Log();

    Run<TFormRestartModulu>(window_->RestartModulu1, [&](TFormRestartModulu& dialog) {
        dialog.Button1->Click();
        status = dialog.StatusBar1->Panel(0).Text();
        dialog.Button2->Click();
    });
    EXPECT_EQ(status, " Modul restartován.") << Log();
    EXPECT_TRUE(ConnectionUsable(*window_->Data())) << "the restart changes no program data";
    EXPECT_NE(emulator_->WaitForLine("address 42"), "") << Log();

    Connect(kAddress);
    EXPECT_FALSE(ConnectionUsable(*window_->Data())) << "nobody answers at the old address";
    const std::string panel = Connect(42);
    EXPECT_TRUE(ConnectionUsable(*window_->Data())) << panel << Log();
    EXPECT_EQ(window_->Data()->ModuleAddress, 42);
}

TEST_F(LiveDialogs, AStatusBitSetInTheModuleShowsAtTheNextTickAndVynulovatClearsIt) {
    Start({});
    const std::string connected = Connect(kAddress);
    ASSERT_TRUE(ConnectionUsable(*window_->Data())) << connected << Log();
    const auto values = [](const TForm15& dialog) {
        std::vector<std::string> shown;
        for (const ui::TLabel* label : dialog.ValueLabels) {
            shown.push_back(label->Caption());
        }
        return shown;
    };
    std::vector<std::string> atStart, afterSet, afterClear;
    std::string status;
    std::string applied;
    Run<TForm15>(window_->Statusregistr1, [&](TForm15& dialog) {
        backend.AdvanceClock(kTick);
        atStart = values(dialog);
        // The module takes the line from its standard input and says so in its output.
        EXPECT_TRUE(emulator_->SendLine("set FN"));
        applied = emulator_->WaitForLine("STATUS 0x00000012");
        backend.AdvanceClock(kTick);
        afterSet = values(dialog);
        status = dialog.StatusBar1->Panel(0).Text();
        dialog.Button2->Click();
        backend.AdvanceClock(kTick);
        afterClear = values(dialog);
        dialog.Button1->Click();
    });
    ASSERT_NE(applied, "") << Log();
    std::vector<std::string> expected(32, "0");
    EXPECT_EQ(afterClear, expected) << Log();
    expected[4] = "1"; // PWR, set by the power-up
    EXPECT_EQ(atStart, expected) << Log();
    expected[1] = "1"; // FN, in Label34
    EXPECT_EQ(afterSet, expected) << Log();
    EXPECT_EQ(status, " V pořádku") << "the library's words for status 0";
}

} // namespace
} // namespace ostrevan
