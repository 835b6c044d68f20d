// ostrevan-cli scan: every module on the interface, with a progress bar on a terminal;
// Ctrl-C ends it with what was found so far, and so does an adapter pulled out (exit 3).
#include "cli/Command.h"
#include "cli/Progress.h"
#include "cli/Scan.h"
#include "cli/TerminalText.h"

#include <algorithm>

namespace ostrevan::cli {

namespace {

// Parity means something only on Modbus RTU (protocol 1). A Torlink-2 entry gets JSON null instead
// of a parity name.
Json ParityJson(const ScanVariant& variant) {
    return variant.Protocol == 1 ? Json(ParityJsonName(variant.Parity)) : Json(nullptr);
}

// The refusal keys appear only when a refusal code was recorded, and the identity keys only when
// identification succeeded. A module can carry both.
Json ModuleJson(const FoundModule& found) {
    Json json{{"address", found.Address},
              {"rate", found.Rate},
              {"protocol", ProtocolJsonName(found.Variant.Protocol)},
              {"parity", ParityJson(found.Variant)},
              {"interface", found.Variant.Type},
              {"identified", found.Identified},
              {"late", found.Late}};
    if (found.Refusal != 0) {
        json["refusal"] = found.Refusal;
        json["refusal_text"] = found.RefusalText;
    }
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
            {"protocol", ProtocolJsonName(pass.Variant.Protocol)},
            {"parity", ParityJson(pass.Variant)},
            {"timeout_ms", pass.TimeoutMs},
            {"attempts", pass.Attempts}};
}

// When a module is identified, only its type and firmware are shown, even if it also refused.
// Otherwise a refusal is shown with the library's words, and a module with neither is marked as
// incompletely identified.
std::string ModuleLine(const FoundModule& found) {
    std::string line = "adresa " + std::to_string(found.Address) + ", " +
                       std::to_string(found.Rate) + " Bd, " + ProtocolLabel(found.Variant.Protocol);
    if (found.Variant.Protocol == 1) {
        line += std::string(", parita ") + ParityLabel(found.Variant.Parity);
    }
    if (found.Identified) {
        line += ", " + Trimmed(found.Identity.TypeName) + ", firmware " + found.Identity.Version;
    } else if (found.Refusal != 0) {
        line += ", identifikaci odmítl: " + found.RefusalText;
    } else {
        line += ", identifikace neúplná";
    }
    if (found.Late) {
        line += " (odpovídá pomalu)";
    }
    return line;
}

// On Modbus RTU, address 0 is the broadcast address and 248-255 are reserved: a module set
// to one of them never answers. Said when a Modbus pass found nothing, where that may be why.
bool BroadcastMatters(const ScanResult& result) {
    // Found modules that use Torlink-2 do not count. A Modbus pass that asked address 0 and found
    // no Modbus module triggers the note, whatever was found on Torlink-2.
    return result.ModbusBroadcastAsked &&
           std::none_of(result.Found.begin(), result.Found.end(),
                        [](const FoundModule& found) { return found.Variant.Protocol == 1; });
}

constexpr const char* kBroadcastNote =
    "Adresa 0 je u Modbus RTU adresa pro všechny moduly (broadcast): požadavek na ni každý modul "
    "provede, ale žádný neodpoví. Modul nastavený na adresu 0 nebo 248-255 (vyhrazené) proto "
    "scan nenajde.";

// In JSON mode everything goes to the output stream as one document, and "ok" is worked out from
// the exit code. In text mode only the module lines go to the output stream, and the error,
// interruption and count go to the error stream.
void Report(const CommandContext& context, const ScanResult& result, int exitCode) {
    if (context.Options.Json) {
        Json modules = Json::array();
        for (const FoundModule& found : result.Found) {
            modules.push_back(ModuleJson(found));
        }
        Json passes = Json::array();
        for (const ScanPass& pass : result.Passes) {
            passes.push_back(PassJson(pass));
        }
        Json json{{"ok", exitCode == kExitOk},
                  {"exit_code", exitCode},
                  {"interrupted", result.Interrupted},
                  {"attempts", result.Attempts},
                  {"modules", modules},
                  {"passes", passes}};
        if (result.ConnectionFailed) {
            json["error"] = result.Error;
        }
        if (BroadcastMatters(result)) {
            json["note"] = kBroadcastNote;
        }
        context.Out << JsonText(json) << "\n";
        return;
    }
    for (const FoundModule& found : result.Found) {
        context.Out << ModuleLine(found) << "\n";
    }
    if (result.ConnectionFailed) {
        // The error text comes from the library and is escaped so it cannot send control sequences
        // to the terminal.
        context.Err << "ostrevan-cli: " << ForTerminal(result.Error) << "\n";
    }
    if (result.Interrupted) {
        context.Err << "Přerušeno (Ctrl-C) po " << result.Attempts << " dotazech.\n";
    }
    context.Err << "Nalezeno modulů: " << result.Found.size() << " (dotazů: " << result.Attempts
                << ").\n";
    if (BroadcastMatters(result)) {
        context.Err << kBroadcastNote << "\n";
    }
}

} // namespace

// Settings that cannot be built and a plan that cannot be made both fail with the bad-input exit
// code and the same error string. The scan is then never run.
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
        // The inner block ends the bar's life before Report writes anything.
        ProgressBar bar(true);
        result = RunScan(data, plan, [&bar](long done, long total, const std::string& note) {
            bar.Show(done, total, note);
        });
    }
    // The checks are ordered: a failed connection wins over an interruption, and an interruption
    // wins over an empty result. A scan stopped with Ctrl-C after finding two modules still exits
    // as interrupted.
    const int exitCode = result.ConnectionFailed ? kExitConnection
                         : result.Interrupted    ? kExitInterrupted
                         : result.Found.empty()  ? kExitNothingFound
                                                 : kExitOk;
    Report(context, result, exitCode);
    return exitCode;
}

} // namespace ostrevan::cli
