// The output configuration dialog on the headless backend over the recording fake driver
// library of the standard COM port, whose _Send answers through a small module memory kept
// here: a write stores D4 under the item of D2, a read answers with the stored byte in D4.
// What the test sees: the item requests in order and the module address each went to, the
// status bar texts as they were painted, and where the dialog let pending messages run and
// paused between the requests.
#pragma once

#include "FakeDriverState.h"
#include "ItemRequestSeen.h"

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

class NastavDOUTTest : public testsupport::HeadlessApplicationTest {
public: // the rows of case tables act on the fixture
    static constexpr std::uint8_t kComType = 0;
    // The module the program data names, another than the one the library was opened with.
    static constexpr std::uint8_t kModuleAddress = 29;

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
        fake::SetCallHook([this](const FakeCall& call) { Answer(call); });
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
        fake::SetCallHook(nullptr);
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

    std::vector<ItemRequestSeen> Requests() const {
        std::vector<ItemRequestSeen> requests;
        for (const FakeCall& call : fake::CallsOf(kFakeSend)) {
            requests.push_back(SeenIn(call));
        }
        return requests;
    }
    // Texts that reached the screen through a repaint of the status bar.
    std::vector<std::string> Painted() const { return StatusPaints(form->StatusBar1); }
    std::string Status() const { return form->StatusBar1->Panel(0).Text(); }

    // The module's memory of items, and what it does differently on purpose.
    std::map<int, int> memory;
    int answered = 0;                // requests answered so far
    int failAtRequest = -1;          // answer request number failAtRequest (0-based) with status 5
    int garbleWriteOf = -1;          // a write of this item stores its value plus one
    std::vector<std::string> events; // "send 102 32", "messages", "pause 1", ...
    std::vector<int> addresses;      // the module address of each request
    std::function<void()> whileMessagesRun;

    TData data;
    std::unique_ptr<TFormNastavDOUT> form;

private:
    void Answer(const FakeCall& call) {
        if (call.Operation != kFakeSend) {
            return;
        }
        const int command = call.Slots[1];
        const int item = call.Slots[4];
        events.push_back("send " + std::to_string(command) + " " + std::to_string(item));
        addresses.push_back(static_cast<int>(call.Slots[0]));
        FakeScript& script = fake::Script();
        script.SendStatus = answered++ == failAtRequest ? 5 : 0;
        script.SendReplyValue = 0;
        script.ReplySlots = 4;
        script.Reply[0] = item;
        script.Reply[1] = item;
        script.Reply[2] = 0;
        script.Reply[3] = 0;
        if (command == command::kWriteItem) {
            memory[item] = (call.Slots[6] + (item == garbleWriteOf ? 1 : 0)) & 0xFF;
        } else if (command == command::kReadItem) {
            script.Reply[2] = memory[item];
        }
    }
};

} // namespace ostrevan::dialogtest
