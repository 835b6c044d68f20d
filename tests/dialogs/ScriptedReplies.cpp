/*
 * Answers a recorded fake `_Send` in the layout of whichever library received it. `IsModbus`
 * recognises the Modbus library by its second argument being 12, the slot count the binding passes
 * there. `SendParam` and `ScriptSendReply` both branch on this test, so one `IdentReply` serves
 * either library inside a call hook.
 */
#include "ScriptedReplies.h"
namespace ostrevan::dialogtest {
namespace {

constexpr int kModbusRequestSlots = 12;

bool IsModbus(const FakeCall& call) {
    return call.ArgCount >= 2 && call.Args[1] == kModbusRequestSlots;
}

} // namespace

int SendParam(const FakeCall& call) {
    // A Modbus frame carries Param in slot 6, while a Torlink-2 request carries it in slot 2.
    return IsModbus(call) ? call.Slots[6] : call.Slots[2];
}

void ScriptSendReply(const FakeCall& call, const IdentReply& reply) {
    FakeScript& script = fake::Script();
    script.SendResult = 0;
    if (IsModbus(call)) {
        // The library's frame: byte count in slots 2 and 3, status in 7, data from 8 on.
        script.ReplyIndicator = 0;
        script.ReplySlots = 12;
        script.Reply[2] = 0;
        script.Reply[3] = 4;
        script.Reply[7] = reply.Status;
        for (int i = 0; i < 4; ++i) {
            script.Reply[8 + i] = reply.Bytes[static_cast<std::size_t>(i)];
        }
        return;
    }
    // On Torlink-2 the status and value pass through unchanged, and the four reply slots are
    // copied as they are.
    script.SendStatus = reply.Status;
    script.SendReplyValue = 0;
    script.ReplySlots = 4;
    for (int i = 0; i < 4; ++i) {
        script.Reply[i] = reply.Bytes[static_cast<std::size_t>(i)];
    }
}

} // namespace ostrevan::dialogtest
