// Identification replies scripted for the recording fake driver libraries, one _Send at a
// time (through fake::SetCallHook).
#pragma once

#include "FakeDriverState.h"

#include <array>
#include <cstdint>

namespace ostrevan::dialogtest {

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
