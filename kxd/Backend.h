// One open connection of a stand-in driver. Every operation answers with a driver code
// (drivers/DriverCodes.h); none throws.
#pragma once

#include "kxd/WireVocabulary.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ostrevan::kxd {

struct LinkConfig {
    std::uint32_t baud = 9600;
    std::uint32_t timeoutMs = 500;
    std::uint32_t constant = 2;   // kept and given back by _GetConfig; it changes nothing
    std::uint32_t parityCode = 0; // drivers' numbering: 0 none, 1 even, 2 odd
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual int SetConfig(const LinkConfig& config) = 0;
    const LinkConfig& Config() const { return config_; }

    // Torlink-2 form: one request, its reply.
    virtual int SendTorlink2(const Request& request, Reply& reply);
    // Modbus form: the request bytes without CRC, the whole reply frame back.
    virtual int SendModbus(std::span<const std::uint8_t> request, std::vector<std::uint8_t>& reply);

protected:
    LinkConfig config_;
};

// The baud rates a module can run at (its rate codes).
bool IsModuleBaud(std::uint32_t baud);

// A value to start a connection's request counters at, drawn from the system's random
// source (the clock when there is none), so that the counters of a new connection cannot
// be foreseen from the last one's.
std::uint32_t RandomStart();

} // namespace ostrevan::kxd
