#include "cli/Scan.h"

#include "cli/CliConnection.h"
#include "driver/KXDxxx.h"
#include "platform/Console.h"
#include "transaction/Commands.h"
#include "transaction/LinkSettings.h"

#include <algorithm>
#include <array>

namespace ostrevan::cli {

namespace {

// Bytes of one exchange on the line. Torlink-2: an 11-byte request and a 13-byte reply, 8N1.
// Modbus RTU: a 14-byte request and a 14-byte reply, each after 3.5 characters of silence,
// every character 11 bits (8 data bits, the parity bit or a second stop bit, a stop bit).
constexpr std::uint32_t kTorlink2Bytes = 11 + 13;
constexpr std::uint32_t kModbusBytes = 14 + 14;
constexpr std::uint32_t kModbusSilenceHalfChars = 2 * 7; // 2 x 3.5 characters, in halves
constexpr std::uint32_t kTorlink2BitsPerByte = 10;
constexpr std::uint32_t kModbusBitsPerByte = 11;

// The commonest rates first (9600 Bd is the factory setting), the slowest last.
constexpr std::array<std::uint32_t, kRateCount> kScanOrder{9600, 19200, 38400, 57600, 115200,
                                                           4800, 2400,  1200,  600};

std::string VariantNote(const ScanVariant& variant) {
    return variant.Protocol == 0 ? "Torlink-2"
                                 : std::string("Modbus RTU ") + ParityLabel(variant.Parity);
}

// The module answered the first identification request: the other two complete its name.
FoundModule Complete(std::uint8_t type, std::uint32_t handle, std::uint8_t address,
                     const IdentPart& nameLow) {
    FoundModule found;
    found.Address = address;
    IdentPart nameHigh{};
    IdentPart version{};
    found.Identified =
        RequestIdentPart(type, handle, address, command::kIdentifyNameHigh, nameHigh) == 0 &&
        RequestIdentPart(type, handle, address, command::kIdentifyVersion, version) == 0;
    if (found.Identified) {
        found.Identity = IdentityFromParts(nameLow, nameHigh, version);
    }
    return found;
}

} // namespace

std::uint32_t LineTimeMs(std::uint32_t rate, const ScanVariant& variant) {
    const std::uint32_t bits = variant.Protocol == 1 ? kModbusBitsPerByte : kTorlink2BitsPerByte;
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

ScanResult RunScan(TData& data, const ScanPlan& plan, const ScanProgress& progress) {
    ScanResult result;
    const long total = plan.Attempts();
    for (const std::uint32_t rate : plan.Rates) {
        for (const ScanVariant& variant : plan.Variants) {
            if (platform::StopRequested()) {
                result.Interrupted = true;
                return result;
            }
            ScanPass pass{rate, variant, AttemptTimeoutMs(rate, variant, plan.MarginMs), 0};
            data.InterfaceType = variant.Type;
            data.BaudRate = rate;
            data.Parity = variant.Parity;
            // The LAN converter takes its time-out when the connection opens, the COM
            // libraries with the line settings; both get the attempt's own.
            FillDriverParams(data, pass.TimeoutMs);
            std::uint32_t handle = 0;
            std::int32_t code = DriverInit(variant.Type, handle, data.DriverParams);
            if (code == 0) {
                code = DriverSetConfig(variant.Type, handle, rate, pass.TimeoutMs,
                                       kSetConfigConstant, ParityCode(variant.Parity));
                if (code != 0) {
                    TextBuffer words{};
                    ErrorText(variant.Type, static_cast<std::uint32_t>(code), words);
                    result.Error = "Chyba inicializace připojení - " + BufferToString(words);
                    DriverDone(variant.Type, handle);
                }
            } else {
                TextBuffer words{};
                ErrorText(variant.Type, static_cast<std::uint32_t>(code), words);
                result.InitCode = code;
                result.InitText = BufferToString(words);
                result.Error = "Chyba inicializace připojení - " + result.InitText;
            }
            if (code != 0) {
                result.ConnectionFailed = true;
                return result;
            }
            const std::string note = std::to_string(rate) + " Bd, " + VariantNote(variant);
            for (int address = plan.FirstAddress; address <= plan.LastAddress; ++address) {
                if (platform::StopRequested()) {
                    result.Interrupted = true;
                    break;
                }
                ++result.Attempts;
                ++pass.Attempts;
                if (progress) {
                    progress(result.Attempts, total,
                             note + ", adresa " + std::to_string(address) + ", nalezeno " +
                                 std::to_string(result.Found.size()));
                }
                const auto moduleAddress = static_cast<std::uint8_t>(address);
                IdentPart part{};
                if (RequestIdentPart(variant.Type, handle, moduleAddress, command::kIdentifyNameLow,
                                     part) != 0) {
                    continue;
                }
                result.Found.push_back(Complete(variant.Type, handle, moduleAddress, part));
                result.Found.back().Rate = rate;
                result.Found.back().Variant = variant;
            }
            DriverDone(variant.Type, handle);
            result.Passes.push_back(pass);
            if (result.Interrupted) {
                return result;
            }
        }
    }
    return result;
}

} // namespace ostrevan::cli
