// The communication settings dialog on the headless backend, connected through the recording
// fake COM library (Torlink-2 form) to a small module played in the fake's call hook: it keeps
// the items written to it and answers reads from them, can fail one item's request or alter
// one item's read-back, and records every request; the operator can act while the dialog
// lets pending messages run.
#pragma once

#include "FakeComConnection.h"
#include "ItemRequestSeen.h"
#include "ScriptedReplies.h"

#include "data/Dekl.h"
#include "dialogs/NastavAdr.h"
#include "driver/KXDxxx.h"
#include "support/HeadlessApplication.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrevan::dialogtest {

class NastavAdrTest : public testsupport::HeadlessApplicationTest {
public: // the rows of case tables act on the fixture
    static constexpr std::uint8_t kModuleAddress = 17;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectFakeCom(data, kModuleAddress));
        data.FirmwareVersion = 300;
        fake::SetCallHook([this](const FakeCall& call) { Answer(call); });
        backend.OnProcessMessages = [this] {
            requestsAtMessageRun.push_back(requests.size());
            if (duringMessages) {
                duringMessages();
            }
        };
        Open();
    }

    void TearDown() override {
        fake::SetCallHook(nullptr);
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

    // The module's answer to one request, and its record.
    void Answer(const FakeCall& call) {
        if (call.Operation != kFakeSend) {
            return;
        }
        const ItemRequestSeen seen = SeenIn(call);
        requests.push_back(seen);
        addresses.push_back(static_cast<int>(call.Slots[0]));
        const auto number = static_cast<std::uint8_t>(seen.Data[1]);
        if (number == failItem && seen.Command == failCommand) {
            ScriptSendReply(call, IdentReply{failStatus, {}});
            return;
        }
        if (seen.Command == 0x67) {
            items[number] = static_cast<std::uint8_t>(seen.Data[3]);
        }
        std::uint8_t value = items[number];
        if (number == corruptItem) {
            value = static_cast<std::uint8_t>(value + 1);
        }
        ScriptSendReply(call, IdentReply{0, {number, number, value, 0}});
    }

    TData data;
    std::unique_ptr<TFormNastavAdr> form;
    // The module's items (address 5, 19200 Bd, odd parity, Modbus RTU unless a test says).
    std::map<std::uint8_t, std::uint8_t> items{{63, 5}, {62, 5}, {60, 1}, {59, 1}};
    int failItem = -1;
    int failCommand = 0x66;
    std::uint8_t failStatus = 7;
    int corruptItem = -1;
    // What the operator does while the dialog lets pending messages run.
    std::function<void()> duringMessages;
    std::vector<ItemRequestSeen> requests;
    std::vector<int> addresses; // the module address of each request
    // How many requests had been sent at each run of pending messages.
    std::vector<std::size_t> requestsAtMessageRun;
};

} // namespace ostrevan::dialogtest
