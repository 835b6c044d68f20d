// Reading and writing configuration items one request each, every write checked by reading
// the item back. The configuration dialogs and the terminal tool share these sequences; what
// they show between the steps (progress, pauses, pending messages) is theirs, through hooks.
#pragma once

#include "data/Dekl.h"

#include <cstdint>
#include <functional>
#include <span>

namespace ostrevan {

// The connection and the module a sequence talks to.
struct ModuleLink {
    std::uint8_t Type = 0;
    std::uint32_t Handle = 0;
    std::uint8_t Address = 0;
};

struct TransferResult {
    enum class Outcome {
        Done,          // every item transferred
        RequestFailed, // a request returned Status; Item is the item it was for
        Mismatch,      // the read-back of Item differs from the value written
    };
    Outcome Result = Outcome::Done;
    std::uint8_t Item = 0;
    std::uint8_t Status = 0;
    std::uint8_t Written = 0;  // Mismatch: the value written
    std::uint8_t ReadBack = 0; // Mismatch: the value read back
    int StepsDone = 0;         // items completed before the sequence ended

    bool Ok() const { return Result == Outcome::Done; }
};

struct TransferHooks {
    // Step k (1-based) of count is done; last tells whether it was the final one.
    std::function<void(int step, bool last)> StepDone;
    // Between a write and its read-back.
    std::function<void()> WriteSent;
    // Right after a request failed or a read-back differed, before the sequence returns.
    std::function<void(const TransferResult&)> Stopped;
};

// Reads the items in order into config (the value from D4 of each reply). A failed request
// stops the sequence; the fields of the items read before it keep their new values.
TransferResult ReadItems(const ModuleLink& link, std::span<const std::uint8_t> items,
                         ModuleConfig& config, const TransferHooks& hooks = {});

// Writes the items of config in order, each followed by a read of the same item that must
// give back the value written. The first failure stops the sequence; the items written
// before it stay written.
TransferResult WriteItems(const ModuleLink& link, std::span<const std::uint8_t> items,
                          const ModuleConfig& config, const TransferHooks& hooks = {});

} // namespace ostrevan
