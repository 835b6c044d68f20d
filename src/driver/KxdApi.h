// The binary interface of the module's driver libraries.
//
// Every library exports seven operations named <base name>_<operation> (KXDCOM_Init, ...).
// Every argument and result is 32 bits wide where the platform allows it; a slot is a signed
// 32-bit integer. Results are 0 on success, else an error code below 100.
//
// The program only declares the pointer types and resolves the exports at run time; the
// stand-in libraries and the test fakes define the operations with KXD_EXPORT.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define KXD_CALL __stdcall
#else
#define KXD_CALL
#endif

#if defined(_WIN32)
#define KXD_EXPORT extern "C" __declspec(dllexport)
#else
#define KXD_EXPORT extern "C" __attribute__((visibility("default")))
#endif

extern "C" {

using KxdSlot = std::int32_t;

// Request, reply and text buffers hold this many slots.
inline constexpr int kKxdBufferSlots = 1024;
// The driver parameter block handed to _Init in its record form.
inline constexpr int kKxdParamSlots = 16;

// <base>_Version: exported, never called by the program.
using KxdVersionFn = std::int32_t(KXD_CALL*)();

// <base>_Init in its three forms.
// With value (COM ports, ISA card): parameter slot 0 by value.
using KxdInitValueFn = std::int32_t(KXD_CALL*)(std::uint32_t* handle, std::int32_t param0);
// Handle only (PCI card KX-310, USB converter KX-320).
using KxdInitHandleFn = std::int32_t(KXD_CALL*)(std::uint32_t* handle);
// With record (LAN converter, 4-port card): a copy of the 16 parameter slots, valid during
// the call.
using KxdInitRecordFn = std::int32_t(KXD_CALL*)(std::uint32_t* handle, KxdSlot* params);

// <base>_SetConfig: Torlink-2 form and Modbus form (parity code: 0 none, 1 even, 2 odd).
using KxdSetConfigT2Fn = std::int32_t(KXD_CALL*)(std::uint32_t handle, std::uint32_t rate,
                                                 std::uint32_t timeout, std::uint32_t constant);
using KxdSetConfigMbFn = std::int32_t(KXD_CALL*)(std::uint32_t handle, std::uint32_t rate,
                                                 std::uint32_t timeout, std::uint32_t constant,
                                                 std::uint32_t parity);

// <base>_GetConfig: exported, never called by the program; it mirrors _SetConfig.
using KxdGetConfigT2Fn = std::int32_t(KXD_CALL*)(std::uint32_t handle, std::uint32_t* rate,
                                                 std::uint32_t* timeout, std::uint32_t* constant);
using KxdGetConfigMbFn = std::int32_t(KXD_CALL*)(std::uint32_t handle, std::uint32_t* rate,
                                                 std::uint32_t* timeout, std::uint32_t* constant,
                                                 std::uint32_t* parity);

// <base>_Send, Torlink-2 form: 8 request slots used; reply slots 0 to 3, the status and the
// reply value are what the program relies on.
using KxdSendT2Fn = std::int32_t(KXD_CALL*)(std::uint32_t handle, KxdSlot* request, KxdSlot* reply,
                                            std::int32_t* status, std::int32_t* replyValue);
// <base>_Send, Modbus form: the request's slot count (12), the reply laid out as a Modbus
// frame (count in slots 2 and 3, status in slot 7, data from slot 8), a count the program
// does not use and an error indicator.
using KxdSendMbFn = std::int32_t(KXD_CALL*)(std::uint32_t handle, KxdSlot* request,
                                            std::int32_t requestCount, KxdSlot* reply,
                                            std::int32_t* replyCount, std::int32_t* indicator);

// <base>_Done: closes the connection; the handle variable may be changed.
using KxdDoneFn = std::int32_t(KXD_CALL*)(std::uint32_t* handle);

// <base>_Error: the text of a code 0..99, one 8-bit (Windows-1250) code per slot, ended by a
// zero slot, in a buffer of kKxdBufferSlots slots.
using KxdErrorFn = std::int32_t(KXD_CALL*)(std::int32_t code, KxdSlot* text);

} // extern "C"
