// ostrevan-cli diagnose: why the configured link does not work. It opens the link as the
// other commands do and tells the causes apart by the library's code: no device or no
// permission, an adapter pulled out, silence, bytes that form no frame, an exception, or a
// module that answers. On silence and on bytes without a frame it looks for the module: the
// given address at every rate, protocol and parity first, which gives its verdict within
// seconds, then, saying first how long that takes, the whole bus at the configured rate (or
// at the rates of --rates, one after another) with every protocol and parity.
#include "cli/Command.h"
#include "cli/DeviceText.h"
#include "cli/Progress.h"
#include "cli/Scan.h"
#include "cli/TerminalText.h"
#include "transaction/LinkSettings.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace ostrevan::cli {

namespace {

enum class Cause {
    Answers,
    Device,
    Disconnected,
    Connection,
    Silence,
    NoValidFrame,
    Exception,
    Other
};

const char* CauseJsonName(Cause cause) {
    switch (cause) {
    case Cause::Answers:
        return "answers";
    case Cause::Device:
        return "device";
    case Cause::Disconnected:
        return "disconnected";
    case Cause::Connection:
        return "connection";
    case Cause::Silence:
        return "silence";
    case Cause::NoValidFrame:
        return "no_valid_frame";
    case Cause::Exception:
        return "exception";
    case Cause::Other:
        break;
    }
    return "other";
}

bool IsDeviceCode(std::int32_t failure) {
    return failure == code::kDeviceMissing || failure == code::kDeviceBusy ||
           failure == code::kDeviceNotPermitted;
}

bool IsExceptionCode(std::int32_t failure) {
    constexpr std::array<int, 6> exceptions{
        code::kModbusIllegalFunction, code::kModbusIllegalData,   code::kModbusException,
        code::kModbusIllegalAddress,  code::kModbusDeviceFailure, code::kModbusDeviceBusy};
    return std::find(exceptions.begin(), exceptions.end(), failure) != exceptions.end();
}

Cause CauseOf(const Connection::Failure& failure) {
    if (failure.At == Connection::Stage::Init) {
        return IsDeviceCode(failure.Code) ? Cause::Device : Cause::Connection;
    }
    if (failure.Code == code::kDeviceDisconnected) {
        return Cause::Disconnected;
    }
    if (failure.Code == code::kTimeout) {
        return Cause::Silence;
    }
    if (failure.Code == code::kNoValidFrame) {
        return Cause::NoValidFrame;
    }
    return IsExceptionCode(failure.Code) ? Cause::Exception : Cause::Other;
}

// The link as the settings have it, and as a module was found.
struct LinkView {
    std::uint8_t Address = 0;
    std::uint32_t Rate = 0;
    std::uint8_t Protocol = 0;
    std::uint8_t Parity = 2;
};

LinkView SettingsView(const TData& data) {
    const bool modbus = data.InterfaceType == kInterfaceModbusCom;
    return {data.ModuleAddress, data.BaudRate, static_cast<std::uint8_t>(modbus ? 1 : 0),
            static_cast<std::uint8_t>(modbus ? data.Parity : 2)};
}

LinkView FoundView(const FoundModule& found) {
    return {found.Address, found.Rate, found.Variant.Protocol, found.Variant.Parity};
}

std::string LinkText(const LinkView& link) {
    std::string text = std::to_string(link.Rate) + " Bd, " + ProtocolLabel(link.Protocol);
    if (link.Protocol == 1) {
        text += std::string(", parita ") + ParityLabel(link.Parity);
    }
    return text + ", adresa " + std::to_string(link.Address);
}

Json LinkJson(const LinkView& link) {
    return {{"address", link.Address},
            {"rate", link.Rate},
            {"protocol", ProtocolName(link.Protocol)},
            {"parity", link.Protocol == 1 ? Json(ParityName(link.Parity)) : Json(nullptr)}};
}

std::vector<std::string> Differences(const LinkView& found, const LinkView& settings) {
    std::vector<std::string> names;
    if (found.Rate != settings.Rate) {
        names.emplace_back("rate");
    }
    if (found.Protocol != settings.Protocol) {
        names.emplace_back("protocol");
    }
    if (found.Protocol == 1 && settings.Protocol == 1 && found.Parity != settings.Parity) {
        names.emplace_back("parity");
    }
    if (found.Address != settings.Address) {
        names.emplace_back("address");
    }
    return names;
}

// On Modbus RTU, 0 is the broadcast address (every module executes, none answers) and
// 248-255 are reserved: a link set to one of them never gets an answer.
std::string BroadcastText(const LinkView& link) {
    if (link.Protocol != 1 || (link.Address != 0 && link.Address < 248)) {
        return {};
    }
    return link.Address == 0 ? " Adresa 0 je u Modbus RTU adresa pro všechny moduly (broadcast): "
                               "požadavek na ni každý modul provede, ale žádný neodpoví."
                             : " Adresy 248-255 jsou u Modbus RTU vyhrazené: modul na nich "
                               "neodpovídá.";
}

std::string CauseText(Cause cause, const std::string& words, const LinkView& settings) {
    switch (cause) {
    case Cause::Device:
        return "Zařízení rozhraní nelze otevřít: " + words;
    case Cause::Disconnected:
        return "Spojení přerušeno: " + words;
    case Cause::Connection:
        return "Připojení nelze otevřít: " + words;
    case Cause::Silence:
        return "Na lince je ticho: modul neodpovídá (" + LinkText(settings) +
               "). Příčinou bývá zapojení (A/B, zakončení), napájení modulu, nebo adresa, "
               "kterou žádný modul nemá." +
               BroadcastText(settings);
    case Cause::NoValidFrame:
        return "Na lince jsou bajty, ale žádný platný rámec (" + LinkText(settings) +
               "): modul nejspíš vysílá jinou rychlostí nebo s jinou paritou.";
    case Cause::Exception:
        return "Modul odpovídá výjimkou Modbus: " + words;
    case Cause::Other:
    case Cause::Answers:
        break;
    }
    return "Identifikace modulu selhala: " + words;
}

struct Search {
    std::vector<FoundModule> Found;
    bool Interrupted = false;
    bool ConnectionFailed = false;
    std::string Error;
    bool AddressSilent = false;          // the address answered at no rate, protocol and parity
    std::vector<std::uint32_t> BusRates; // the rates the whole bus was searched at
    std::uint64_t BusEstimateMs = 0;
};

// Runs the plan one rate after another into the search, and stops after the first rate at
// which a module answers; true when it is to go on (nothing found, no stop, no failure).
bool RunByRate(TData& data, ScanPlan plan, Search& search, ProgressBar& bar) {
    const std::vector<std::uint32_t> rates = plan.Rates;
    for (const std::uint32_t rate : rates) {
        plan.Rates = {rate};
        const ScanResult result =
            RunScan(data, plan, [&bar](long done, long total, const std::string& note) {
                bar.Show(done, total, note);
            });
        search.Found.insert(search.Found.end(), result.Found.begin(), result.Found.end());
        search.Interrupted = result.Interrupted;
        search.ConnectionFailed = result.ConnectionFailed;
        search.Error = result.Error;
        if (!search.Found.empty() || result.Interrupted || result.ConnectionFailed) {
            return false;
        }
    }
    return true;
}

// "16 s", "1 min 5 s", "23 min": how long a search will take, for people.
std::string DurationText(std::uint64_t ms) {
    const std::uint64_t seconds = (ms + 999) / 1000;
    if (seconds < 60) {
        return std::to_string(seconds) + " s";
    }
    const std::uint64_t minutes = seconds / 60;
    if (minutes >= 10) {
        return std::to_string((seconds + 30) / 60) + " min";
    }
    return std::to_string(minutes) + " min " + std::to_string(seconds % 60) + " s";
}

std::string RatesText(const std::vector<std::uint32_t>& rates) {
    std::string text;
    for (const std::uint32_t rate : rates) {
        text += (text.empty() ? "" : ", ") + std::to_string(rate);
    }
    return text + " Bd";
}

// The given address at every rate (or those of --rates) with every protocol and parity: short
// attempts, so that the verdict comes within seconds. Then the whole bus (--addresses) at the
// configured rate, or at the rates of --rates, with every protocol and parity the interface
// carries.
Search SearchForModule(const CommandContext& context, const TData& settings, std::uint8_t address) {
    CliOptions wide = context.Options;
    wide.Rate.reset();
    wide.Parity.reset();
    wide.Protocol.reset();
    wide.Address = address;
    ScanPlan plan;
    std::string unused;
    TData data = settings;
    MakeScanPlan(wide, data, plan, unused);
    plan.WaitForLateReplies = false;
    Search search;
    ProgressBar bar(true);
    context.Err << "Hledám modul na adrese " << static_cast<int>(address)
                << " při všech rychlostech, protokolech a paritách...\n";
    if (!RunByRate(data, plan, search, bar)) {
        return search;
    }
    bar.Clear();
    search.AddressSilent = true;
    if (!context.Options.Json) {
        context.Out << "Modul na adrese " << static_cast<int>(address) << " neodpovídá "
                    << (plan.Rates.size() < kRateCount
                            ? "při " + RatesText(plan.Rates) + " s žádným protokolem ani paritou."
                            : std::string("při žádné rychlosti, protokolu ani paritě."))
                    << std::endl;
    }

    wide.Address.reset();
    wide.Rates = context.Options.Rates.empty() ? std::vector<std::uint32_t>{settings.BaudRate}
                                               : context.Options.Rates;
    MakeScanPlan(wide, data, plan, unused);
    search.BusRates = plan.Rates;
    search.BusEstimateMs = SilentScanMs(plan, data);
    context.Err << "Hledám modul na celé sběrnici (adresy " << plan.FirstAddress << "-"
                << plan.LastAddress << ") při " << RatesText(plan.Rates)
                << ", všemi protokoly a paritami; potrvá to asi "
                << DurationText(search.BusEstimateMs) << "...\n";
    RunByRate(data, plan, search, bar);
    return search;
}

struct Diagnosis {
    Cause FirstCause = Cause::Answers;
    std::int32_t Code = 0;
    std::string Words;
    std::string Device; // the path of a serial device that did not open
    std::string Message;
    LinkView Settings;
    ModuleIdentity Identity;
    Search Searched;
    bool SearchRun = false;
    std::uint64_t AllRatesEstimateMs = 0; // the whole bus at every rate, nothing answering
};

// The nine rates as --rates takes them, the slowest first.
std::string AllRatesText() {
    std::string text;
    for (int position = 0; position < kRateCount; ++position) {
        if (position > 0) {
            text += ',';
        }
        text += std::to_string(RateFromIndex(static_cast<std::uint8_t>(position)));
    }
    return text;
}

// How long the whole bus takes at every rate, with every protocol and parity.
std::uint64_t AllRatesMs(const CommandContext& context, const TData& settings) {
    CliOptions every = context.Options;
    every.Rate.reset();
    every.Rates.clear();
    every.Parity.reset();
    every.Protocol.reset();
    every.Address.reset();
    ScanPlan plan;
    std::string unused;
    MakeScanPlan(every, settings, plan, unused);
    return SilentScanMs(plan, settings);
}

std::string FoundLine(const FoundModule& found, const LinkView& settings) {
    std::string line = "Modul odpovídá při " + LinkText(FoundView(found));
    if (found.Identified) {
        line +=
            " (" + Trimmed(found.Identity.TypeName) + ", firmware " + found.Identity.Version + ")";
    }
    return line + "; nastavení uvádí " + LinkText(settings) + ".";
}

int ExitCodeOf(const Diagnosis& diagnosis) {
    if (diagnosis.FirstCause == Cause::Answers) {
        return kExitOk;
    }
    if (diagnosis.FirstCause == Cause::Exception) {
        return kExitModuleError;
    }
    if (diagnosis.FirstCause != Cause::Silence && diagnosis.FirstCause != Cause::NoValidFrame) {
        return kExitConnection; // the device, the connection, an adapter pulled out, ...
    }
    if (diagnosis.Searched.ConnectionFailed) {
        return kExitConnection;
    }
    if (diagnosis.Searched.Interrupted) {
        return kExitInterrupted;
    }
    return diagnosis.Searched.Found.empty() ? kExitNothingFound : kExitOtherSettings;
}

Json ModuleJson(const FoundModule& found, const LinkView& settings) {
    Json json = LinkJson(FoundView(found));
    json["identified"] = found.Identified;
    if (found.Identified) {
        json["type"] = Trimmed(found.Identity.TypeName);
        json["firmware"] = found.Identity.Version;
    }
    json["differences"] = Differences(FoundView(found), settings);
    return json;
}

void ReportJson(const CommandContext& context, const Diagnosis& diagnosis, int exitCode) {
    Json json{{"interrupted", diagnosis.Searched.Interrupted},
              {"cause", CauseJsonName(diagnosis.FirstCause)},
              {"code", diagnosis.Code},
              {"message", diagnosis.Message},
              {"settings", LinkJson(diagnosis.Settings)}};
    if (!diagnosis.Words.empty()) {
        json["library_text"] = diagnosis.Words;
    }
    if (!diagnosis.Device.empty()) {
        json["device"] = diagnosis.Device;
    }
    if (diagnosis.FirstCause == Cause::Answers) {
        json["type"] = Trimmed(diagnosis.Identity.TypeName);
        json["firmware"] = diagnosis.Identity.Version;
    }
    if (diagnosis.SearchRun) {
        Json found = Json::array();
        for (const FoundModule& module : diagnosis.Searched.Found) {
            found.push_back(ModuleJson(module, diagnosis.Settings));
        }
        json["search"] = {{"interrupted", diagnosis.Searched.Interrupted},
                          {"address_silent", diagnosis.Searched.AddressSilent},
                          {"bus_rates", diagnosis.Searched.BusRates},
                          {"bus_estimate_ms", diagnosis.Searched.BusEstimateMs},
                          {"found", found}};
        if (diagnosis.Searched.ConnectionFailed) {
            json["error"] = diagnosis.Searched.Error;
        }
    }
    PrintJson(context, exitCode, json);
}

// The cause's message stands before the search's own lines, printed when the search began.
void ReportText(const CommandContext& context, const Diagnosis& diagnosis) {
    if (!diagnosis.SearchRun) {
        context.Out << ForTerminalLines(diagnosis.Message) << "\n";
        return;
    }
    for (const FoundModule& found : diagnosis.Searched.Found) {
        context.Out << ForTerminal(FoundLine(found, diagnosis.Settings)) << "\n";
    }
    if (diagnosis.Searched.ConnectionFailed) {
        context.Out << "Hledání skončilo chybou: " << ForTerminal(diagnosis.Searched.Error)
                    << " (nalezeno modulů: " << diagnosis.Searched.Found.size() << ")\n";
    } else if (diagnosis.Searched.Interrupted) {
        context.Out << "Hledání přerušeno (Ctrl-C).\n";
    } else if (diagnosis.Searched.Found.empty()) {
        context.Out << (diagnosis.FirstCause == Cause::NoValidFrame
                            ? "Žádný modul neodpověděl platným rámcem. Zkuste jinou rychlost a "
                              "paritu (--rate, --parity), na lince může být i rušení.\n"
                            : "Žádný modul neodpověděl. Zkontrolujte zapojení (A/B, zakončení), "
                              "napájení modulu a zvolené rozhraní.\n");
        if (diagnosis.Searched.BusRates.size() < kRateCount) {
            context.Out << "Při všech devíti rychlostech hledá ostrevan-cli scan, nebo diagnose "
                           "s volbou --rates "
                        << AllRatesText() << "; potrvá to asi "
                        << DurationText(diagnosis.AllRatesEstimateMs) << ".\n";
        }
    }
}

} // namespace

