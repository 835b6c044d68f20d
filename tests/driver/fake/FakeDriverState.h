// What the fake driver libraries were asked and what they answer, shared between the fakes
// and the tests. It lives in a library of its own so that it outlasts every load and unload
// of a fake. The fakes use only the plain C part: a fake that instantiated C++ templates with
// static data could no longer be unloaded.
#pragma once

#include "driver/KxdApi.h"

#include <cstdint>

#if defined(__cplusplus) && !defined(FAKE_DRIVER_ONLY_C)
#include <functional>
#include <string>
#include <vector>
#endif

inline constexpr int kFakeMaxArgs = 6;
inline constexpr int kFakeMaxSlots = 16;
inline constexpr int kFakeTextChars = 64;

extern "C" {

enum FakeOperation {
    kFakeVersion,
    kFakeInit,
    kFakeSetConfig,
    kFakeGetConfig,
    kFakeSend,
    kFakeDone,
    kFakeError,
};

// One call into a fake.
struct FakeCall {
    char Library[16];
    int Operation;
    std::int64_t Args[kFakeMaxArgs]; // the scalar arguments, in order
    int ArgCount;
    KxdSlot Slots[kFakeMaxSlots]; // the record of _Init, or the first request slots of _Send
    int SlotCount;
    const void* SlotAddress;   // where those slots were read
    char Text[kFakeTextChars]; // the address text unpacked from the record of _Init
};

// What every fake answers.
struct FakeScript {
    std::int32_t InitResult;
    std::uint32_t InitHandle;
    std::int32_t SetConfigResult;
    std::int32_t SendResult;
    std::int32_t SendStatus;        // Torlink-2 form
    std::int32_t SendReplyValue;    // Torlink-2 form
    std::int32_t ReplyCount;        // Modbus form
    std::int32_t ReplyIndicator;    // Modbus form
    KxdSlot Reply[kKxdBufferSlots]; // written into reply slots 0..ReplySlots-1
    std::int32_t ReplySlots;
    std::int32_t DoneResult;
    std::uint32_t DoneHandle;
    std::int32_t ErrorResult;
};

const FakeScript* Fake_Script();
void Fake_Record(const FakeCall* call);
// "load" or "unload" of a fake library, in the order they happen.
void Fake_Event(const char* what, const char* library);

} // extern "C"

#if defined(__cplusplus) && !defined(FAKE_DRIVER_ONLY_C)
namespace fake {

// Puts the script to its defaults (every result 0, handle 0x1234 from _Init) and forgets
// every call and event.
void Reset();
FakeScript& Script();
std::vector<FakeCall> Calls();
std::vector<FakeCall> CallsOf(int operation);
// "load KXDCOM", "unload KXDCOM", ...
std::vector<std::string> Events();
// Runs on every call a fake receives, before the fake reads its script, so that a test can
// answer one call differently from the next. It outlives Reset(); pass null to remove it.
void SetCallHook(std::function<void(const FakeCall&)> hook);

} // namespace fake
#endif
