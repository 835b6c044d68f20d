// What the emulator shows: on a terminal one area redrawn in place (outputs, status register,
// the last requests), so that the running-one test can be watched; elsewhere (tests, scripts)
// plain lines without escape codes, one for each event.
//
// Plain lines, each a keyword and its values:
//   PTY <slave path>            LINK <symlink>           UDP 127.0.0.1:<port>
//   MODULE <type> <firmware> address <n> rate <Bd> parity <even|odd|none> protocol <name>
//   READY                       (everything above is set up)
//   REQ <transport> <request> -> <reply or "no answer (<why>)">
//   OUTPUTS 0x<physical outputs, bit n = DOUTn>
//   STATUS 0x<status register>
//   CMD <line typed on standard input>  (then " -> not understood (...)" when it is not one)
//   STOP                        (the emulator is ending cleanly)
// With --quiet only the lines up to READY and STOP.
#pragma once

#include "module/Module.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrevan::sim::emulator {

struct ModuleSnapshot {
    std::string typeName;
    std::string firmware;
    ModuleConfig active;
    ModuleConfig stored;
    std::uint32_t physicalOutputs = 0;
    std::uint32_t statusRegister = 0;

    bool operator==(const ModuleSnapshot&) const = default;
};

ModuleSnapshot TakeSnapshot(const Module& module, Millis now);

struct ExchangeRecord {
    Millis at{0};
    std::string transport; // "pty" or "udp <peer>"
    std::optional<Request> request;
    std::optional<std::uint8_t> tag; // the Torlink-2 master's tag, echoed in the reply
    std::optional<Reply> reply;      // the module's answer
    bool answered = false;           // bytes went back (a reply, or a Modbus exception)
    std::string note;                // why nothing went back, or what else happened
};

std::string DescribeRequest(const Request& request);
std::string DescribeExchange(const ExchangeRecord& record);
std::string ModuleLine(const ModuleSnapshot& snapshot);

class Display {
public:
    virtual ~Display() = default;
    // Plain lines when forced or when `out` is not a terminal; when quiet, only the lines
    // of start and end.
    static std::unique_ptr<Display> For(std::FILE* out, bool forcePlain, bool quiet);

    // The machine-readable lines (PTY, LINK, UDP) and the module, once at start.
    virtual void Started(const std::vector<std::string>& endpointLines,
                         const ModuleSnapshot& snapshot) = 0;
    virtual void Exchange(const ExchangeRecord& record) = 0;
    // A line read from standard input; `echoed` when a terminal echoed it on the display's
    // own screen.
    virtual void Command(const std::string& line, bool understood, bool echoed) = 0;
    // Called often; shows what changed since the last call.
    virtual void Update(const ModuleSnapshot& snapshot) = 0;
    virtual void Stopped() = 0;
};

} // namespace ostrevan::sim::emulator
