// A whole session with a module over each of the seven interfaces: "&Připojení" in the main
// window, the operator's choices in the connection dialog, "Inicializace připojení", the
// module's name in the panel, and the main window's status bar once the dialog is closed.
#include "app/Hlavni.h"
#include "dialogs/Pripojeni.h"
#include "emulator/EmulatorProcess.h"
#include "support/HeadlessApplication.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/SettingsFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ostrevan {
namespace {

using sim::emulator::EmulatorProcess;
using testsupport::ScopedEnvironmentVariable;

// The longest UDP time-out the dialog takes is 65535 ms; a generous one keeps an exchange that
// must succeed from failing on a busy machine.
constexpr const char* kGenerousUdpTimeout = "10000";

// Where the module of a route lives and what the operator enters to reach it.
struct Route {
    const char* Name;
    int Type;
    // Emulator options; a card route without them finds its module inside the library.
    std::vector<std::string> Module;
    bool Emulator;
    std::function<void(TFormPripojeni&, const EmulatorProcess*)> Enter;
    const char* ModuleName;
    const char* Address;
    const char* Rate;
};

void PrintTo(const Route& route, std::ostream* out) {
    *out << route.Name;
}

void Choose(TFormPripojeni& dialog, int type) {
    dialog.ComboBox2->UserSelect(type);
}

const std::vector<Route>& Routes() {
    // The COM routes run at 600 and 1200 Bd, the rates for which the dialog gives the library
    // its longest time-out, 1000 ms, to leave room on a busy machine; a pty has no line speed
    // of its own. The LAN route's time-out is the operator's to choose, and generous here.
    static const std::vector<Route> routes{
        {"ComTorlink2",
         0,
         {"--type", "817", "--firmware", "2.10", "--address", "5", "--rate", "600"},
         true,
         [](TFormPripojeni& dialog, const EmulatorProcess*) {
             Choose(dialog, 0);
             dialog.Edit2->UserEdit("1");
             dialog.Edit1->UserEdit("5");
             dialog.ComboBox1->UserSelect(0);
         },
         "QV-817A  v.2.10",
         " Adresa  5",
         " Rychlost  600Bd"},
        {"IsaCard",
         1,
         {},
         false,
         [](TFormPripojeni& dialog, const EmulatorProcess*) {
             Choose(dialog, 1);
             dialog.Edit2->UserEdit("300h");
         },
         "QV-815A  v.3.00",
         " Adresa  1",
         " Rychlost  9600Bd"},
        {"PciCard",
         2,
         {},
         false,
         [](TFormPripojeni& dialog, const EmulatorProcess*) { Choose(dialog, 2); },
         "QV-815A  v.3.00",
         " Adresa  1",
         " Rychlost  9600Bd"},
        {"UsbConverter",
         3,
         {},
         false,
         [](TFormPripojeni& dialog, const EmulatorProcess*) { Choose(dialog, 3); },
         "QV-815A  v.3.00",
         " Adresa  1",
         " Rychlost  9600Bd"},
        {"LanConverter",
         4,
         {"--address", "3", "--rate", "19200"},
         true,
         [](TFormPripojeni& dialog, const EmulatorProcess* emulator) {
             Choose(dialog, 4);
             dialog.Edit2->UserEdit("127.0.0.1");
             dialog.Edit3->UserEdit(std::to_string(emulator->UdpPort()));
             dialog.Edit4->UserEdit(kGenerousUdpTimeout);
             dialog.Edit1->UserEdit("3");
             dialog.ComboBox1->UserSelect(5);
         },
         "QV-815A  v.3.00",
         " Adresa  3",
         " Rychlost  19200Bd"},
        {"ComModbusRtu",
         5,
         {"--protocol", "modbus", "--parity", "odd", "--address", "7", "--rate", "1200"},
         true,
         [](TFormPripojeni& dialog, const EmulatorProcess*) {
             Choose(dialog, 5);
             dialog.Edit2->UserEdit("1");
             dialog.ComboBox3->UserSelect(1); // "lichá"
             dialog.Edit1->UserEdit("7");
             dialog.ComboBox1->UserSelect(1);
         },
         "QV-815A  v.3.00",
         " Adresa  7",
         " Rychlost  1200Bd"},
        {"QuadCardEuart2",
         6,
         {},
         false,
         [](TFormPripojeni& dialog, const EmulatorProcess*) {
             Choose(dialog, 6);
             dialog.ComboBox4->UserSelect(1);
         },
         "QV-815A  v.3.00",
         " Adresa  1",
         " Rychlost  9600Bd"},
    };
    return routes;
}

class Connection : public testsupport::HeadlessApplicationTest,
                   public ::testing::WithParamInterface<Route> {
protected:
    void SetUp() override {
        if (GetParam().Emulator) {
            std::vector<std::string> args = GetParam().Module;
            args.insert(args.end(), {"--strict", "--state-dir", state_.Path()});
            std::string error;
            emulator_ =
                EmulatorProcess::Start(OSTREVAN_EMULATOR_PROGRAM, args, state_.Path(), error);
            ASSERT_NE(emulator_, nullptr) << error;
            // COM port 1 of both COM interfaces is the emulator's pty.
            com1_.emplace("KXD_COM1", emulator_->PtyPath());
        }
        window_ = application.CreateForm<TForm1>();
        window_->Show();
    }

    void TearDown() override {
        if (window_ != nullptr) {
            window_->Close(); // closes the connection through the driver, as the program ends
        }
        if (emulator_ != nullptr) {
            EXPECT_TRUE(emulator_->Stop(SIGTERM)) << emulator_->Output();
        }
    }

    std::string Log() const { return emulator_ != nullptr ? emulator_->Output() : std::string(); }

    testsupport::TempFolder state_{"ostrevan-e2e"};
    // The modules' memory (cards and emulator alike) lives in this test's own folder.
    ScopedEnvironmentVariable stateDir_{"KXD_SIM_STATE_DIR", state_.Path()};
    std::optional<ScopedEnvironmentVariable> com1_;
    testsupport::SettingsFolder settings_;
    std::unique_ptr<EmulatorProcess> emulator_;
    TForm1* window_ = nullptr;
};

TEST_P(Connection, InitialisesAndShowsTheModuleInThePanelAndTheStatusBar) {
    const Route& route = GetParam();
    std::string panel;
    backend.ModalScript = [&](ui::TForm& form) {
        auto& dialog = dynamic_cast<TFormPripojeni&>(form);
        route.Enter(dialog, emulator_.get());
        dialog.Button1->Click();
        panel = dialog.Panel1->Caption();
        dialog.Button2->Click();
    };
    ASSERT_TRUE(application.HandleInput([this] { window_->Pipojen1->Click(); }));

    EXPECT_EQ(panel,
              std::string("Připojení úspěšně inicializováno. Připojen modul   ") + route.ModuleName)
        << Log();
    const TData& data = *window_->Data();
    EXPECT_EQ(data.InterfaceType, route.Type);
    EXPECT_TRUE(ConnectionUsable(data));
    EXPECT_EQ(window_->StatusBar1->Panel(0).Text(), std::string(" Modul  ") + route.ModuleName);
    EXPECT_EQ(window_->StatusBar1->Panel(1).Text(), route.Address);
    EXPECT_EQ(window_->StatusBar1->Panel(2).Text(), route.Rate);
    if (emulator_ != nullptr) {
        EXPECT_FALSE(emulator_->WaitForLine("REQ").empty()) << "the emulator saw the requests";
    }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, Connection, ::testing::ValuesIn(Routes()),
                         [](const auto& row) { return std::string(row.param.Name); });

// One program run that moves from one interface to the next: every initialisation closes
// the connection before it and loads the next library, and each one reaches its module.
TEST(ConnectionSwitch, EachInterfaceInTurnConnectsAfterTheLastOneIsClosed) {
    testsupport::TempFolder state("ostrevan-e2e");
    const ScopedEnvironmentVariable stateDir("KXD_SIM_STATE_DIR", state.Path());
    testsupport::SettingsFolder settings;
    ui::HeadlessBackend backend;
    ui::TApplication application(backend);
    std::string error;
    // At 600 Bd the dialog gives the COM library its longest time-out, 1000 ms, which leaves
    // room on a busy machine; the LAN step gets a generous UDP time-out of its own.
    auto emulator = EmulatorProcess::Start(
        OSTREVAN_EMULATOR_PROGRAM, {"--strict", "--rate", "600", "--state-dir", state.Path()},
        state.Path(), error);
    ASSERT_NE(emulator, nullptr) << error;
    const ScopedEnvironmentVariable com1("KXD_COM1", emulator->PtyPath());
    auto* window = application.CreateForm<TForm1>();
    window->Show();

    // Interface types, each with the rate position of its module: the emulator's 600 Bd, the
    // cards' modules (inside their libraries) at their own 9600 Bd.
    struct Step {
        int Type;
        int Rate;
    };
    const std::vector<Step> order{{0, 0}, {4, 0}, {2, 4}, {0, 0}, {6, 4}};
    std::vector<std::string> panels;
    backend.ModalScript = [&](ui::TForm& form) {
        auto& dialog = dynamic_cast<TFormPripojeni&>(form);
        for (const Step& step : order) {
            Choose(dialog, step.Type);
            dialog.ComboBox1->UserSelect(step.Rate);
            if (step.Type == 4) {
                dialog.Edit2->UserEdit("127.0.0.1");
                dialog.Edit3->UserEdit(std::to_string(emulator->UdpPort()));
                dialog.Edit4->UserEdit(kGenerousUdpTimeout);
            }
            dialog.Button1->Click();
            panels.push_back(dialog.Panel1->Caption());
        }
    };
    ASSERT_TRUE(application.HandleInput([window] { window->Pipojen1->Click(); }));

    const std::string connected =
        "Připojení úspěšně inicializováno. Připojen modul   QV-815A  v.3.00";
    EXPECT_EQ(panels, std::vector<std::string>(order.size(), connected)) << emulator->Output();
    EXPECT_EQ(window->Data()->InterfaceType, 6);
    EXPECT_TRUE(ConnectionUsable(*window->Data()));
    window->Close();
    EXPECT_TRUE(emulator->Stop(SIGTERM)) << emulator->Output();
}

// No module at the chosen address: the library's words alone in the panel, and the
// connection closed again.
TEST(ConnectionToSilentModule, ReportsTheLibrarysTimeOutAndClosesTheConnection) {
    testsupport::TempFolder state("ostrevan-e2e");
    testsupport::SettingsFolder settings;
    ui::HeadlessBackend backend;
    ui::TApplication application(backend);
    std::string error;
    auto emulator = EmulatorProcess::Start(
        OSTREVAN_EMULATOR_PROGRAM, {"--strict", "--address", "2", "--state-dir", state.Path()},
        state.Path(), error);
    ASSERT_NE(emulator, nullptr) << error;
    const ScopedEnvironmentVariable com1("KXD_COM1", emulator->PtyPath());

    auto* window = application.CreateForm<TForm1>();
    window->Show();
    std::string panel;
    backend.ModalScript = [&panel](ui::TForm& form) {
        auto& dialog = dynamic_cast<TFormPripojeni&>(form);
        dialog.Edit1->UserEdit("9");
        dialog.Button1->Click();
        panel = dialog.Panel1->Caption();
    };
    ASSERT_TRUE(application.HandleInput([window] { window->Pipojen1->Click(); }));
    EXPECT_EQ(panel, "Vypršel časový limit odpovědi modulu") << "the first request, unanswered";
    EXPECT_EQ(window->Data()->Connected, 0);
    EXPECT_EQ(window->StatusBar1->Panel(0).Text(), " Modul  ");
    window->Close();
    EXPECT_TRUE(emulator->Stop(SIGTERM)) << emulator->Output();
}

// The adapter pulled out during the identification: the library's own words for it, naming
// the device, in the panel, as for any other code, and the connection closed again.
TEST(ConnectionToUnpluggedAdapter, ShowsTheLibrarysTextNamingTheDevice) {
    testsupport::TempFolder state("ostrevan-e2e");
    testsupport::SettingsFolder settings;
    ui::HeadlessBackend backend;
    ui::TApplication application(backend);
    std::string error;
    auto emulator = EmulatorProcess::Start(
        OSTREVAN_EMULATOR_PROGRAM,
        {"--strict", "--hang-up-after", "2", "--state-dir", state.Path()}, state.Path(), error);
    ASSERT_NE(emulator, nullptr) << error;
    const ScopedEnvironmentVariable com1("KXD_COM1", emulator->PtyPath());

    auto* window = application.CreateForm<TForm1>();
    window->Show();
    std::string panel;
    backend.ModalScript = [&panel](ui::TForm& form) {
        auto& dialog = dynamic_cast<TFormPripojeni&>(form);
        dialog.Button1->Click();
        panel = dialog.Panel1->Caption();
    };
    ASSERT_TRUE(application.HandleInput([window] { window->Pipojen1->Click(); }));
    EXPECT_EQ(panel, "COM1: převodník " + emulator->PtyPath() +
                         " byl odpojen; zapojte jej a inicializujte připojení znovu")
        << emulator->Output();
    EXPECT_EQ(window->Data()->Connected, 0);
    window->Close();
    EXPECT_TRUE(emulator->Stop(SIGTERM)) << emulator->Output();
}

} // namespace
} // namespace ostrevan
