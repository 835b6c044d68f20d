// Lets a test act on every call that a recording fake driver library receives, before the
// fake reads its script: so one _Send can answer differently from the next.
//
// The fakes report each call through the C function Fake_Record. This executable defines
// that function itself (and exports it), so the fakes it loads reach it first; it runs the
// hook and hands the call on to the shared record of tests/driver.
#pragma once

#include "FakeDriverState.h"

#include <array>
#include <cstdint>
#include <functional>

namespace ostrevan::dialogtest {

void SetFakeCallHook(std::function<void(const FakeCall&)> hook);
// How many calls passed through the hook since the program started (0 shows that the
// fakes bypass it).
int HookedCallCount();

// One identification reply: the status and D2..D5.
struct IdentReply {
    std::uint8_t Status = 0;
    std::array<std::uint8_t, 4> Bytes{};
};

// The Param of a recorded _Send (slot 2 of a Torlink-2 request, slot 6 of a Modbus frame).
int SendParam(const FakeCall& call);
// Scripts the fake's next _Send reply, in the form of the library that received call.
void ScriptSendReply(const FakeCall& call, const IdentReply& reply);

} // namespace ostrevan::dialogtest
