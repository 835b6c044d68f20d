// Serves one received request frame to a module: decodes it, lets the module decide
// whether it hears it and what it answers, and encodes the reply in the same protocol.
// Shared by the card libraries, the emulator and the tests that play the module.
#pragma once

#include "module/Module.h"
#include "wire/FrameSplitter.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrevan::sim {

struct Served {
    // The decoded request, whether or not the module heard it (absent for a frame that
    // carries no module request, such as a Modbus frame of another function).
    std::optional<Request> request;
    // The master's tag of that request, echoed in the reply (Torlink-2 only).
    std::optional<std::uint8_t> tag;
    // What the module answered; absent when it did not hear the frame.
    std::optional<Reply> reply;
    // The bytes to send back; empty when nothing goes back.
    std::vector<std::uint8_t> bytes;
};

// `baud` and `parity` are the line's; the protocol is the frame's.
Served Serve(Module& module, const wire::Frame& frame, std::uint32_t baud, LineParity parity,
             Millis now);

} // namespace ostrevan::sim
