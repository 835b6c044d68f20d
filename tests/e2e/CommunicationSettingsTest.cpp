// "Adresa, rychlost" against the emulator program, over the LAN converter (UDP on 127.0.0.1)
// and over Modbus RTU on its pty: the operator connects, writes a new address, rate, parity
// and protocol, reads them back in a new dialog over the same connection (the module goes
// on answering at its old address and rate until it restarts), and the emulator keeps the
// new settings in its memory on disk.
#include "EmulatorWindowFixture.h"

#include "dialogs/NastavAdr.h"
#include "dialogs/Pripojeni.h"
#include "module/ModuleStore.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ostrevan {
namespace {

using sim::emulator::EmulatorProcess;

// A route to the emulator, the settings it starts with, and the new ones the operator writes.
struct Route {
    const char* Name;
    std::vector<std::string> Module;
    std::function<void(TFormPripojeni&, const EmulatorProcess&)> Connect;
    ModuleConfig Before; // Address, BaudCode, Parity, Protocol
    ModuleConfig After;
};

void PrintTo(const Route& route, std::ostream* out) {
    *out << route.Name;
}

ModuleConfig Settings(std::uint8_t address, std::uint8_t baud, std::uint8_t parity,
                      std::uint8_t protocol) {
    ModuleConfig config;
    config.Address = address;
    config.BaudCode = baud;
    config.Parity = parity;
    config.Protocol = protocol;
    return config;
}

bool SameSettings(const ModuleConfig& a, const ModuleConfig& b) {
    return a.Address == b.Address && a.BaudCode == b.BaudCode && a.Parity == b.Parity &&
           a.Protocol == b.Protocol;
}

std::string Describe(const ModuleConfig& config) {
    return "address " + std::to_string(config.Address) + ", rate code " +
           std::to_string(config.BaudCode) + ", parity " + std::to_string(config.Parity) +
           ", protocol " + std::to_string(config.Protocol);
}

const std::vector<Route>& Routes() {
    static const std::vector<Route> routes{
        {"LanConverter",
         {"--address", "3", "--rate", "19200"},
         [](TFormPripojeni& dialog, const EmulatorProcess& emulator) {
             dialog.ComboBox2->UserSelect(4);
             dialog.Edit2->UserEdit("127.0.0.1");
             dialog.Edit3->UserEdit(std::to_string(emulator.UdpPort()));
             dialog.Edit4->UserEdit("2000");
             dialog.Edit1->UserEdit("3");
             dialog.ComboBox1->UserSelect(5);
         },
         Settings(3, 5, 0, 0),
         Settings(42, 8, 2, 1)},
        // The pty has no line speed of its own; 1200 Bd gives the 1000 ms time-out.
        {"ComModbusRtu",
         {"--protocol", "modbus", "--parity", "odd", "--address", "7", "--rate", "1200"},
         [](TFormPripojeni& dialog, const EmulatorProcess&) {
             dialog.ComboBox2->UserSelect(5);
             dialog.Edit2->UserEdit("1");
             dialog.ComboBox3->UserSelect(1); // "lichá"
             dialog.Edit1->UserEdit("7");
             dialog.ComboBox1->UserSelect(1);
         },
         Settings(7, 1, 1, 1),
         Settings(200, 2, 0, 0)},
    };
    return routes;
}

class CommunicationSettings : public EmulatorWindowTest,
                              public ::testing::WithParamInterface<Route> {
protected:
    CommunicationSettings() : EmulatorWindowTest("ostrevan-e2e") {}

    void SetUp() override { StartEmulatorAndWindow(GetParam().Module, /*comOnPty=*/true); }

    // "Adresa, rychlost" with the operator acting inside; closes it with "Cancel".
    void Settle(const std::function<void(TFormNastavAdr&)>& act) {
        backend.ModalScript = [&act](ui::TForm& form) {
            auto& dialog = dynamic_cast<TFormNastavAdr&>(form);
            act(dialog);
            dialog.Button4->Click();
        };
        ASSERT_TRUE(application.HandleInput([this] { window_->AdresaRychlost1->Click(); }));
    }

    // What the emulator keeps on disk, once it holds `expected` (it saves after answering).
    std::optional<sim::StoredModule> StoredOnceItHolds(const ModuleConfig& expected) const {
        const sim::ModuleStore store(state_.Path(), "emulator");
        std::optional<sim::StoredModule> stored;
        testsupport::WaitUntil(
            [&] {
                stored = store.Load();
                return stored && SameSettings(stored->stored, expected);
            },
            std::chrono::seconds(10), std::chrono::milliseconds(20));
        return stored;
    }
};

TEST_P(CommunicationSettings, WriteReadBackInANewDialogAndTheModuleKeepsThem) {
    const Route& route = GetParam();
    backend.ModalScript = [&](ui::TForm& form) {
        auto& dialog = dynamic_cast<TFormPripojeni&>(form);
        route.Connect(dialog, *emulator_);
        dialog.Button1->Click();
        dialog.Button2->Click();
    };
    ASSERT_TRUE(application.HandleInput([this] { window_->Pipojen1->Click(); }));
    ASSERT_TRUE(ConnectionUsable(*window_->Data())) << Log();
    const TData connection = *window_->Data();

    std::string status;
    ModuleConfig read;
    Settle([&](TFormNastavAdr& dialog) {
        dialog.Button2->Click();
        status = dialog.StatusBar1->Panel(0).Text();
        read = dialog.WorkingCopy();
    });
    EXPECT_EQ(status, " Konfigurace přečtena.") << Log();
    EXPECT_TRUE(SameSettings(read, route.Before)) << Describe(read);

    const ModuleConfig& after = route.After;
    Settle([&](TFormNastavAdr& dialog) {
        dialog.Edit1->UserEdit(std::to_string(after.Address));
        dialog.ComboBox1->UserSelect(after.BaudCode - 2);
        // Parity is chosen under Modbus, where its list takes the operator's choice.
        dialog.ComboBox2->UserSelect(1);
        dialog.ComboBox3->UserSelect(after.Parity);
        dialog.ComboBox2->UserSelect(after.Protocol);
        dialog.Button1->Click();
        status = dialog.StatusBar1->Panel(0).Text();
    });
    EXPECT_EQ(status, " Konfigurace zapsána.") << Log();

    std::vector<std::string> shown;
    Settle([&](TFormNastavAdr& dialog) {
        dialog.Button2->Click();
        status = dialog.StatusBar1->Panel(0).Text();
        shown = {dialog.Edit1->Text(), dialog.ComboBox1->Text(), dialog.ComboBox2->Text(),
                 dialog.ComboBox3->Text()};
        read = dialog.WorkingCopy();
    });
    EXPECT_EQ(status, " Konfigurace přečtena.") << Log();
    EXPECT_TRUE(SameSettings(read, after)) << Describe(read);
    const std::vector<std::string> rates{"2400 Bd",  "4800 Bd",  "9600 Bd",  "19200 Bd",
                                         "38400 Bd", "57600 Bd", "115200 Bd"};
    const std::vector<std::string> parities{"sudá", "lichá", "žádná"};
    EXPECT_EQ(shown, (std::vector<std::string>{
                         std::to_string(after.Address), rates.at(after.BaudCode - 2u),
                         after.Protocol == 1 ? "Modbus" : "Torlink-2", parities.at(after.Parity)}));

    const auto stored = StoredOnceItHolds(after);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(SameSettings(stored->stored, after)) << Describe(stored->stored);
    ASSERT_TRUE(stored->active.has_value());
    EXPECT_TRUE(SameSettings(*stored->active, route.Before))
        << "runs with the old settings until restarted: " << Describe(*stored->active);

    const TData& data = *window_->Data();
    EXPECT_EQ(data.ModuleAddress, connection.ModuleAddress);
    EXPECT_EQ(data.BaudRate, connection.BaudRate);
    EXPECT_EQ(data.Handle, connection.Handle);
    EXPECT_TRUE(SameSettings(data.Config, ModuleConfig{})) << "left with Cancel every time";
}

INSTANTIATE_TEST_SUITE_P(Routes, CommunicationSettings, ::testing::ValuesIn(Routes()),
                         [](const auto& row) { return std::string(row.param.Name); });

} // namespace
} // namespace ostrevan
