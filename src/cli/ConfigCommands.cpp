// ostrevan-cli config read and config write FILE: the module's configuration as a profile,
// and a profile written item by item, each read back.
#include "cli/Command.h"
#include "cli/Profile.h"
#include "data/IniFileAccess.h"
#include "driver/KXDxxx.h"
#include "transaction/ConfigItems.h"
#include "transaction/ConfigTransfer.h"

#include <algorithm>

namespace ostrevan::cli {

namespace {

// Profiles are small; anything larger is no profile.
constexpr std::size_t kLargestProfile = 64 * 1024;

// The profile's bytes by the settings file's rules: a regular file only (not a folder, a
// FIFO or a device), never waited for, never read past the bound.
bool ReadProfileFile(const std::string& path, std::string& bytes, std::string& error) {
    switch (inifile::ReadRegularFile(path, bytes, kLargestProfile)) {
    case inifile::ReadResult::Ok:
        return true;
    case inifile::ReadResult::Missing:
        error = "Soubor profilu " + path + " neexistuje.";
        return false;
    case inifile::ReadResult::Failed:
        break;
    }
    error = "Soubor profilu " + path + " nelze přečíst (musí to být soubor do 64 KiB).";
    return false;
}

Json FirstItems(const std::vector<std::uint8_t>& items, int count) {
    return Json(std::vector<std::uint8_t>(items.begin(), items.begin() + count));
}

std::string ItemsText(const std::vector<std::uint8_t>& items, int count) {
    if (count == 0) {
        return "žádná";
    }
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t number = items[static_cast<std::size_t>(i)];
        text += (i > 0 ? ", " : "") + std::to_string(number) + " (" + ItemLabel(number) + ")";
    }
    return text;
}

// The items one at a time, so that a stop between two of them is seen at once. The result
// is that of the sequence as a whole, StepsDone counting every item.
template <typename Step>
TransferResult ItemByItem(const std::vector<std::uint8_t>& items, const Step& step) {
    TransferResult result;
    for (const std::uint8_t number : items) {
        if (Interrupted()) {
            break;
        }
        const TransferResult one = step(number);
        if (!one.Ok()) {
            TransferResult failed = one;
            failed.StepsDone = result.StepsDone;
            return failed;
        }
        ++result.StepsDone;
    }
    return result;
}

// What the module lacks before firmware 3.00: Modbus RTU and the output validity time.
bool CheckFirmware(const Profile& profile, std::uint16_t firmware, std::string& error) {
    if (firmware >= kFirstModbusFirmware) {
        return true;
    }
    const auto has = [&](std::uint8_t number) {
        return std::find(profile.Items.begin(), profile.Items.end(), number) != profile.Items.end();
    };
    if (has(item::kProtocol) && profile.Values.Protocol == 1) {
        error = "Modul s firmwarem pod 3.00 nezná protokol Modbus RTU.";
        return false;
    }
    if (has(item::kValidityTime) && profile.Values.ValidityTime != 0) {
        error = "Modul s firmwarem pod 3.00 nemá dobu platnosti výstupů.";
        return false;
    }
    return true;
}

// The module keeps running with its old address, rate, parity and protocol until it restarts.
constexpr const char* kRestartAdvice =
    "Adresa, rychlost, parita a protokol platí až po restartu modulu: ostrevan-cli restart "
    "se stejnými volbami jako nyní (nebo vypnutí a zapnutí napájení modulu). Potom se k modulu "
    "připojte s novými hodnotami.";

bool WritesCommunication(const std::vector<std::uint8_t>& items) {
    return std::any_of(items.begin(), items.end(), [](std::uint8_t number) {
        return std::find(item::kCommunicationOrder.begin(), item::kCommunicationOrder.end(),
                         number) != item::kCommunicationOrder.end();
    });
}

// On Modbus RTU the address 0 is the broadcast address, which every module executes and none
// answers, and 248-255 are reserved: a module left there can never be reached again.
bool UnreachableOnModbus(std::uint8_t address) {
    return address == 0 || address >= 248;
}

// A profile that sets the address or the protocol must not leave the module at such an address
// with Modbus RTU: the address is the profile's or, without one, the connection's; the
// protocol the profile's or, without one, the connection's. --force writes it all the same.
bool CheckModbusAddress(const Profile& profile, const TData& data, std::string& error) {
    const auto has = [&](std::uint8_t number) {
        return std::find(profile.Items.begin(), profile.Items.end(), number) != profile.Items.end();
    };
    if (!has(item::kAddress) && !has(item::kProtocol)) {
        return true;
    }
    const std::uint8_t address = has(item::kAddress) ? profile.Values.Address : data.ModuleAddress;
    const bool modbus = has(item::kProtocol) ? profile.Values.Protocol == 1
                                             : data.InterfaceType == kInterfaceModbusCom;
    if (!modbus || !UnreachableOnModbus(address)) {
        return true;
    }
    error = "Profil by nechal modul na adrese " + std::to_string(address) +
            " s protokolem Modbus RTU. " +
            (address == 0 ? "Adresa 0 je u Modbus RTU adresa pro všechny moduly (broadcast): "
                            "požadavek na ni každý modul provede, ale žádný neodpoví."
                          : "Adresy 248-255 jsou u Modbus RTU vyhrazené a modul na nich "
                            "neodpovídá.") +
            " Po restartu by modul nebylo možné najít ani nastavit. Zvolte adresu 1-247, nebo "
            "zápis vynuťte volbou --force.";
    return false;
}

} // namespace

