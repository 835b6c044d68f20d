// The one source of the seven driver libraries. Compile definitions choose the
// library:
//   KXD_BASE       the base name of the exports (KXDCOM, KXD204, ...)
//   KXD_KIND       KXD_KIND_COM, KXD_KIND_MODBUS, KXD_KIND_CARD_VALUE, KXD_KIND_CARD,
//                  KXD_KIND_LAN or KXD_KIND_CARD_RECORD
// The kind fixes the forms of _Init, _SetConfig and _Send and what stands behind them.
#include "driver/KxdApi.h"
#include "driver/ParamText.h"
#include "kxd/Connections.h"
#include "kxd/ErrorTexts.h"
#include "kxd/LanBackend.h"
#include "kxd/SerialBackend.h"
#include "text/Cp1250.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <type_traits>

// The values are distinct, so the preprocessor's KXD_KIND comparisons pick exactly one kind;
// KXD_IS_CARD below groups the three kinds that open a card bus.
#define KXD_KIND_COM 1
#define KXD_KIND_MODBUS 2
#define KXD_KIND_CARD_VALUE 3
#define KXD_KIND_CARD 4
#define KXD_KIND_LAN 5
#define KXD_KIND_CARD_RECORD 6

#if !defined(KXD_BASE) || !defined(KXD_KIND)
#error "KXD_BASE and KXD_KIND must be defined"
#endif
#define KXD_IS_CARD                                                                                \
    (KXD_KIND == KXD_KIND_CARD_VALUE || KXD_KIND == KXD_KIND_CARD ||                               \
     KXD_KIND == KXD_KIND_CARD_RECORD)
#if KXD_IS_CARD
#include "kxd/CardBus.h"
#endif

// Two levels so that KXD_BASE is expanded before pasting or stringizing: with KXD_BASE=KXDCOM,
// KXD_OP(_Init) becomes KXDCOM_Init and KXD_TEXT(KXD_BASE) becomes "KXDCOM", where one level would
// give KXD_BASE_Init.
#define KXD_PASTE2(a, b) a##b
#define KXD_PASTE(a, b) KXD_PASTE2(a, b)
#define KXD_OP(op) KXD_PASTE(KXD_BASE, op)
#define KXD_TEXT2(a) #a
#define KXD_TEXT(a) KXD_TEXT2(a)

