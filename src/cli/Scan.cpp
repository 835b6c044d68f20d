#include "cli/Scan.h"

#include "cli/CliConnection.h"
#include "driver/KXDxxx.h"
#include "driver/ResultCodes.h"
#include "platform/Console.h"
#include "transaction/Commands.h"
#include "transaction/LinkSettings.h"
#include "transaction/Transact.h"
#include "wire/LineTiming.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace ostrevan::cli {

namespace {

// Bytes of one exchange on the line: a request and its reply; on Modbus RTU each after the
// silence before a frame.
constexpr std::uint32_t kTorlink2Bytes =
    wire::torlink2::kRequestLength + wire::torlink2::kReplyLength;
constexpr std::uint32_t kModbusBytes = wire::modbus::kRequestLength + wire::modbus::kReplyLength;
constexpr std::uint32_t kModbusSilenceHalfChars = 2 * wire::kSilenceHalfCharacters;

// The commonest rates first (9600 Bd is the factory setting), the slowest last.
constexpr std::array<std::uint32_t, kRateCount> kScanOrder{9600, 19200, 38400, 57600, 115200,
                                                           4800, 2400,  1200,  600};

std::string VariantNote(const ScanVariant& variant) {
    const std::string protocol = ProtocolLabel(variant.Protocol);
    return variant.Protocol == kTorlink2Protocol ? protocol
                                                 : protocol + " " + ParityLabel(variant.Parity);
}

bool IsLine(std::uint8_t type) {
    return type == kInterfaceCom || type == kInterfaceModbusCom || type == kInterfaceLan;
}

// A status with which a module refuses what it heard: a Modbus exception, or a refusal of
// its own (wire/Request.h). Such a module answers, only not with its name.
bool IsRefusal(std::uint8_t status) {
    constexpr std::array<int, 6> exceptions{
        code::kModbusIllegalFunction, code::kModbusIllegalData,   code::kModbusException,
        code::kModbusIllegalAddress,  code::kModbusDeviceFailure, code::kModbusDeviceBusy};
    constexpr int kFirstModuleStatus = 20;
    constexpr int kLastModuleStatus = 26;
    return std::find(exceptions.begin(), exceptions.end(), status) != exceptions.end() ||
           (status >= kFirstModuleStatus && status <= kLastModuleStatus);
}

// One open connection of a pass, and the late replies its exchanges reported.
class PassLink {
public:
    PassLink(std::uint8_t type, std::uint32_t handle) : type_(type), handle_(handle) {}

    // One identification request. A late reply reported on the way is noted; when the
    // library held this request back for it, the request is sent again.
    std::uint8_t Ask(std::uint8_t address, std::uint8_t param, IdentPart& part) {
        for (;;) {
            std::uint8_t d1 = 0;
            std::uint8_t status = 0;
            ReplyBuffer reply{};
            part.fill(0);
            Transact(type_, handle_, address, command::kIdentify, param, d1, part[0], part[1],
                     part[2], part[3], status, reply);
            if (status != code::kLateReply) {
                return status;
            }
            late_.push_back(static_cast<std::uint8_t>(reply[1] & 0xFF));
            if ((reply[0] & 0xFF) != 0) {
                return code::kTimeout; // this request went out and got no answer in time
            }
        }
    }

    // The same line with another time-out: 0 or the library's code.
    std::int32_t SetTimeout(std::uint32_t rate, std::uint8_t parity, std::uint32_t timeoutMs) {
        return DriverSetConfig(type_, handle_, rate, timeoutMs,
                               static_cast<std::uint32_t>(code::kScanConstant), ParityCode(parity));
    }

    // The addresses of late replies not yet taken, oldest first.
    std::vector<std::uint8_t> TakeLate() { return std::exchange(late_, {}); }
    std::uint8_t Type() const { return type_; }

private:
    std::uint8_t type_;
    std::uint32_t handle_;
    std::vector<std::uint8_t> late_;
};

// What one attempt found at an address.
enum class Outcome { Silent, Found, Gone };

class PassRun {
public:
    PassRun(PassLink& link, ScanResult& result, std::uint32_t rate, const ScanVariant& variant)
        : link_(link), result_(result), rate_(rate), variant_(variant) {}

