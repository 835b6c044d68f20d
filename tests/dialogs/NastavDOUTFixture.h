// The output configuration dialog on the headless backend over the recording fake driver
// library of the standard COM port and the tests' fake module. What the test sees: the item
// requests in order with the module address each went to, the status bar texts as they were
// painted, and where the dialog let pending messages run and paused between the requests.
#pragma once

#include "FakeDriverState.h"
#include "FakeModule.h"

#include "data/Dekl.h"
#include "dialogs/NastavDOUT.h"
#include "driver/KXDxxx.h"
#include "platform/SleepSeam.h"
#include "support/HeadlessApplication.h"
#include "transaction/Commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrevan::dialogtest {

class NastavDOUTTest : public testsupport::HeadlessApplicationTest, public FakeModule {
public: // the rows of case tables act on the fixture
    static constexpr std::uint8_t kComType = 0;
    // The module the program data names, another than the one the library was opened with.
    static constexpr std::uint8_t kModuleAddress = 29;

    NastavDOUTTest() : FakeModule(kModuleAddress) {}

    void SetUp() override {
        fake::Reset();
        ResetData(&data);
        DriverParamBlock params{};
        params[0] = 1;
        std::uint32_t handle = 0;
        ASSERT_EQ(DriverInit(kComType, handle, params), 0);
        data.InterfaceType = kComType;
        data.Handle = handle;
        data.Connected = 1;
        data.ModuleAddress = kModuleAddress;
        data.FirmwareVersion = 300;
        onRequest = [this](const RequestSeen& request) {
            events.push_back("send " + std::to_string(request.Command) + " " +
                             std::to_string(request.Data[1]));
        };
        Attach();
        backend.OnProcessMessages = [this] {
            events.push_back("messages");
            if (whileMessagesRun) {
                whileMessagesRun();
            }
        };
        platform::SetSleepObserverForTests([this](std::uint32_t milliseconds) {
            events.push_back("pause " + std::to_string(milliseconds));
        });
        form.reset(ui::CreateForm<TFormNastavDOUT>(&application));
        form->SetData(&data);
    }

    void TearDown() override {
        platform::SetSleepObserverForTests(nullptr);
        Detach();
        backend.OnProcessMessages = nullptr;
        form.reset();
        std::uint32_t handle = data.Handle;
        DriverDone(kComType, handle);
    }

    // A fresh dialog, shown as the main window shows it (FormShow runs).
    void Open() {
        form.reset(ui::CreateForm<TFormNastavDOUT>(&application));
        form->SetData(&data);
        form->Show();
    }

    // Texts that reached the screen through a repaint of the status bar.
    std::vector<std::string> Painted() const { return StatusPaints(form->StatusBar1); }
    std::string Status() const { return form->StatusBar1->Panel(0).Text(); }

    std::vector<std::string> events; // "send 102 32", "messages", "pause 1", ...
    std::function<void()> whileMessagesRun;

    TData data;
    std::unique_ptr<TFormNastavDOUT> form;
};

} // namespace ostrevan::dialogtest