int RunConfigRead(const CommandContext& context) {
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    ModuleConfig config;
    const std::vector<std::uint8_t> items = AllItems();
    const TransferResult result = ItemByItem(items, [&](std::uint8_t number) {
        return ReadItems(connection.Link(), std::span(&number, 1), config);
    });
    if (Interrupted()) {
        return ReportInterrupted(context,
                                 "přečteno položek: " + std::to_string(result.StepsDone) + " z " +
                                     std::to_string(items.size()) + ", modul nebyl změněn.",
                                 {{"read", FirstItems(items, result.StepsDone)}});
    }
    if (!result.Ok()) {
        return Fail(context, ExitCodeOfFailedRequest(result.Status),
                    "Položka " + std::to_string(result.Item) + " (" + ItemLabel(result.Item) +
                        "): " + connection.Words(result.Status) +
                        connection.TimeoutAdvice(result.Status),
                    {{"item", result.Item},
                     {"item_name", ItemLabel(result.Item)},
                     {"module_status", result.Status}});
    }
    if (context.Options.Json) {
        context.Out << JsonText({{"ok", true}, {"exit_code", 0}, {"config", ProfileJson(config)}})
                    << "\n";
    } else {
        context.Out << "; " << Trimmed(connection.Identity().Name) << ", adresa "
                    << int{data.ModuleAddress} << "\n"
                    << FormatProfile(config);
    }
    return kExitOk;
}

int RunConfigWrite(const CommandContext& context) {
    std::string text;
    std::string error;
    if (!ReadProfileFile(context.Options.Operand, text, error)) {
        return Fail(context, kExitBadInput, error);
    }
    Profile profile;
    if (!ParseProfile(text, profile, error)) {
        return Fail(context, kExitBadInput, context.Options.Operand + ": " + error);
    }
    TData data;
    // Refused before the connection opens, so that nothing at all is sent.
    if (BuildData(context.Options, data, error) && !context.Options.Force &&
        !CheckModbusAddress(profile, data, error)) {
        return Fail(context, kExitBadInput, error);
    }
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    if (!CheckFirmware(profile, connection.Identity().Firmware, error)) {
        return Fail(context, kExitBadInput, error);
    }
    const TransferResult result = ItemByItem(profile.Items, [&](std::uint8_t number) {
        const TransferResult one =
            WriteItems(connection.Link(), std::span(&number, 1), profile.Values);
        if (one.Ok() && !context.Options.Json) {
            context.Out << "Položka " << int{number} << " (" << ItemLabel(number)
                        << ") zapsána a ověřena." << std::endl;
        }
        return one;
    });
    const Json written = FirstItems(profile.Items, result.StepsDone);
    if (Interrupted()) {
        // The item being written when the stop came may have reached the module unverified.
        Json fields{{"written", written}};
        std::string done =
            "zapsány a ověřeny položky: " + ItemsText(profile.Items, result.StepsDone) + " z " +
            std::to_string(profile.Items.size());
        if (!result.Ok()) {
            fields["unverified_item"] = result.Item;
            done += "; položka " + std::to_string(result.Item) + " (" + ItemLabel(result.Item) +
                    ") nebyla ověřena";
        }
        return ReportInterrupted(context, done + ".", fields);
    }
    const std::string where =
        "Položka " + std::to_string(result.Item) + " (" + ItemLabel(result.Item) + "): ";
    switch (result.Result) {
    case TransferResult::Outcome::RequestFailed:
        return Fail(context, ExitCodeOfFailedRequest(result.Status),
                    where + connection.Words(result.Status) +
                        connection.TimeoutAdvice(result.Status),
                    {{"item", result.Item},
                     {"item_name", ItemLabel(result.Item)},
                     {"module_status", result.Status},
                     {"written", written}});
    case TransferResult::Outcome::Mismatch:
        return Fail(context, kExitReadBack,
                    where + "zapsáno " + std::to_string(result.Written) + ", přečteno " +
                        std::to_string(result.ReadBack) + ". Chyba zápisu dat.",
                    {{"item", result.Item},
                     {"item_name", ItemLabel(result.Item)},
                     {"written_value", result.Written},
                     {"read_back", result.ReadBack},
                     {"written", written}});
    case TransferResult::Outcome::Done:
        break;
    }
    const bool restartNeeded = WritesCommunication(profile.Items);
    if (context.Options.Json) {
        context.Out << JsonText({{"ok", true},
                                 {"exit_code", 0},
                                 {"written", written},
                                 {"restart_needed", restartNeeded}})
                    << "\n";
    } else {
        context.Out << "Konfigurace zapsána.\n";
        if (restartNeeded) {
            context.Out << kRestartAdvice << "\n";
        }
    }
    return kExitOk;
}

} // namespace ostrevan::cli