    // Asks the address for the first part of its name; an answer, or a refusal, lists it.
    Outcome Attempt(std::uint8_t address, bool late) {
        IdentPart part{};
        const std::uint8_t status = link_.Ask(address, command::kIdentifyNameLow, part);
        if (status == 0 || IsRefusal(status)) {
            List(address, status, part, late);
            return Outcome::Found;
        }
        if (status == code::kDeviceDisconnected) {
            return Gone(status);
        }
        return Outcome::Silent;
    }

    // An address whose late reply showed a module there: asked again with the connection's
    // own time-out, and listed whatever it answers now.
    Outcome AskAgain(std::uint8_t address) {
        const Outcome outcome = Attempt(address, true);
        if (outcome != Outcome::Silent) {
            return outcome;
        }
        List(address, code::kTimeout, {}, true);
        return Outcome::Found;
    }

    bool Listed(std::uint8_t address) const {
        return std::any_of(result_.Found.begin() + first_, result_.Found.end(),
                           [&](const FoundModule& found) { return found.Address == address; });
    }

    // The connection failed under the pass (its device went away): the scan ends.
    Outcome Gone(std::int32_t code) {
        result_.ConnectionFailed = true;
        result_.Error = CodeText(link_.Type(), code);
        return Outcome::Gone;
    }

private:
    void List(std::uint8_t address, std::uint8_t status, const IdentPart& nameLow, bool late) {
        FoundModule found;
        found.Address = address;
        found.Rate = rate_;
        found.Variant = variant_;
        found.Late = late;
        if (status == 0) {
            IdentPart nameHigh{};
            IdentPart version{};
            found.Identified = link_.Ask(address, command::kIdentifyNameHigh, nameHigh) == 0 &&
                               link_.Ask(address, command::kIdentifyVersion, version) == 0;
            if (found.Identified) {
                found.Identity = IdentityFromParts(nameLow, nameHigh, version);
            }
        } else if (IsRefusal(status)) {
            found.Refusal = status;
            found.RefusalText = CodeText(link_.Type(), status);
        }
        result_.Found.push_back(std::move(found));
    }

    PassLink& link_;
    ScanResult& result_;
    std::uint32_t rate_;
    ScanVariant variant_;
    std::ptrdiff_t first_ = static_cast<std::ptrdiff_t>(result_.Found.size());
};

// Opens the pass's connection: the attempt's time-out, searching. 0 or the library's code,
// with the words in the result's Error (and, when the connection did not open, DriverInit's
// code and text in InitCode and InitText).
std::int32_t OpenPass(TData& data, std::uint32_t rate, const ScanVariant& variant,
                      std::uint32_t timeoutMs, std::uint32_t& handle, ScanResult& result) {
    // The LAN converter takes its time-out when the connection opens, the COM libraries
    // with the line settings; both get the attempt's own.
    FillDriverParams(data, timeoutMs);
    std::int32_t code = DriverInit(variant.Type, handle, data.DriverParams);
    if (code == 0) {
        code = DriverSetConfig(variant.Type, handle, rate, timeoutMs,
                               static_cast<std::uint32_t>(code::kScanConstant),
                               ParityCode(variant.Parity));
        if (code != 0) {
            result.Error = "Chyba inicializace připojení - " + CodeText(variant.Type, code);
            DriverDone(variant.Type, handle);
        }
    } else {
        result.InitCode = code;
        result.InitText = CodeText(variant.Type, code);
        result.Error = "Chyba inicializace připojení - " + result.InitText;
    }
    return code;
}

} // namespace

std::uint32_t LineTimeMs(std::uint32_t rate, const ScanVariant& variant) {
    const std::uint32_t bits =
        variant.Protocol == 1 ? wire::kModbusBitsPerCharacter : wire::kTorlink2BitsPerCharacter;
    const std::uint64_t halfChars = variant.Protocol == 1
                                        ? 2ULL * kModbusBytes + kModbusSilenceHalfChars
                                        : 2ULL * kTorlink2Bytes;
    const std::uint64_t bitTimesMs = halfChars * bits * 1000; // in half-bit milliseconds
    const std::uint64_t divisor = 2ULL * rate;
    return static_cast<std::uint32_t>((bitTimesMs + divisor - 1) / divisor);
}

