// ostrevan-cli config read and config write FILE: the module's configuration as a profile,
// and a profile written item by item, each read back.
#include "cli/Command.h"
#include "cli/Json.h"
#include "cli/Profile.h"
#include "transaction/ConfigItems.h"
#include "transaction/ConfigTransfer.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace ostrevan::cli {

namespace {

// Profiles are small; anything larger is no profile.
constexpr std::streamsize kLargestProfile = 64 * 1024;

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad() && static_cast<std::streamsize>(text.size()) <= kLargestProfile;
}

std::string ItemsJson(const std::vector<std::uint8_t>& items, int count) {
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(std::to_string(items[static_cast<std::size_t>(i)]));
    }
    return JsonArray(values);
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
    const TransferResult result = ReadItems(connection.Link(), items, config);
    if (!result.Ok()) {
        return Fail(context, kExitModuleError,
                    "Položka " + std::to_string(result.Item) + " (" + ItemLabel(result.Item) +
                        "): " + connection.Words(result.Status),
                    JsonObject()
                        .Add("item", std::int64_t{result.Item})
                        .Add("item_name", ItemLabel(result.Item))
                        .Add("module_status", std::int64_t{result.Status})
                        .Fields());
    }
    if (context.Options.Json) {
        context.Out << "{\"ok\":true,\"exit_code\":0,\"config\":" << ProfileJson(config) << "}\n";
    } else {
        context.Out << "; " << Trimmed(connection.Identity().Name) << ", adresa "
                    << int{data.ModuleAddress} << "\n"
                    << FormatProfile(config);
    }
    return kExitOk;
}

int RunConfigWrite(const CommandContext& context) {
    std::string text;
    if (!ReadFile(context.Options.Operand, text)) {
        return Fail(context, kExitBadInput,
                    "Soubor profilu " + context.Options.Operand + " nelze přečíst.");
    }
    Profile profile;
    std::string error;
    if (!ParseProfile(text, profile, error)) {
        return Fail(context, kExitBadInput, context.Options.Operand + ": " + error);
    }
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    if (!CheckFirmware(profile, connection.Identity().Firmware, error)) {
        return Fail(context, kExitBadInput, error);
    }
    TransferHooks hooks;
    if (!context.Options.Json) {
        hooks.StepDone = [&](int step, bool) {
            const std::uint8_t number = profile.Items[static_cast<std::size_t>(step - 1)];
            context.Out << "Položka " << int{number} << " (" << ItemLabel(number)
                        << ") zapsána a ověřena." << std::endl;
        };
    }
    const TransferResult result =
        WriteItems(connection.Link(), profile.Items, profile.Values, hooks);
    const std::string written = ItemsJson(profile.Items, result.StepsDone);
    const std::string where =
        "Položka " + std::to_string(result.Item) + " (" + ItemLabel(result.Item) + "): ";
    switch (result.Result) {
    case TransferResult::Outcome::RequestFailed:
        return Fail(context, kExitModuleError, where + connection.Words(result.Status),
                    JsonObject()
                        .Add("item", std::int64_t{result.Item})
                        .Add("item_name", ItemLabel(result.Item))
                        .Add("module_status", std::int64_t{result.Status})
                        .AddRaw("written", written)
                        .Fields());
    case TransferResult::Outcome::Mismatch:
        return Fail(context, kExitReadBack,
                    where + "zapsáno " + std::to_string(result.Written) + ", přečteno " +
                        std::to_string(result.ReadBack) + ". Chyba zápisu dat.",
                    JsonObject()
                        .Add("item", std::int64_t{result.Item})
                        .Add("item_name", ItemLabel(result.Item))
                        .Add("written_value", std::int64_t{result.Written})
                        .Add("read_back", std::int64_t{result.ReadBack})
                        .AddRaw("written", written)
                        .Fields());
    case TransferResult::Outcome::Done:
        break;
    }
    if (context.Options.Json) {
        context.Out << "{\"ok\":true,\"exit_code\":0,\"written\":" << written << "}\n";
    } else {
        context.Out << "Konfigurace zapsána.\n";
    }
    return kExitOk;
}

} // namespace ostrevan::cli
