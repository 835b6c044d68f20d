// The emulated QV-815A / QV-817A module: pure logic, no I/O, one object per module.
//
// Time never comes from a clock of its own: every call that depends on it takes `now`, a
// duration since any fixed origin the caller chooses (steady clock, virtual test clock).
//
// The module keeps two configurations, as the real one does:
// - the stored one (its own memory): what reads return and writes change;
// - the active communication settings (address, rate, parity, protocol): what it answers to.
// A write of a communication item changes only the stored one; the active settings follow
// at the next restart, so the module keeps answering at its old address and rate until then.
// The output items (initial state, negation, validity time) take effect at once.
#pragma once

#include "module/FaultRules.h"
#include "module/WireVocabulary.h"

#include "data/Dekl.h"
#include "transaction/ConfigItems.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace ostrevan::sim {

using Millis = std::chrono::milliseconds;

// Bits of the status register.
namespace statusbit {
inline constexpr std::uint32_t kFN = 1u << 1;
inline constexpr std::uint32_t kPRF = 1u << 2;
inline constexpr std::uint32_t kPWR = 1u << 4;
inline constexpr std::uint32_t kRST = 1u << 5;
inline constexpr std::uint32_t kERR24 = 1u << 6;
} // namespace statusbit

// Rate codes 0..8 of the configuration item 62, in Bd; 0 for a code outside the table.
std::uint32_t BaudFromCode(std::uint8_t code);
inline constexpr std::uint8_t kMaxBaudCode = 8;

struct ModuleOptions {
    // Eight characters of the type name: "QV-815A " or "QV-817A ".
    std::string typeName = "QV-815A ";
    // Four characters of the firmware version; below "3.00" the module knows only Torlink-2.
    std::string firmware = "3.00";
    // Status bits set at power-up besides PWR (ERR24, FN, PRF from outside).
    std::uint32_t extraStatusBits = 0;
};

// Misbehaviour on purpose, for tests and the emulator.
struct ModuleFaults {
    // Requests answered with a chosen status instead of being executed.
    FaultSchedule refusals;
    // Items whose read-back differs from what is stored (lowest bit flipped).
    std::set<std::uint8_t> corruptReadBack;
};

// What a frame came in on: the module hears a frame only on its own protocol, rate and
// parity. Torlink-2 lines run without parity; the parity item applies to Modbus RTU only.
struct LineSettings {
    Protocol protocol = Protocol::Torlink2;
    std::uint32_t baud = 9600;
    LineParity parity = LineParity::None;

    bool operator==(const LineSettings&) const = default;
};

class Module {
public:
    // Power-up: the active settings come from `active` when given (a module that kept
    // running while nobody talked to it), else from `stored`. Outputs at their initial
    // state, PWR set.
    Module(ModuleOptions options, const ModuleConfig& stored, Millis now,
           std::optional<ModuleConfig> active = std::nullopt);

    // Does a frame addressed to `address`, arriving on `line`, reach this module?
    bool Hears(const LineSettings& line, std::uint8_t address) const;

    // Executes one request that reached the module (see Hears) and returns its reply.
    // A restart takes place after the reply has been built.
    Reply Execute(const Request& request, Millis now);

    // The 32 physical outputs, bit n for DOUTn: the logical state (last written word, or
    // the initial state at power-up, after a restart, or once the validity time has passed
    // since the last write) negated where the negation bit is set.
    std::uint32_t PhysicalOutputs(Millis now) const;

    std::uint32_t StatusRegister() const { return status_; }
    void SetStatusBits(std::uint32_t bits) { status_ |= bits; }
    void ClearStatusBits(std::uint32_t bits) { status_ &= ~bits; }

    const ModuleConfig& Stored() const { return stored_; }
    // The active communication settings; the output fields equal the stored ones.
    const ModuleConfig& Active() const { return active_; }
    LineSettings ActiveLine() const;
    const ModuleOptions& Options() const { return options_; }

    ModuleFaults& Faults() { return faults_; }

    // True once after each change of the stored configuration, so that the owner persists
    // it (the module itself does no I/O).
    bool TakeStoredChange();

private:
    Reply Identify(const Request& request) const;
    Reply ReadItem(const Request& request) const;
    Reply WriteItem(const Request& request);
    Reply Outputs(const Request& request, Millis now);
    void Restart(Millis now);
    bool FirmwareBelow300() const;

    ModuleOptions options_;
    ModuleConfig stored_;
    ModuleConfig active_;
    ModuleFaults faults_;
    std::uint32_t written_ = 0;
    Millis lastWrite_{0};
    bool wrote_ = false;
    std::uint32_t status_ = 0;
    bool storedChanged_ = false;
};

} // namespace ostrevan::sim
