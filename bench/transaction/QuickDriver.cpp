// A driver library whose operations return at once, for measuring the program's own cost per
// exchange. Built as QUICK_BASE with the Torlink-2 or (QUICK_MODBUS) the Modbus form.
#include "driver/KxdApi.h"

// Two levels of pasting let QUICK_BASE expand to its defined name before ## joins it; with a
// single level the token QUICK_BASE itself would be pasted.
#define QUICK_PASTE2(a, b) a##b
#define QUICK_PASTE(a, b) QUICK_PASTE2(a, b)
// With QUICK_BASE defined as X, QUICK_EXPORT_NAME(_Send) becomes X_Send, the base name plus suffix
// that a caller resolves.
#define QUICK_EXPORT_NAME(operation) QUICK_PASTE(QUICK_BASE, operation)

KXD_EXPORT std::int32_t KXD_CALL QUICK_EXPORT_NAME(_Version)() {
    return 1;
}

// Sets the handle to 1 and ignores the second argument; the return of 0 is what DriverInit's
// callers treat as success.
KXD_EXPORT std::int32_t KXD_CALL QUICK_EXPORT_NAME(_Init)(std::uint32_t* handle, std::int32_t) {
    *handle = 1;
    return 0;
}

KXD_EXPORT std::int32_t KXD_CALL QUICK_EXPORT_NAME(_GetConfig)() {
    return 0;
}

#if QUICK_MODBUS
// The Modbus form takes five configuration words and the Torlink-2 form four; only the signature
// differs.
KXD_EXPORT std::int32_t KXD_CALL QUICK_EXPORT_NAME(_SetConfig)(std::uint32_t, std::uint32_t,
                                                               std::uint32_t, std::uint32_t,
                                                               std::uint32_t) {
    return 0;
}

// Reports zero reply bytes and a zero indicator without reading the request.
KXD_EXPORT std::int32_t KXD_CALL QUICK_EXPORT_NAME(_Send)(std::uint32_t, KxdSlot*, std::int32_t,
                                                          KxdSlot*, std::int32_t* replyCount,
                                                          std::int32_t* indicator) {
    *replyCount = 0;
    *indicator = 0;
    return 0;
}
#else
KXD_EXPORT std::int32_t KXD_CALL QUICK_EXPORT_NAME(_SetConfig)(std::uint32_t, std::uint32_t,
                                                               std::uint32_t, std::uint32_t) {
    return 0;
}

// Zeroes status and the reply value without reading the request slots.
KXD_EXPORT std::int32_t KXD_CALL QUICK_EXPORT_NAME(_Send)(std::uint32_t, KxdSlot*, KxdSlot*,
                                                          std::int32_t* status,
                                                          std::int32_t* replyValue) {
    *status = 0;
    *replyValue = 0;
    return 0;
}
#endif

KXD_EXPORT std::int32_t KXD_CALL QUICK_EXPORT_NAME(_Done)(std::uint32_t* handle) {
    *handle = 0;
    return 0;
}

// A 0 in the first slot makes the error text empty.
KXD_EXPORT std::int32_t KXD_CALL QUICK_EXPORT_NAME(_Error)(std::int32_t, KxdSlot* text) {
    text[0] = 0;
    return 0;
}
