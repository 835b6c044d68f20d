// The driver binding: loads the driver library of an interface type, forwards the calls that
// open, configure, use and close a connection to the operation of the right form, and words
// every error code of the system.
//
// One library is loaded at a time; the binding's state is global and belongs to the
// user-interface thread. The callers keep the interface type and the connection handle.
#pragma once

#include "data/Dekl.h"
#include "driver/KxdApi.h"

#include <array>
#include <cstdint>

namespace ostrevan {

// Interface types: the settings file, the connection dialog and the terminal tool all store
// these numbers, and they index the driver library table below.
inline constexpr std::uint8_t kInterfaceCom = 0;
inline constexpr std::uint8_t kInterfaceIsa = 1;
inline constexpr std::uint8_t kInterfacePci = 2;
inline constexpr std::uint8_t kInterfaceUsb = 3;
inline constexpr std::uint8_t kInterfaceLan = 4;
inline constexpr std::uint8_t kInterfaceModbusCom = 5;
inline constexpr std::uint8_t kInterfaceQuadPci = 6;
inline constexpr std::uint8_t kInterfaceTypeCount = 7;

// Codes of the binding; codes below 100 other than these belong to the libraries.
inline constexpr std::int32_t kCodeNoDriverOperation = 10;
inline constexpr std::int32_t kCodeLibraryNotLoaded = 100;  // + interface type
inline constexpr std::int32_t kCodeLibraryIncomplete = 110; // + interface type

using RequestBuffer = std::array<KxdSlot, kKxdBufferSlots>;
using ReplyBuffer = std::array<KxdSlot, kKxdBufferSlots>;

enum class InitForm { WithValue, HandleOnly, WithRecord };
enum class CallForm { Torlink2, Modbus };

struct DriverLibrary {
    const char* FileName;
    const char* BaseName;
    InitForm Init;
    CallForm Calls;
};

// Indexed by interface type.
inline constexpr std::array<DriverLibrary, kInterfaceTypeCount> kDriverLibraries{{
    {"KXDCOM.DLL", "KXDCOM", InitForm::WithValue, CallForm::Torlink2},
    {"KXD204.DLL", "KXD204", InitForm::WithValue, CallForm::Torlink2},
    {"KXD310.DLL", "KXD310", InitForm::HandleOnly, CallForm::Torlink2},
    {"KXD320.DLL", "KXD320", InitForm::HandleOnly, CallForm::Torlink2},
    {"KXD330.DLL", "KXD330", InitForm::WithRecord, CallForm::Torlink2},
    {"KXDMCOM.DLL", "KXDMCOM", InitForm::WithValue, CallForm::Modbus},
    {"KXD340Q.DLL", "KXD340Q", InitForm::WithRecord, CallForm::Torlink2},
}};

// Whether requests of the type travel in the Modbus form; every other type, a type above 6
// included, uses the Torlink-2 form.
constexpr bool UsesModbusForm(std::uint8_t type) {
    return type < kInterfaceTypeCount && kDriverLibraries[type].Calls == CallForm::Modbus;
}

// Loads the library of the type and opens a connection; on 0 the handle variable holds the
// connection handle. 10 for a type above 6, 100 + type when the file cannot be loaded,
// 110 + type when it lacks an operation, else the result of _Init. A library whose _Init
// failed stays loaded (so that ErrorText can word the failure) until the next DriverInit.
// The 16 parameter slots are copied; for the LAN converter slot 0 (and slot 4) carry the
// address text packed with PackParamText (driver/ParamText.h), which must outlive the call.
std::int32_t DriverInit(std::uint8_t type, std::uint32_t& handle, const DriverParamBlock& params);

// Configures the open connection; the parity code reaches only the Modbus form.
std::int32_t DriverSetConfig(std::uint8_t type, std::uint32_t handle, std::uint32_t rate,
                             std::uint32_t timeout, std::uint32_t constant, std::uint32_t parity);

// One exchange with a module. Torlink-2: the library fills status, reply value and reply
// slots 0..3. Modbus: the library's frame is unpacked into status (frame slot 7), reply value
// (the library's error indicator) and reply slots 0..n-1; nothing is unpacked while the
// indicator is non-zero.
std::int32_t DriverSend(std::uint8_t type, std::uint32_t handle, RequestBuffer& request,
                        ReplyBuffer& reply, std::int32_t& status, std::int32_t& replyValue);

// Closes the connection through _Done and unloads the library whatever _Done returns; 10 and
// nothing unloaded when no _Done is loaded (or the type is above 6).
std::int32_t DriverDone(std::uint8_t type, std::uint32_t& handle);

// Puts the message text of any code into the buffer. Codes below 100 are worded by the loaded
// library's _Error; without one the result is 10 and the buffer is left as it was.
std::int32_t ErrorText(std::uint8_t type, std::uint32_t code, TextBuffer& text);

} // namespace ostrevan
