// ostrevan-cli scan: every module on the interface, with a progress bar on a terminal;
// Ctrl-C ends it with what was found so far.
#include "cli/Command.h"
#include "cli/Json.h"
#include "cli/Progress.h"
#include "cli/Scan.h"
#include "platform/Console.h"

namespace ostrevan::cli {

namespace {

std::string ModuleJson(const FoundModule& found) {
    JsonObject json;
    json.Add("address", std::int64_t{found.Address})
        .Add("rate", std::int64_t{found.Rate})
        .Add("protocol", ProtocolJsonName(found.Variant.Protocol));
    if (found.Variant.Protocol == 1) {
        json.Add("parity", ParityJsonName(found.Variant.Parity));
    } else {
        json.AddRaw("parity", "null");
    }
    json.Add("interface", std::int64_t{found.Variant.Type}).AddFlag("identified", found.Identified);
    if (found.Identified) {
        json.Add("type", Trimmed(found.Identity.TypeName))
            .Add("firmware", found.Identity.Version)
            .Add("firmware_number", std::int64_t{found.Identity.Firmware})
            .Add("name", found.Identity.Name);
    }
    return json.Text();
}

std::string PassJson(const ScanPass& pass) {
    JsonObject json;
    json.Add("rate", std::int64_t{pass.Rate})
        .Add("protocol", ProtocolJsonName(pass.Variant.Protocol));
    if (pass.Variant.Protocol == 1) {
        json.Add("parity", ParityJsonName(pass.Variant.Parity));
    } else {
        json.AddRaw("parity", "null");
    }
    json.Add("timeout_ms", std::int64_t{pass.TimeoutMs}).Add("attempts", pass.Attempts);
    return json.Text();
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

void Report(const CommandContext& context, const ScanResult& result, int exitCode) {
    if (context.Options.Json) {
        std::vector<std::string> modules;
        for (const FoundModule& found : result.Found) {
            modules.push_back(ModuleJson(found));
        }
        std::vector<std::string> passes;
        for (const ScanPass& pass : result.Passes) {
            passes.push_back(PassJson(pass));
        }
        JsonObject json;
        json.AddFlag("ok", exitCode == kExitOk)
            .Add("exit_code", std::int64_t{exitCode})
            .AddFlag("interrupted", result.Interrupted)
            .Add("attempts", result.Attempts)
            .AddRaw("modules", JsonArray(modules))
            .AddRaw("passes", JsonArray(passes));
        if (result.ConnectionFailed) {
            json.Add("error", result.Error);
        }
        context.Out << json.Text() << "\n";
        return;
    }
    for (const FoundModule& found : result.Found) {
        context.Out << ModuleLine(found) << "\n";
    }
    if (result.ConnectionFailed) {
        context.Err << "ostrevan-cli: " << result.Error << "\n";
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
    Report(context, result, exitCode);
    return exitCode;
}

} // namespace ostrevan::cli