std::uint32_t AttemptTimeoutMs(std::uint32_t rate, const ScanVariant& variant,
                               std::uint32_t marginMs) {
    return std::max<std::uint32_t>(1, LineTimeMs(rate, variant) + marginMs);
}

bool MakeScanPlan(const CliOptions& options, const TData& data, ScanPlan& plan,
                  std::string& error) {
    plan = ScanPlan{};
    if (!options.Rates.empty()) {
        plan.Rates = options.Rates;
    } else if (options.Rate) {
        plan.Rates = {*options.Rate};
    } else {
        plan.Rates.assign(kScanOrder.begin(), kScanOrder.end());
    }
    plan.FirstAddress = options.FirstAddress;
    plan.LastAddress = options.LastAddress;
    if (options.Address) {
        plan.FirstAddress = plan.LastAddress = *options.Address;
    }
    plan.MarginMs = options.MarginMs;

    const std::uint8_t type = data.InterfaceType;
    const bool com = type == kInterfaceCom || type == kInterfaceModbusCom;
    const bool torlink2 = !options.Protocol || *options.Protocol == 0;
    const bool modbus = com && (!options.Protocol || *options.Protocol == 1);
    if (!torlink2 && !modbus) {
        error = "Protokol Modbus RTU je jen na standardním COM portu.";
        return false;
    }
    if (torlink2) {
        plan.Variants.push_back({com ? kInterfaceCom : type, 0, 2});
    }
    if (modbus) {
        for (std::uint8_t parity = 0; parity < kParityCount; ++parity) {
            if (!options.Parity || *options.Parity == parity) {
                plan.Variants.push_back({kInterfaceModbusCom, 1, parity});
            }
        }
    }
    return true;
}

std::uint32_t ConnectionTimeoutMs(const TData& data, std::uint8_t type, std::uint32_t rate) {
    if (type == kInterfaceLan) {
        return std::max(data.UdpTimeout, kLowestUdpTimeout);
    }
    return TimeoutForRate(static_cast<std::uint8_t>(IndexFromRate(rate)));
}

std::uint64_t SilentScanMs(const ScanPlan& plan, const TData& data) {
    const auto addresses = static_cast<std::uint64_t>(plan.LastAddress - plan.FirstAddress + 1);
    std::uint64_t total = 0;
    for (const std::uint32_t rate : plan.Rates) {
        for (const ScanVariant& variant : plan.Variants) {
            const std::uint32_t attempt = AttemptTimeoutMs(rate, variant, plan.MarginMs);
            const std::uint32_t own = ConnectionTimeoutMs(data, variant.Type, rate);
            total += addresses * attempt;
            if (plan.WaitForLateReplies && IsLine(variant.Type) && own > attempt) {
                total += own - attempt;
            }
        }
    }
    return total;
}

namespace {

using Clock = std::chrono::steady_clock;

// One rate with one variant over its open connection: every address of the plan, the wait for
// late replies at the end, and the modules that answered late asked again.
class Pass {
public:
    Pass(PassLink& link, ScanResult& result, const ScanPlan& plan, const ScanPass& pass,
         std::uint32_t ownMs)
        : link_(link), result_(result), plan_(plan), pass_(pass), ownMs_(ownMs),
          run_(link, result, pass.Rate, pass.Variant),
          closing_(plan.WaitForLateReplies && IsLine(pass.Variant.Type) && ownMs > pass.TimeoutMs) {
    }

    // False when the scan is to end: a stop, or the device gone.
    bool Run(long& attempts, const ScanProgress& progress) {
        return AskEveryAddress(attempts, progress) && WaitForLateReplies() && AskLateAgain();
    }

private:
    bool Stopped() {
        result_.Interrupted = result_.Interrupted || platform::StopRequested();
        return result_.Interrupted;
    }