int RunDiagnose(const CommandContext& context) {
    TData data;
    std::string error;
    if (!BuildData(context.Options, data, error)) {
        return Fail(context, kExitBadInput, error);
    }
    Diagnosis diagnosis;
    diagnosis.Settings = SettingsView(data);
    const TData settings = data;
    {
        Connection connection;
        if (connection.Open(data, error)) {
            diagnosis.Identity = connection.Identity();
            diagnosis.Message = "Modul odpovídá při nastavení (" + LinkText(diagnosis.Settings) +
                                "): " + Trimmed(diagnosis.Identity.TypeName) + ", firmware " +
                                diagnosis.Identity.Version + ".";
        } else {
            const Connection::Failure failure = connection.LastFailure();
            diagnosis.FirstCause = CauseOf(failure);
            diagnosis.Code = failure.Code;
            diagnosis.Words = connection.CodeText(static_cast<std::uint32_t>(failure.Code));
            std::string words = diagnosis.Words;
            if (const auto device = DeviceOfRun(context.Options, data);
                device && failure.At == Connection::Stage::Init && IsDeviceOpenCode(failure.Code)) {
                words = DeviceFailureText(*device, failure.Code, diagnosis.Words);
                diagnosis.Device = device->Path;
            }
            diagnosis.Message = CauseText(diagnosis.FirstCause, words, diagnosis.Settings);
        }
    }
    if (Interrupted()) {
        return ReportInterrupted(context, "nic nebylo nalezeno.");
    }
    if (diagnosis.FirstCause == Cause::Silence || diagnosis.FirstCause == Cause::NoValidFrame) {
        if (!context.Options.Json) {
            context.Out << ForTerminalLines(diagnosis.Message) << "\n" << std::flush;
        }
        diagnosis.Searched = SearchForModule(context, settings, settings.ModuleAddress);
        diagnosis.SearchRun = true;
        diagnosis.AllRatesEstimateMs = AllRatesMs(context, settings);
    }
    const int exitCode = ExitCodeOf(diagnosis);
    if (context.Options.Json) {
        ReportJson(context, diagnosis, exitCode);
    } else {
        ReportText(context, diagnosis);
    }
    return exitCode;
}

} // namespace ostrevan::cli