namespace {

using namespace ostrevan::kxd;
namespace code = ostrevan::code;
namespace kxd = ostrevan::kxd;

constexpr bool kModbusForm = KXD_KIND == KXD_KIND_MODBUS;

// The program calls from one thread, but nothing forbids another caller; the table and
// each exchange are guarded so two callers cannot tear a connection.
std::mutex gLock;
// A function-local static, built on first use; every use of it below happens while gLock is held.
Connections& Open() {
    static Connections connections;
    return connections;
}

// A program reads at most 100 slots of a text, the ending zero included.
constexpr std::size_t kTextSlotsWithText = code::kMostTextCharacters;

// Only the low byte of each slot is sent, so a slot holding 0x1A5 carries 0xA5.
std::uint8_t SlotByte(KxdSlot slot) {
    return static_cast<std::uint8_t>(slot & 0xFF);
}

// Cannot fail once a backend exists; callers hold gLock, which Connections relies on since it has
// no lock of its own.
std::int32_t Register(std::uint32_t* handle, std::unique_ptr<Backend> backend) {
    *handle = Open().Add(std::move(backend));
    return code::kOk;
}

// The device that last failed to open, for the _Error text of its code: _Error gets only the
// code. Guarded by gLock.
DeviceFault& LastDeviceFault() {
    static DeviceFault fault;
    return fault;
}

// The port number is cut to its low 16 bits; on failure SerialBackend::Open leaves the code in
// error and the device's details in LastDeviceFault for a later _Error.
[[maybe_unused]] std::int32_t OpenCom(std::uint32_t* handle, std::int32_t port, Protocol protocol) {
    int error = code::kOk;
    auto backend = SerialBackend::Open(static_cast<std::uint32_t>(port) & 0xFFFF, protocol, error,
                                       LastDeviceFault());
    if (!backend) {
        return error;
    }
    return Register(handle, std::make_unique<SerialBackend>(std::move(*backend)));
}

#if KXD_IS_CARD
// A card bus that cannot be set up is reported as kBadParameter, whatever the reason.
std::int32_t OpenCard(std::uint32_t* handle, const std::string& storeName) {
    auto backend = OpenCardBus(storeName);
    if (!backend) {
        return code::kBadParameter;
    }
    return Register(handle, std::move(backend));
}
#endif

// A params block whose text cannot be unpacked is reported as a bad IP address before any socket
// is tried; params[1] and params[2] go to LanBackend::Open as they are.
[[maybe_unused]] std::int32_t OpenLan(std::uint32_t* handle, const KxdSlot* params) {
    const char* ip = ostrevan::UnpackParamText(params);
    if (ip == nullptr) {
        return code::kBadIpAddress;
    }
    int error = code::kOk;
    auto backend = LanBackend::Open(ip, static_cast<std::uint32_t>(params[1]),
                                    static_cast<std::uint32_t>(params[2]), error);
    if (!backend) {
        return error;
    }
    return Register(handle, std::make_unique<LanBackend>(std::move(*backend)));
}

// The card memory name for a card at a base address: with KXD_BASE=KXD204 and base 0x300 it is
// "KXD204-300h". The base is masked to 16 bits, so -1 gives FFFF.
[[maybe_unused]] std::string IsaStoreName(std::int32_t base) {
    char name[32];
    std::snprintf(name, sizeof name, "%s-%03Xh", KXD_TEXT(KXD_BASE),
                  static_cast<unsigned>(base) & 0xFFFFu);
    return name;
}

// Which fields take effect, and which values are refused, is up to the backend; this only finds
// the connection under the lock.
std::int32_t SetConfig(std::uint32_t handle, const LinkConfig& config) {
    std::lock_guard lock(gLock);
    Backend* backend = Open().Find(handle);
    return backend == nullptr ? code::kBadHandle : backend->SetConfig(config);
}

} // namespace

KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_Version)() {
    return 0x0300;
}

#if KXD_KIND == KXD_KIND_COM || KXD_KIND == KXD_KIND_MODBUS || KXD_KIND == KXD_KIND_CARD_VALUE
// The value form: param0 is a COM number for the two serial kinds and a card base address for the
// card-value kind.
KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_Init)(std::uint32_t* handle, std::int32_t param0) {
    if (handle == nullptr) {
        return code::kBadParameter;
    }
    std::lock_guard lock(gLock);
#if KXD_KIND == KXD_KIND_COM
    return OpenCom(handle, param0, Protocol::Torlink2);
#elif KXD_KIND == KXD_KIND_MODBUS
    return OpenCom(handle, param0, Protocol::ModbusRtu);
#else
    return OpenCard(handle, IsaStoreName(param0));
#endif
}
#elif KXD_KIND == KXD_KIND_CARD
KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_Init)(std::uint32_t* handle) {
    if (handle == nullptr) {
        return code::kBadParameter;
    }
    std::lock_guard lock(gLock);
    // The card memory is named by the base name alone, since this kind takes no parameter.
    return OpenCard(handle, KXD_TEXT(KXD_BASE));
}
#else
KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_Init)(std::uint32_t* handle, KxdSlot* params) {
    if (handle == nullptr || params == nullptr) {
        return code::kBadParameter;
    }
    std::lock_guard lock(gLock);
#if KXD_KIND == KXD_KIND_LAN
    return OpenLan(handle, params);
#else
    // Channels 0 to 3 name the memories EUART1 to EUART4: channel 2 gives "<base>-EUART3".
    const std::int32_t channel = params[3];
    if (channel < 0 || channel > 3) {
        return code::kBadParameter;
    }
    return OpenCard(handle,
                    std::string(KXD_TEXT(KXD_BASE)) + "-EUART" + std::to_string(channel + 1));
#endif
}
#endif

#if KXD_KIND == KXD_KIND_MODBUS
KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_SetConfig)(std::uint32_t handle, std::uint32_t rate,
                                                    std::uint32_t timeout, std::uint32_t constant,
                                                    std::uint32_t parity) {
    // constant and parity are stored as given; the backend decides what the values mean.
    return SetConfig(handle, LinkConfig{rate, timeout, constant, parity});
}

KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_GetConfig)(std::uint32_t handle, std::uint32_t* rate,
                                                    std::uint32_t* timeout, std::uint32_t* constant,
                                                    std::uint32_t* parity) {
    // The handle is checked before the pointers, so an unknown handle gives kBadHandle even when
    // an output pointer is null.
    std::lock_guard lock(gLock);
    const Backend* backend = Open().Find(handle);
    if (backend == nullptr) {
        return code::kBadHandle;
    }
    if (rate == nullptr || timeout == nullptr || constant == nullptr || parity == nullptr) {
        return code::kBadParameter;
    }
    *rate = backend->Config().baud;
    *timeout = backend->Config().timeoutMs;
    *constant = backend->Config().constant;
    *parity = backend->Config().parityCode;
    return code::kOk;
}

// Whenever the indicator is not 0 the result is not 0 either, so a failed exchange can
// never pass for a successful one.
KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_Send)(std::uint32_t handle, KxdSlot* request,
                                               std::int32_t requestCount, KxdSlot* reply,
                                               std::int32_t* replyCount, std::int32_t* indicator) {
    std::int32_t result = code::kOk;
    std::vector<std::uint8_t> frame;
    if (request == nullptr || reply == nullptr || replyCount == nullptr || indicator == nullptr ||
        requestCount < 7 || requestCount > kKxdBufferSlots - 2) {
        result = code::kBadParameter;
    } else {
        // The bytes are gathered before the lock; only the lookup and the exchange run under
        // gLock.
        std::vector<std::uint8_t> bytes;
        for (std::int32_t i = 0; i < requestCount; ++i) {
            bytes.push_back(SlotByte(request[i]));
        }
        std::lock_guard lock(gLock);
        Backend* backend = Open().Find(handle);
        result = backend == nullptr ? code::kBadHandle : backend->SendModbus(bytes, frame);
    }
    // indicator and replyCount are set whenever they are not null, even when another pointer
    // failed the check, so indicator always carries the same code as the result.
    if (indicator != nullptr) {
        *indicator = result;
    }
    if (replyCount != nullptr) {
        *replyCount = 0;
    }
    if (result != code::kOk || reply == nullptr || replyCount == nullptr) {
        return result;
    }
    // The reply is cut to kKxdBufferSlots, the most the caller's buffer is taken to hold.
    const std::size_t n = std::min<std::size_t>(frame.size(), kKxdBufferSlots);
    for (std::size_t i = 0; i < n; ++i) {
        reply[i] = frame[i];
    }
    *replyCount = static_cast<std::int32_t>(n);
    return code::kOk;
}
#else
KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_SetConfig)(std::uint32_t handle, std::uint32_t rate,
                                                    std::uint32_t timeout, std::uint32_t constant) {
    return SetConfig(handle, LinkConfig{rate, timeout, constant, 0});
}

KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_GetConfig)(std::uint32_t handle, std::uint32_t* rate,
                                                    std::uint32_t* timeout,
                                                    std::uint32_t* constant) {
    std::lock_guard lock(gLock);
    const Backend* backend = Open().Find(handle);
    if (backend == nullptr) {
        return code::kBadHandle;
    }
    if (rate == nullptr || timeout == nullptr || constant == nullptr) {
        return code::kBadParameter;
    }
    *rate = backend->Config().baud;
    *timeout = backend->Config().timeoutMs;
    *constant = backend->Config().constant;
    return code::kOk;
}

KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_Send)(std::uint32_t handle, KxdSlot* request,
                                               KxdSlot* reply, std::int32_t* status,
                                               std::int32_t* replyValue) {
    if (request == nullptr || reply == nullptr || status == nullptr || replyValue == nullptr) {
        return code::kBadParameter;
    }
    // Slot layout: 0 address, 1 command, 2 parameter, then the data bytes from slot 3, each cut to
    // its low byte.
    Request r;
    r.address = SlotByte(request[0]);
    r.command = SlotByte(request[1]);
    r.param = SlotByte(request[2]);
    for (std::size_t i = 0; i < r.data.size(); ++i) {
        r.data[i] = SlotByte(request[3 + i]);
    }
    Reply answer;
    // Stays kBadHandle when the handle finds no connection.
    std::int32_t result = code::kBadHandle;
    {
        std::lock_guard lock(gLock);
        if (Backend* backend = Open().Find(handle)) {
            result = backend->SendTorlink2(r, answer);
        }
    }
    // On failure the code goes to status as well, replyValue is zeroed, and reply is left
    // untouched.
    if (result != code::kOk) {
        *status = result;
        *replyValue = 0;
        return result;
    }
    *status = answer.status;
    *replyValue = answer.value;
    // Every byte of answer.bytes is copied, so reply must hold that many slots.
    for (std::size_t i = 0; i < answer.bytes.size(); ++i) {
        reply[i] = answer.bytes[i];
    }
    return code::kOk;
}
#endif

KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_Done)(std::uint32_t* handle) {
    if (handle == nullptr) {
        return code::kBadParameter;
    }
    std::lock_guard lock(gLock);
    // The handle is zeroed only after its connection is removed; an unknown handle is left as it
    // was passed.
    if (!Open().Remove(*handle)) {
        return code::kBadHandle;
    }
    *handle = 0;
    return code::kOk;
}

KXD_EXPORT std::int32_t KXD_CALL KXD_OP(_Error)(std::int32_t errorCode, KxdSlot* text) {
    if (text == nullptr) {
        return code::kBadParameter;
    }
    std::string utf8;
    {
        // Built under the lock because LastDeviceFault is written by opens and exchanges.
        std::lock_guard lock(gLock);
        utf8 =
            kxd::ErrorTextUtf8(errorCode, kxd::WordingFor(KXD_TEXT(KXD_BASE)), LastDeviceFault());
    }
    const std::string bytes = ostrevan::text::EncodeCp1250(utf8);
    std::size_t i = 0;
    // DeviceFaultText counts each character as one byte in the code page, so cutting by byte count
    // keeps to its limit; the ending zero goes in the slot after the last byte copied, at index
    // kTextSlotsWithText at most.
    for (; i < bytes.size() && i < kTextSlotsWithText; ++i) {
        text[i] = static_cast<std::uint8_t>(bytes[i]);
    }
    text[i] = 0;
    return code::kOk;
}

// Each export has exactly the signature the program's pointer types expect.
static_assert(std::is_same_v<decltype(&KXD_OP(_Version)), KxdVersionFn>);
static_assert(std::is_same_v<decltype(&KXD_OP(_Done)), KxdDoneFn>);
static_assert(std::is_same_v<decltype(&KXD_OP(_Error)), KxdErrorFn>);
#if KXD_KIND == KXD_KIND_MODBUS
static_assert(std::is_same_v<decltype(&KXD_OP(_SetConfig)), KxdSetConfigMbFn>);
static_assert(std::is_same_v<decltype(&KXD_OP(_GetConfig)), KxdGetConfigMbFn>);
static_assert(std::is_same_v<decltype(&KXD_OP(_Send)), KxdSendMbFn>);
#else
static_assert(std::is_same_v<decltype(&KXD_OP(_SetConfig)), KxdSetConfigT2Fn>);
static_assert(std::is_same_v<decltype(&KXD_OP(_GetConfig)), KxdGetConfigT2Fn>);
static_assert(std::is_same_v<decltype(&KXD_OP(_Send)), KxdSendT2Fn>);
#endif
#if KXD_KIND == KXD_KIND_CARD
// The card kind's _Init takes only the handle, the LAN and card-record kinds take a record, and
// the remaining kinds take a single value, matching the three _Init forms above.
static_assert(std::is_same_v<decltype(&KXD_OP(_Init)), KxdInitHandleFn>);
#elif KXD_KIND == KXD_KIND_LAN || KXD_KIND == KXD_KIND_CARD_RECORD
static_assert(std::is_same_v<decltype(&KXD_OP(_Init)), KxdInitRecordFn>);
#else
static_assert(std::is_same_v<decltype(&KXD_OP(_Init)), KxdInitValueFn>);
#endif
