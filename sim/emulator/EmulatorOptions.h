// Command line of the module emulator program: which module it plays, where it listens and
// which faults it injects.
#pragma once

#include "module/FaultRules.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrevan::sim::emulator {

struct FaultChoices {
    double dropShare = 0.0;              // share of replies dropped at random, 0..1
    std::uint32_t dropEvery = 0;         // every n-th reply dropped; 0 = none
    std::uint32_t garbleEvery = 0;       // every n-th reply garbled (FaultPlan.h); 0 = none
    std::uint32_t delayMs = 0;           // each reply held back this long
    std::uint8_t modbusException = 0;    // every Modbus reply replaced by this exception; 0 = none
    std::vector<FaultRule> refusals;     // requests answered with a status
    std::set<std::uint8_t> corruptItems; // read-back of these items comes back altered
    std::uint64_t seed = 1;              // for dropShare, so that a run can be repeated
    // A strict module: a request on the pty that starts sooner than 3.5 characters after the
    // module's last reply there is ignored, as a module that needs the standard's silence.
    bool strictSilence = false;
    // The pty's far end closed when this many requests were heard on it (an adapter pulled
    // out); 0 = never.
    std::uint32_t hangUpAfter = 0;
};

// Settings of the module; an empty field keeps what the module has stored (or its default).
struct ModuleChoices {
    std::optional<bool> type817;         // QV-817A when true, QV-815A when false
    std::optional<std::string> firmware; // four characters, "3.00"
    std::optional<std::uint8_t> address;
    std::optional<std::uint8_t> rateCode; // 0 = 600 Bd ... 8 = 115200 Bd
    std::optional<std::uint8_t> parity;   // 0 even, 1 odd, 2 none (the module's own code)
    std::optional<std::uint8_t> protocol; // 0 Torlink-2, 1 Modbus RTU
    std::uint32_t statusBits = 0;         // FN, PRF, ERR24 set from outside
    std::optional<std::string> stateDir;
    std::string name = "emulator"; // names the module's file in the state folder
};

struct EmulatorOptions {
    ModuleChoices module;
    FaultChoices faults;
    std::uint16_t udpPort = 0; // 0 = ephemeral
    bool udp = true;
    std::optional<std::string> ptyLink; // symlink to the pty slave
    bool plain = false;                 // plain lines even on a terminal
    bool quiet = false;                 // plain, and only the lines of start and end
    bool help = false;
};

struct ParseResult {
    EmulatorOptions options;
    std::string error; // empty on success
};

ParseResult ParseEmulatorOptions(const std::vector<std::string>& args);

std::string EmulatorUsage();

// Rate code 0..8 for a rate in Bd, or empty for a rate the module does not know.
std::optional<std::uint8_t> RateCodeFromBaud(std::uint32_t baud);

} // namespace ostrevan::sim::emulator
