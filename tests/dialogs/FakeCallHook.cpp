/*
 * Each call a fake reports lands here: it is counted, shown to the test's hook, then passed to the
 * next Fake_Record in library lookup order. The hook and the count live in file-scope state that
 * every test shares, so a hook stays set until replaced. The helpers below read or script a call
 * in Modbus or Torlink-2 layout, chosen by the call's second argument.
 */
#include "FakeCallHook.h"

#include <dlfcn.h>

#include <stdexcept>
#include <utility>

namespace ostrevan::dialogtest {
namespace {

std::function<void(const FakeCall&)> hook;
int hookedCalls = 0;

constexpr int kModbusRequestSlots = 12;

bool IsModbus(const FakeCall& call) {
    // A call is taken as Modbus only with at least two arguments, the second being 12.
    return call.ArgCount >= 2 && call.Args[1] == kModbusRequestSlots;
}

using RecordFunction = void (*)(const FakeCall*);

RecordFunction SharedRecord() {
    // Resolved once; a null result stays cached, so every later call throws again.
    static const auto next = reinterpret_cast<RecordFunction>(dlsym(RTLD_NEXT, "Fake_Record"));
    if (next == nullptr) {
        throw std::logic_error("the shared Fake_Record of tests/driver is not loaded");
    }
    return next;
}

} // namespace

void SetFakeCallHook(std::function<void(const FakeCall&)> newHook) {
    hook = std::move(newHook);
}

int HookedCallCount() {
    return hookedCalls;
}

int SendParam(const FakeCall& call) {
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
        // The byte count of 4 matches the four data bytes copied into slots 8 to 11.
        script.Reply[3] = 4;
        script.Reply[7] = reply.Status;
        for (int i = 0; i < 4; ++i) {
            script.Reply[8 + i] = reply.Bytes[static_cast<std::size_t>(i)];
        }
        return;
    }
    script.SendStatus = reply.Status;
    script.SendReplyValue = 0;
    script.ReplySlots = 4;
    for (int i = 0; i < 4; ++i) {
        script.Reply[i] = reply.Bytes[static_cast<std::size_t>(i)];
    }
}

} // namespace ostrevan::dialogtest

extern "C" void Fake_Record(const FakeCall* call) {
    // Counted even with no hook set, so the count shows only whether calls reach this definition.
    ++ostrevan::dialogtest::hookedCalls;
    if (ostrevan::dialogtest::hook) {
        ostrevan::dialogtest::hook(*call);
    }
    ostrevan::dialogtest::SharedRecord()(call);
}