    bool AskEveryAddress(long& attempts, const ScanProgress& progress) {
        const std::string note = std::to_string(pass_.Rate) + " Bd, " + VariantNote(pass_.Variant);
        for (int address = plan_.FirstAddress; address <= plan_.LastAddress; ++address) {
            if (Stopped()) {
                return false;
            }
            ++result_.Attempts;
            ++attempts;
            if (progress) {
                progress(result_.Attempts, plan_.Attempts(),
                         note + ", adresa " + std::to_string(address) + ", nalezeno " +
                             std::to_string(result_.Found.size()));
            }
            result_.ModbusBroadcastAsked =
                result_.ModbusBroadcastAsked || (pass_.Variant.Protocol == 1 && address == 0);
            // The last address waits as long as the connection would, so that every late
            // reply has had its time when the pass ends.
            const bool last = closing_ && address == plan_.LastAddress;
            if (last && !OwnTimeout()) {
                return false;
            }
            lastOutcome_ = run_.Attempt(static_cast<std::uint8_t>(address), false);
            if (lastOutcome_ == Outcome::Gone) {
                return false;
            }
            if (lastOutcome_ == Outcome::Silent && !last) {
                lastSilence_ = Clock::now();
            }
        }
        return true;
    }

    // A last address that answered ended the wait early: the rest of it, then one request
    // that takes the late replies reported meanwhile.
    bool WaitForLateReplies() {
        if (!closing_ || lastOutcome_ != Outcome::Found || !lastSilence_) {
            return true;
        }
        std::this_thread::sleep_until(*lastSilence_ +
                                      std::chrono::milliseconds(ownMs_ - pass_.TimeoutMs));
        IdentPart part{};
        const std::uint8_t status = link_.Ask(static_cast<std::uint8_t>(plan_.LastAddress),
                                              command::kIdentifyNameLow, part);
        if (status == code::kDeviceDisconnected) {
            run_.Gone(status);
            return false;
        }
        return true;
    }

    // Each module that answered late, asked again with the connection's own time-out; an
    // answer to that may report further late replies.
    bool AskLateAgain() {
        for (auto late = link_.TakeLate(); !late.empty(); late = link_.TakeLate()) {
            for (const std::uint8_t address : late) {
                if (Stopped()) {
                    return false;
                }
                if (run_.Listed(address)) {
                    continue;
                }
                if (!OwnTimeout() || run_.AskAgain(address) == Outcome::Gone) {
                    return false;
                }
            }
        }
        return true;
    }

    // The rest of the pass waits the connection's own time-out.
    bool OwnTimeout() {
        if (ownTimeout_) {
            return true;
        }
        const std::int32_t set = link_.SetTimeout(pass_.Rate, pass_.Variant.Parity, ownMs_);
        if (set != 0) {
            run_.Gone(set);
            return false;
        }
        ownTimeout_ = true;
        return true;
    }

    PassLink& link_;
    ScanResult& result_;
    const ScanPlan& plan_;
    const ScanPass& pass_;
    std::uint32_t ownMs_;
    PassRun run_;
    bool closing_;
    bool ownTimeout_ = false;
    Outcome lastOutcome_ = Outcome::Silent;
    // When the last attempt that got no answer ended: a late reply to it may come until the
    // connection's own time-out has passed since its request went out.
    std::optional<Clock::time_point> lastSilence_;
};

// One rate with one variant. False when the scan is to end: a stop, or a connection that
// failed.
bool RunPass(TData& data, const ScanPlan& plan, std::uint32_t rate, const ScanVariant& variant,
             ScanResult& result, const ScanProgress& progress) {
    ScanPass pass{rate, variant, AttemptTimeoutMs(rate, variant, plan.MarginMs), 0};
    data.InterfaceType = variant.Type;
    data.BaudRate = rate;
    data.Parity = variant.Parity;
    std::uint32_t handle = 0;
    if (OpenPass(data, rate, variant, pass.TimeoutMs, handle, result) != 0) {
        result.ConnectionFailed = true;
        return false;
    }
    PassLink link(variant.Type, handle);
    long attempts = 0;
    const bool goOn = Pass(link, result, plan, pass, ConnectionTimeoutMs(data, variant.Type, rate))
                          .Run(attempts, progress);
    DriverDone(variant.Type, handle);
    pass.Attempts = attempts;
    result.Passes.push_back(pass);
    return goOn;
}

} // namespace

ScanResult RunScan(TData& data, const ScanPlan& plan, const ScanProgress& progress) {
    ScanResult result;
    for (const std::uint32_t rate : plan.Rates) {
        for (const ScanVariant& variant : plan.Variants) {
            if (platform::StopRequested()) {
                result.Interrupted = true;
                return result;
            }
            if (!RunPass(data, plan, rate, variant, result, progress)) {
                return result;
            }
        }
    }
    return result;
}

} // namespace ostrevan::cli
