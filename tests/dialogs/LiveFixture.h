// The restart, immediate output and status register dialogs on the headless backend,
// connected through the recording fake COM library (Torlink-2 form) to a small module played
// in the fake's call hook: it records every request, answers status reads with the register
// a test sets, and fails the requests a test names.
#pragma once

#include "FakeComConnection.h"
#include "ScriptedReplies.h"

#include "data/Dekl.h"
#include "driver/KXDxxx.h"
#include "support/HeadlessApplication.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace ostrevan::dialogtest {

// One request as the module received it: address, Command, Param and D1..D5.
struct RequestSeen {
    int Address = 0;
    int Command = 0;
    int Param = 0;
    std::array<int, 5> Data{};

    bool operator==(const RequestSeen&) const = default;
};

inline void PrintTo(const RequestSeen& request, std::ostream* out) {
    *out << "{@" << request.Address << " 0x" << std::hex << request.Command << " P0x"
         << request.Param << " D";
    for (int byte : request.Data) {
        *out << " 0x" << byte;
    }
    *out << std::dec << '}';
}

inline constexpr std::uint8_t kLiveModuleAddress = 23;

// The output write of a word, as the module must receive it.
inline RequestSeen OutputWrite(std::uint32_t word) {
    return {kLiveModuleAddress,
            0x01,
            0x40,
            {0, static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xFF),
             static_cast<int>((word >> 16) & 0xFF), static_cast<int>(word >> 24)}};
}

class LiveDialogTest : public testsupport::HeadlessApplicationTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectFakeCom(data, kLiveModuleAddress));
        fake::SetCallHook([this](const FakeCall& call) { Answer(call); });
    }

    void TearDown() override {
        fake::SetCallHook(nullptr);
        DisconnectFakeCom(data);
    }

    void Disconnect() { data.Connected = 0; }

    void Answer(const FakeCall& call) {
        if (call.Operation != kFakeSend) {
            return;
        }
        RequestSeen seen{static_cast<int>(call.Slots[0]), static_cast<int>(call.Slots[1]),
                         static_cast<int>(call.Slots[2])};
        for (std::size_t i = 0; i < seen.Data.size(); ++i) {
            seen.Data[i] = static_cast<int>(call.Slots[3 + i]);
        }
        requests.push_back(seen);
        const bool fail = failRequests.count(requests.size()) != 0;
        ScriptSendReply(call, IdentReply{fail ? failStatus : std::uint8_t{0},
                                         fail ? std::array<std::uint8_t, 4>{} : registerBytes});
    }

    TData data;
    std::vector<RequestSeen> requests;
    // What a status read returns in D2..D5.
    std::array<std::uint8_t, 4> registerBytes{};
    // Requests (1 for the first) answered with failStatus.
    std::set<std::size_t> failRequests;
    std::uint8_t failStatus = 7;
};

// One of these dialogs, shown over the connected program data for each test.
template <class Form> class LiveFormTest : public LiveDialogTest {
protected:
    void SetUp() override {
        LiveDialogTest::SetUp();
        form.reset(ui::CreateForm<Form>(&application));
        form->SetData(&data);
        form->Show();
    }
    void TearDown() override {
        form.reset();
        LiveDialogTest::TearDown();
    }
    std::string Status() const { return form->StatusBar1->Panel(0).Text(); }

    std::unique_ptr<Form> form;
};

} // namespace ostrevan::dialogtest
