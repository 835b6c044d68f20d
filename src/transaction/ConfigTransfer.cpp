/*
 * Reads or writes a module's configuration items one request at a time through Transact, copying
 * values between the replies and a ModuleConfig. Each request goes through Exchange. A nonzero
 * status ends the loop at once, with a result naming the item, and hooks report each finished step
 * and any stop. Writing checks each item by reading it back right after the write, and stops at
 * the first difference.
 */
#include "transaction/ConfigTransfer.h"

#include "transaction/ConfigItems.h"
#include "transaction/Transact.h"

#include <array>

namespace ostrevan {

namespace {

// One item request; the status, and on 0 the item's value.
std::uint8_t Exchange(const ModuleLink& link, const item::ItemRequest& request,
                      std::uint8_t& value) {
    // Transact gets a copy of D1..D5, and the value is read from the copy's D4 slot after the
    // call, not from request.
    std::array<std::uint8_t, 5> bytes = request.data;
    std::uint8_t status = 0;
    ReplyBuffer reply{};
    Transact(link.Type, link.Handle, link.Address, request.command, request.param, bytes[0],
             bytes[1], bytes[2], bytes[3], bytes[4], status, reply);
    if (status == 0) {
        value = bytes[item::kReplyValueIndex];
    }
    return status;
}

// Stopped is called only on the failure paths; a transfer that finishes returns without calling
// it.
TransferResult Stop(TransferResult result, const TransferHooks& hooks) {
    if (hooks.Stopped) {
        hooks.Stopped(result);
    }
    return result;
}

TransferResult Failed(std::uint8_t number, std::uint8_t status, int done,
                      const TransferHooks& hooks) {
    TransferResult result;
    result.Result = TransferResult::Outcome::RequestFailed;
    result.Item = number;
    result.Status = status;
    // StepsDone counts only the items finished before the failing one.
    result.StepsDone = done;
    return Stop(result, hooks);
}

void Step(const TransferHooks& hooks, int step, std::size_t count) {
    if (hooks.StepDone) {
        // The flag is true only for the last step, e.g. step 9 of the nine output items.
        hooks.StepDone(step, static_cast<std::size_t>(step) == count);
    }
}

} // namespace

TransferResult ReadItems(const ModuleLink& link, std::span<const std::uint8_t> items,
                         ModuleConfig& config, const TransferHooks& hooks) {
    int done = 0;
    for (const std::uint8_t number : items) {
        std::uint8_t value = 0;
        if (const std::uint8_t status = Exchange(link, item::ReadItemRequest(number), value);
            status != 0) {
            return Failed(number, status, done, hooks);
        }
        // A number with no field in ModuleConfig is still read, but its value is dropped.
        if (std::uint8_t* field = item::FieldOf(config, number)) {
            *field = value;
        }
        ++done;
        Step(hooks, done, items.size());
    }
    TransferResult result;
    result.StepsDone = done;
    return result;
}

TransferResult WriteItems(const ModuleLink& link, std::span<const std::uint8_t> items,
                          const ModuleConfig& config, const TransferHooks& hooks) {
    int done = 0;
    for (const std::uint8_t number : items) {
        const std::uint8_t* field = item::FieldOf(config, number);
        // An item with no field is written as 0.
        const std::uint8_t value = field != nullptr ? *field : 0;
        std::uint8_t unused = 0;
        if (const std::uint8_t status =
                Exchange(link, item::WriteItemRequest(number, value), unused);
            status != 0) {
            return Failed(number, status, done, hooks);
        }
        if (hooks.WriteSent) {
            // WriteSent fires after the write succeeds and before its read-back.
            hooks.WriteSent();
        }
        std::uint8_t readBack = 0;
        if (const std::uint8_t status = Exchange(link, item::ReadItemRequest(number), readBack);
            status != 0) {
            return Failed(number, status, done, hooks);
        }
        // Items before this one stay written on the module; the mismatch is reported without
        // undoing them.
        if (readBack != value) {
            TransferResult result;
            result.Result = TransferResult::Outcome::Mismatch;
            result.Item = number;
            result.Written = value;
            result.ReadBack = readBack;
            result.StepsDone = done;
            return Stop(result, hooks);
        }
        ++done;
        Step(hooks, done, items.size());
    }
    TransferResult result;
    result.StepsDone = done;
    return result;
}

} // namespace ostrevan
