// ostrevan-cli scan: every module on the interface, with a progress bar on a terminal;
// Ctrl-C ends it with what was found so far.
#include "cli/Command.h"
#include "cli/DeviceText.h"
#include "cli/Progress.h"
#include "cli/Scan.h"
#include "cli/TerminalText.h"
#include "transaction/LinkSettings.h"

namespace ostrevan::cli {

namespace {

Json ParityJson(const ScanVariant& variant) {
    return variant.Protocol == 1 ? Json(ParityName(variant.Parity)) : Json(nullptr);
}

Json ModuleJson(const FoundModule& found) {
    Json json{{"address", found.Address},
              {"rate", found.Rate},
              {"protocol", ProtocolName(found.Variant.Protocol)},
              {"parity", ParityJson(found.Variant)},
              {"interface", found.Variant.Type},
              {"identified", found.Identified}};
    if (found.Identified) {
        json["type"] = Trimmed(found.Identity.TypeName);
        json["firmware"] = found.Identity.Version;
        json["firmware_number"] = found.Identity.Firmware;
        json["name"] = found.Identity.Name;
    }
    return json;
}

Json PassJson(const ScanPass& pass) {
    return {{"rate", pass.Rate},
            {"protocol", ProtocolName(pass.Variant.Protocol)},
            {"parity", ParityJson(pass.Variant)},
            {"timeout_ms", pass.TimeoutMs},
            {"attempts", pass.Attempts}};
}

std::string ModuleLine(const FoundModule& found) {
    std::string line = "adresa " + std::to_string(found.Address) + ", " +
                       std::to_string(found.Rate) + " Bd, " + ProtocolLabel(found.Variant.Protocol);
    if (found.Variant.Protocol == 1) {
        line += std::string(", parita ") + ParityLabel(found.Variant.Parity);
    }
    if (found.Identified) {
        line += ", " + Trimmed(found.Identity.TypeName) + ", firmware " + found.Identity.Version;
    } else {
        line += ", identifikace neúplná";
    }
    return line;
}

void Report(const CommandContext& context, const ScanResult& result, int exitCode,
            const std::string& device) {
    if (context.Options.Json) {
        Json modules = Json::array();
        for (const FoundModule& found : result.Found) {
            modules.push_back(ModuleJson(found));
        }
        Json passes = Json::array();
        for (const ScanPass& pass : result.Passes) {
            passes.push_back(PassJson(pass));
        }
        Json json{{"interrupted", result.Interrupted},
                  {"attempts", result.Attempts},
                  {"modules", modules},
                  {"passes", passes}};
        if (result.ConnectionFailed) {
            json["error"] = result.Error;
        }
        if (!device.empty()) {
            json["device"] = device;
        }
        PrintJson(context, exitCode, json);
        return;
    }
    for (const FoundModule& found : result.Found) {
        context.Out << ModuleLine(found) << "\n";
    }
    if (result.ConnectionFailed) {
        Fail(context, kExitConnection, result.Error);
    }
    if (result.Interrupted) {
        context.Err << "Přerušeno (Ctrl-C) po " << result.Attempts << " dotazech.\n";
    }
    context.Err << "Nalezeno modulů: " << result.Found.size() << " (dotazů: " << result.Attempts
                << ").\n";
}

} // namespace

int RunScan(const CommandContext& context) {
    TData data;
    std::string error;
    ScanPlan plan;
    if (!BuildData(context.Options, data, error) ||
        !MakeScanPlan(context.Options, data, plan, error)) {
        return Fail(context, kExitBadInput, error);
    }
    ScanResult result;
    {
        ProgressBar bar(true);
        result = RunScan(data, plan, [&bar](long done, long total, const std::string& note) {
            bar.Show(done, total, note);
        });
    }
    const int exitCode = result.ConnectionFailed ? kExitConnection
                         : result.Interrupted    ? kExitInterrupted
                         : result.Found.empty()  ? kExitNothingFound
                                                 : kExitOk;
    std::string device;
    if (const auto run = DeviceOfRun(context.Options, data);
        run && result.ConnectionFailed && IsDeviceOpenCode(result.InitCode)) {
        result.Error = "Chyba inicializace připojení - " +
                       DeviceFailureText(*run, result.InitCode, result.InitText);
        device = run->Path;
    }
    Report(context, result, exitCode, device);
    return exitCode;
}

} // namespace ostrevan::cli
