// The communication settings dialog on the headless backend, connected through the recording
// fake COM library to the tests' fake module; the operator can act while the dialog lets
// pending messages run. Its pauses are seen, not waited for.
#pragma once

#include "FakeComConnection.h"
#include "FakeModule.h"

#include "data/Dekl.h"
#include "dialogs/NastavAdr.h"
#include "driver/KXDxxx.h"
#include "platform/SleepSeam.h"
#include "support/HeadlessApplication.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrevan::dialogtest {

class NastavAdrTest : public testsupport::HeadlessApplicationTest, public FakeModule {
public: // the rows of case tables act on the fixture
    static constexpr std::uint8_t kModuleAddress = 17;

    // The module's items: address 5, 19200 Bd, odd parity, Modbus RTU unless a test says.
    NastavAdrTest() : FakeModule(kModuleAddress) { items = {{63, 5}, {62, 5}, {60, 1}, {59, 1}}; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectFakeCom(data, kModuleAddress));
        data.FirmwareVersion = 300;
        onRequest = [this](const RequestSeen& request) {
            timeline.push_back("send " + std::to_string(request.Command) + " " +
                               std::to_string(request.Data[1]));
        };
        Attach();
        backend.OnProcessMessages = [this] {
            requestsAtMessageRun.push_back(requests.size());
            timeline.push_back("messages");
            if (duringMessages) {
                duringMessages();
            }
        };
        platform::SetSleepObserverForTests([this](std::uint32_t milliseconds) {
            timeline.push_back("pause " + std::to_string(milliseconds));
        });
        Open();
    }

    void TearDown() override {
        platform::SetSleepObserverForTests(nullptr);
        Detach();
        backend.OnProcessMessages = nullptr;
        form.reset();
        DisconnectFakeCom(data);
    }

    // A fresh dialog, shown as the main window shows it (FormShow runs).
    void Open() {
        form.reset(ui::CreateForm<TFormNastavAdr>(&application));
        form->SetData(&data);
        form->Show();
    }

    std::string Status() const { return form->StatusBar1->Panel(0).Text(); }
    // The texts of StatusBar1 as each repaint put them on the screen.
    std::vector<std::string> StatusPaints() const {
        return HeadlessApplicationTest::StatusPaints(form->StatusBar1);
    }

    TData data;
    std::unique_ptr<TFormNastavAdr> form;
    // What the operator does while the dialog lets pending messages run.
    std::function<void()> duringMessages;
    // How many requests had been sent at each run of pending messages.
    std::vector<std::size_t> requestsAtMessageRun;
    // Each request ("send <Command> <item>"), run of pending messages and pause, in order.
    std::vector<std::string> timeline;
};

} // namespace ostrevan::dialogtest
