/*
 * Binds one driver library at a time into the single file-scope state. DriverInit clears that
 * state, loads the type's file, resolves the exports named by its base name, and calls the `_Init`
 * form its table row gives. The later calls check the type and the reference they need before
 * forwarding, and return kCodeNoDriverOperation when either is missing. DriverDone calls `_Done`
 * and then clears the state. ErrorText words codes from 100 up itself and leaves lower codes to
 * the loaded library.
 */
#include "driver/KXDxxx.h"

#include "driver/ModbusReply.h"
#include "platform/DynamicLibrary.h"

#include <algorithm>
#include <string>

namespace ostrevan {

namespace {

// The loaded library and the twelve references into it; a library fills the seven that fit
// its row of kDriverLibraries.
struct BindingState {
    platform::LibraryHandle Library = nullptr;
    KxdVersionFn Version = nullptr;
    KxdInitValueFn InitValue = nullptr;
    KxdInitHandleFn InitHandle = nullptr;
    KxdInitRecordFn InitRecord = nullptr;
    KxdSetConfigT2Fn SetConfigT2 = nullptr;
    KxdSetConfigMbFn SetConfigMb = nullptr;
    KxdGetConfigT2Fn GetConfigT2 = nullptr;
    KxdGetConfigMbFn GetConfigMb = nullptr;
    KxdSendT2Fn SendT2 = nullptr;
    KxdSendMbFn SendMb = nullptr;
    KxdDoneFn Done = nullptr;
    KxdErrorFn Error = nullptr;
};

// Every public call reads this state. While it is empty, each forwarding call returns
// kCodeNoDriverOperation instead of calling through a null reference.
BindingState binding;

// The Modbus form hands the library only this many request slots, and passes the same number as
// its request count.
constexpr std::int32_t kModbusRequestSlots = 12;

const char* const kUnknownCodeText = "neznámý chybový kód";

// The type is unsigned, so this one comparison accepts exactly the table rows 0 to 6.
bool IsKnownType(std::uint8_t type) {
    return type < kInterfaceTypeCount;
}

// The export name is the base name followed by the suffix, e.g. base plus "_Send". A missing
// export leaves the reference null, which ResolveOperations then reports.
template <typename Fn> void Resolve(const std::string& baseName, const char* operation, Fn& ref) {
    ref = reinterpret_cast<Fn>(
        platform::ResolveSymbol(binding.Library, (baseName + operation).c_str()));
}

// The references are emptied with the handle, so that nothing is ever called into an unloaded
// library and no library is unloaded twice.
void UnloadLibrary() {
    platform::UnloadLibrary(binding.Library);
    binding = BindingState{};
}

// Resolves the seven exports into the references of the library's forms; false when one is
// missing.
bool ResolveOperations(const DriverLibrary& library) {
    const std::string base = library.BaseName;
    // `_Version` is never called, yet a library without it counts as incomplete.
    Resolve(base, "_Version", binding.Version);
    // All three init forms share the "_Init" export. Only the reference for the row's form is
    // filled, and CallInit switches on the same form, so it calls the reference filled here.
    switch (library.Init) {
    case InitForm::WithValue:
        Resolve(base, "_Init", binding.InitValue);
        break;
    case InitForm::HandleOnly:
        Resolve(base, "_Init", binding.InitHandle);
        break;
    case InitForm::WithRecord:
        Resolve(base, "_Init", binding.InitRecord);
        break;
    }
    const bool modbus = library.Calls == CallForm::Modbus;
    if (modbus) {
        Resolve(base, "_SetConfig", binding.SetConfigMb);
        Resolve(base, "_GetConfig", binding.GetConfigMb);
        Resolve(base, "_Send", binding.SendMb);
    } else {
        Resolve(base, "_SetConfig", binding.SetConfigT2);
        Resolve(base, "_GetConfig", binding.GetConfigT2);
        Resolve(base, "_Send", binding.SendT2);
    }
    Resolve(base, "_Done", binding.Done);
    Resolve(base, "_Error", binding.Error);

    // DriverInit has just reset the state, so the two init references of other forms are still
    // null. This OR therefore tests only the one resolved above.
    const bool initLoaded = binding.InitValue != nullptr || binding.InitHandle != nullptr ||
                            binding.InitRecord != nullptr;
    const bool callsLoaded = modbus ? (binding.SetConfigMb != nullptr &&
                                       binding.GetConfigMb != nullptr && binding.SendMb != nullptr)
                                    : (binding.SetConfigT2 != nullptr &&
                                       binding.GetConfigT2 != nullptr && binding.SendT2 != nullptr);
    return binding.Version != nullptr && initLoaded && callsLoaded && binding.Done != nullptr &&
           binding.Error != nullptr;
}

// The record is a mutable copy because the record form takes a non-const pointer. The value form
// receives only slot 0.
std::int32_t CallInit(const DriverLibrary& library, std::uint32_t& handle,
                      DriverParamBlock& record) {
    switch (library.Init) {
    case InitForm::WithValue:
        return binding.InitValue(&handle, record[0]);
    case InitForm::HandleOnly:
        return binding.InitHandle(&handle);
    case InitForm::WithRecord:
        return binding.InitRecord(&handle, record.data());
    }
    // Reached only for an InitForm value outside the three cases.
    return kCodeNoDriverOperation;
}

std::int32_t SendModbus(std::uint32_t handle, const RequestBuffer& request, ReplyBuffer& reply,
                        std::int32_t& status, std::int32_t& replyValue) {
    // Only the first 12 caller slots are copied into a zeroed area, so the library gets no pointer
    // into the caller's buffer. The frame is separate, so the reply receives only the unpacked
    // data.
    RequestBuffer requestArea{};
    ReplyBuffer frame{};
    std::copy_n(request.begin(), kModbusRequestSlots, requestArea.begin());
    std::int32_t count = 0;
    std::int32_t indicator = 0;
    const std::int32_t result = binding.SendMb(handle, requestArea.data(), kModbusRequestSlots,
                                               frame.data(), &count, &indicator);
    UnpackModbusReply(frame, indicator, reply, status, replyValue);
    // The library's result is returned whether or not the indicator stopped the unpacking.
    return result;
}

std::string LibraryCodeText(std::uint32_t code) {
    // Code 103 names row 3's file as not initialised, and code 112 names row 2's file as faulty.
    // Codes 107 to 109 and 117 upward fall through to the unknown text.
    if (code >= kCodeLibraryNotLoaded && code < kCodeLibraryNotLoaded + kInterfaceTypeCount) {
        return std::string("chyba inicializace knihovny ") +
               kDriverLibraries[code - kCodeLibraryNotLoaded].FileName;
    }
    if (code >= kCodeLibraryIncomplete && code < kCodeLibraryIncomplete + kInterfaceTypeCount) {
        return std::string("chybná knihovna ") +
               kDriverLibraries[code - kCodeLibraryIncomplete].FileName;
    }
    return kUnknownCodeText;
}

} // namespace

std::int32_t DriverInit(std::uint8_t type, std::uint32_t& handle, const DriverParamBlock& params) {
    DriverParamBlock record = params;
    // Under the calling order only a library whose _Init failed is still loaded here; its
    // references are dropped now, so nothing could reach it any more.
    UnloadLibrary();
    // The check comes after the unload, so even a rejected type leaves no library loaded.
    if (!IsKnownType(type)) {
        return kCodeNoDriverOperation;
    }
    const DriverLibrary& library = kDriverLibraries[type];
    binding.Library = platform::LoadLibraryByName(library.FileName);
    if (binding.Library == nullptr) {
        // The handle is left untouched, and nothing is loaded to clean up.
        return kCodeLibraryNotLoaded + type;
    }
    if (!ResolveOperations(library)) {
        // A half-resolved library is dropped at once, so no partial set of references survives.
        UnloadLibrary();
        return kCodeLibraryIncomplete + type;
    }
    return CallInit(library, handle, record);
}

std::int32_t DriverSetConfig(std::uint8_t type, std::uint32_t handle, std::uint32_t rate,
                             std::uint32_t timeout, std::uint32_t constant, std::uint32_t parity) {
    if (!IsKnownType(type)) {
        return kCodeNoDriverOperation;
    }
    if (UsesModbusForm(type)) {
        // This also catches a Modbus type while a library of the other form is loaded: its Modbus
        // references are null, so the result is 10.
        if (binding.SetConfigMb == nullptr) {
            return kCodeNoDriverOperation;
        }
        return binding.SetConfigMb(handle, rate, timeout, constant, parity);
    }
    if (binding.SetConfigT2 == nullptr) {
        return kCodeNoDriverOperation;
    }
    return binding.SetConfigT2(handle, rate, timeout, constant);
}

std::int32_t DriverSend(std::uint8_t type, std::uint32_t handle, RequestBuffer& request,
                        ReplyBuffer& reply, std::int32_t& status, std::int32_t& replyValue) {
    if (!IsKnownType(type)) {
        return kCodeNoDriverOperation;
    }
    if (UsesModbusForm(type)) {
        if (binding.SendMb == nullptr) {
            return kCodeNoDriverOperation;
        }
        return SendModbus(handle, request, reply, status, replyValue);
    }
    if (binding.SendT2 == nullptr) {
        return kCodeNoDriverOperation;
    }
    // The Torlink-2 form is given the caller's buffers and outputs directly, with no copy or
    // unpacking.
    return binding.SendT2(handle, request.data(), reply.data(), &status, &replyValue);
}

std::int32_t DriverDone(std::uint8_t type, std::uint32_t& handle) {
    if (!IsKnownType(type) || binding.Done == nullptr) {
        return kCodeNoDriverOperation;
    }
    // The handle goes by pointer because `_Done` may change it. The unload follows whatever
    // `_Done` returns.
    const std::int32_t result = binding.Done(&handle);
    UnloadLibrary();
    return result;
}

std::int32_t ErrorText(std::uint8_t type, std::uint32_t code, TextBuffer& text) {
    // A code of 100 or more is worded from the table regardless of the type, so it still has a
    // text after a failed load has unloaded everything.
    if (code < kCodeLibraryNotLoaded) {
        if (!IsKnownType(type) || binding.Error == nullptr) {
            return kCodeNoDriverOperation;
        }
        return binding.Error(static_cast<std::int32_t>(code), text.data());
    }
    // The buffer is filled and 0 is returned even for the unknown-code text.
    StringToBuffer(LibraryCodeText(code), text);
    return 0;
}

} // namespace ostrevan
