// A fake driver library with the real ABI: records every call with its arguments and answers
// from the shared script. Built once per interface type (FAKE_BASE, FAKE_INIT_FORM 0 with value,
// 1 handle only, 2 with record; FAKE_MODBUS) and, with FAKE_OMIT_<operation>, without one of
// its exports.
#define FAKE_DRIVER_ONLY_C
#include "FakeDriverState.h"

#include "driver/ParamText.h"

#include <cstdio>
#include <cstring>

#define FAKE_PASTE2(a, b) a##b
#define FAKE_PASTE(a, b) FAKE_PASTE2(a, b)
#define FAKE_EXPORT_NAME(operation) FAKE_PASTE(FAKE_BASE, operation)
#define FAKE_QUOTE2(x) #x
#define FAKE_QUOTE(x) FAKE_QUOTE2(x)

namespace {

const char* const kBaseName = FAKE_QUOTE(FAKE_BASE);

FakeCall StartCall(int operation) {
    FakeCall call;
    std::memset(&call, 0, sizeof call);
    std::snprintf(call.Library, sizeof call.Library, "%s", kBaseName);
    call.Operation = operation;
    return call;
}

void AddArg(FakeCall& call, std::int64_t value) {
    call.Args[call.ArgCount++] = value;
}

[[maybe_unused]] void CopySlots(FakeCall& call, const KxdSlot* slots) {
    std::memcpy(call.Slots, slots, sizeof call.Slots);
    call.SlotCount = kFakeMaxSlots;
    call.SlotAddress = slots;
}

[[maybe_unused]] void WriteReply(KxdSlot* reply) {
    const FakeScript* script = Fake_Script();
    for (int i = 0; i < script->ReplySlots; ++i) {
        reply[i] = script->Reply[i];
    }
}

__attribute__((constructor)) void OnLoad() {
    Fake_Event("load", kBaseName);
}
__attribute__((destructor)) void OnUnload() {
    Fake_Event("unload", kBaseName);
}

} // namespace

#ifndef FAKE_OMIT_Version
KXD_EXPORT std::int32_t KXD_CALL FAKE_EXPORT_NAME(_Version)() {
    const FakeCall call = StartCall(kFakeVersion);
    Fake_Record(&call);
    return 1;
}
#endif

#ifndef FAKE_OMIT_Init
#if FAKE_INIT_FORM == 0
KXD_EXPORT std::int32_t KXD_CALL FAKE_EXPORT_NAME(_Init)(std::uint32_t* handle,
                                                         std::int32_t param0) {
    FakeCall call = StartCall(kFakeInit);
    AddArg(call, *handle);
    AddArg(call, param0);
#elif FAKE_INIT_FORM == 1
KXD_EXPORT std::int32_t KXD_CALL FAKE_EXPORT_NAME(_Init)(std::uint32_t* handle) {
    FakeCall call = StartCall(kFakeInit);
    AddArg(call, *handle);
#else
KXD_EXPORT std::int32_t KXD_CALL FAKE_EXPORT_NAME(_Init)(std::uint32_t* handle, KxdSlot* params) {
    FakeCall call = StartCall(kFakeInit);
    AddArg(call, *handle);
    CopySlots(call, params);
    if (params[3] == 4) { // the LAN converter's record carries its address text
        std::snprintf(call.Text, sizeof call.Text, "%s", ostrevan::UnpackParamText(params));
    }
#endif
    Fake_Record(&call);
    *handle = Fake_Script()->InitHandle;
    return Fake_Script()->InitResult;
}
#endif

#ifndef FAKE_OMIT_SetConfig
#if FAKE_MODBUS
KXD_EXPORT std::int32_t KXD_CALL FAKE_EXPORT_NAME(_SetConfig)(std::uint32_t handle,
                                                              std::uint32_t rate,
                                                              std::uint32_t timeout,
                                                              std::uint32_t constant,
                                                              std::uint32_t parity) {
    FakeCall call = StartCall(kFakeSetConfig);
    AddArg(call, handle);
    AddArg(call, rate);
    AddArg(call, timeout);
    AddArg(call, constant);
    AddArg(call, parity);
#else
KXD_EXPORT std::int32_t KXD_CALL FAKE_EXPORT_NAME(_SetConfig)(std::uint32_t handle,
                                                              std::uint32_t rate,
                                                              std::uint32_t timeout,
                                                              std::uint32_t constant) {
    FakeCall call = StartCall(kFakeSetConfig);
    AddArg(call, handle);
    AddArg(call, rate);
    AddArg(call, timeout);
    AddArg(call, constant);
#endif
    Fake_Record(&call);
    return Fake_Script()->SetConfigResult;
}
#endif

#ifndef FAKE_OMIT_GetConfig
KXD_EXPORT std::int32_t KXD_CALL FAKE_EXPORT_NAME(_GetConfig)() {
    const FakeCall call = StartCall(kFakeGetConfig);
    Fake_Record(&call);
    return 0;
}
#endif

#ifndef FAKE_OMIT_Send
#if FAKE_MODBUS
KXD_EXPORT std::int32_t KXD_CALL FAKE_EXPORT_NAME(_Send)(std::uint32_t handle, KxdSlot* request,
                                                         std::int32_t requestCount, KxdSlot* reply,
                                                         std::int32_t* replyCount,
                                                         std::int32_t* indicator) {
    FakeCall call = StartCall(kFakeSend);
    AddArg(call, handle);
    AddArg(call, requestCount);
    CopySlots(call, request);
    Fake_Record(&call);
    WriteReply(reply);
    *replyCount = Fake_Script()->ReplyCount;
    *indicator = Fake_Script()->ReplyIndicator;
    return Fake_Script()->SendResult;
}
#else
KXD_EXPORT std::int32_t KXD_CALL FAKE_EXPORT_NAME(_Send)(std::uint32_t handle, KxdSlot* request,
                                                         KxdSlot* reply, std::int32_t* status,
                                                         std::int32_t* replyValue) {
    FakeCall call = StartCall(kFakeSend);
    AddArg(call, handle);
    CopySlots(call, request);
    Fake_Record(&call);
    WriteReply(reply);
    *status = Fake_Script()->SendStatus;
    *replyValue = Fake_Script()->SendReplyValue;
    return Fake_Script()->SendResult;
}
#endif
#endif

#ifndef FAKE_OMIT_Done
KXD_EXPORT std::int32_t KXD_CALL FAKE_EXPORT_NAME(_Done)(std::uint32_t* handle) {
    FakeCall call = StartCall(kFakeDone);
    AddArg(call, *handle);
    Fake_Record(&call);
    *handle = Fake_Script()->DoneHandle;
    return Fake_Script()->DoneResult;
}
#endif

#ifndef FAKE_OMIT_Error
// "<base> chyba <code>", one character per slot, ended by a zero slot.
KXD_EXPORT std::int32_t KXD_CALL FAKE_EXPORT_NAME(_Error)(std::int32_t code, KxdSlot* text) {
    FakeCall call = StartCall(kFakeError);
    AddArg(call, code);
    Fake_Record(&call);
    char words[kFakeTextChars];
    const int length = std::snprintf(words, sizeof words, "%s chyba %d", kBaseName, code);
    for (int i = 0; i < length; ++i) {
        text[i] = static_cast<unsigned char>(words[i]);
    }
    text[length] = 0;
    return Fake_Script()->ErrorResult;
}
#endif
