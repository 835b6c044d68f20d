// ostrevan-cli identify, restart, outputs set, outputs running-one, status, status clear.
#include "cli/Command.h"
#include "platform/Sleep.h"
#include "transaction/Commands.h"
#include "transaction/OutputsAndStatus.h"

#include <cstdio>

namespace ostrevan::cli {

namespace {

// The output and status dialogs' timer.
constexpr std::uint32_t kTickMs = 500;

// Formats the word as "0x" and eight uppercase hex digits. The result is 10 characters, so the
// 16-byte buffer always holds it with its terminator. For example, 255 gives "0x000000FF".
std::string Hex32(std::uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(word));
    return text;
}

// Builds the failure report with module_status first and merges the caller's fields after it, so a
// caller's key of the same name replaces it. The exit code comes from the status. The message is
// the connection's words for the status followed by its time-out advice.
int ModuleFailed(const CommandContext& context, const Connection& connection, std::uint8_t status,
                 const Json& fields = Json::object()) {
    Json all{{"module_status", status}};
    all.update(fields);
    return Fail(context, ExitCodeOfFailedRequest(status),
                connection.Words(status) + connection.TimeoutAdvice(status), all);
}

// In JSON mode, prints one object in which ok=true and exit_code=0 are merged with the fields. In
// text mode, prints only the human line and the fields are not used.
void Done(const CommandContext& context, const std::string& human,
          const Json& fields = Json::object()) {
    if (context.Options.Json) {
        Json report{{"ok", true}, {"exit_code", 0}};
        report.update(fields);
        context.Out << JsonText(report) << "\n";
    } else {
        context.Out << human << "\n";
    }
}

// One request that changes the module (restart, outputs, clearing the status), reported as
// done, failed or interrupted; a stop during the request leaves its outcome open.
int RunOneChange(const CommandContext& context, const Connection& connection, std::uint8_t command,
                 std::uint8_t param, std::array<std::uint8_t, 5> bytes, const std::string& doneText,
                 const Json& doneFields = Json::object()) {
    // The stop is checked before the status. A stop after a confirmed request still counts as
    // interrupted, but it reports the done text with confirmed=true. A non-zero status under a
    // stop is not treated as a module failure, because the request may have gone out without its
    // answer arriving.
    const std::uint8_t status = Request(connection, command, param, bytes);
    if (Interrupted()) {
        return ReportInterrupted(context,
                                 status == 0 ? doneText : "požadavek odešel, modul ho nepotvrdil.",
                                 {{"confirmed", status == 0}});
    }
    if (status != 0) {
        return ModuleFailed(context, connection, status);
    }
    Done(context, doneText, doneFields);
    return kExitOk;
}

std::string StatusBitsText(std::uint32_t word) {
    std::string text;
    for (const StatusBitName& bit : kStatusBitNames) {
        text += std::string(text.empty() ? "" : " ") + bit.Name + "=" +
                ((word >> bit.Bit) & 1U ? "1" : "0");
    }
    return text;
}

Json StatusJson(std::uint32_t word) {
    Json bits = Json::object();
    for (const StatusBitName& bit : kStatusBitNames) {
        bits[bit.Name] = ((word >> bit.Bit) & 1U) != 0;
    }
    return {{"status", word}, {"hex", Hex32(word)}, {"bits", bits}};
}

} // namespace

// Sends no request of its own. It reports the identity the Connection holds once Connect succeeds,
// together with the address, rate and interface taken from data. When Connect fails, it returns
// the exit code that Connect set.
int RunIdentify(const CommandContext& context) {
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    const ModuleIdentity& identity = connection.Identity();
    Done(context,
         "Modul " + Trimmed(identity.TypeName) + ", firmware " + identity.Version + ", adresa " +
             std::to_string(data.ModuleAddress) + ", " + std::to_string(data.BaudRate) + " Bd",
         {{"name", identity.Name},
          {"type", Trimmed(identity.TypeName)},
          {"firmware", identity.Version},
          {"firmware_number", identity.Firmware},
          {"address", data.ModuleAddress},
          {"rate", data.BaudRate},
          {"interface", data.InterfaceType}});
    return kExitOk;
}

int RunRestart(const CommandContext& context) {
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    // A restart is sent as the outputs command with the restart parameter and RestartData's five
    // bytes.
    return RunOneChange(context, connection, command::kOutputs, command::kRestart, RestartData(),
                        "Modul restartován.");
}

int RunOutputsSet(const CommandContext& context) {
    std::uint32_t word = 0;
    // The operand is checked before connecting, so a bad word never opens the line.
    if (!ParseWord(context.Options.Operand, word)) {
        return Fail(context, kExitBadInput,
                    "Neplatné výstupní slovo \"" + context.Options.Operand +
                        "\" (0x00000000 až 0xFFFFFFFF).");
    }
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    return RunOneChange(context, connection, command::kOutputs, command::kSetAllOutputs,
                        OutputWordData(word), "Data zapsána: " + Hex32(word),
                        {{"word", word}, {"hex", Hex32(word)}});
}

int RunRunningOne(const CommandContext& context) {
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    // A single set bit, starting at DOUT0; each step moves it one place up.
    std::uint32_t pattern = 1;
    int failed = 0;
    int step = 0;
    // Stops when the requested step count is reached or when a stop arrives. The value of step at
    // exit later tells the two cases apart.
    for (; step < context.Options.Steps && !Interrupted(); ++step) {
        // The wait comes between steps only, never before the first. A stop that arrives during
        // the wait ends the run before anything more is written.
        if (step > 0) {
            platform::SleepMs(kTickMs);
            if (Interrupted()) {
                break;
            }
        }
        int output = 0;
        // Finds the index of the single set bit. For example, pattern 0x8 shifts down to 1 after
        // three places, so output is 3.
        while ((pattern >> output) != 1U) {
            ++output;
        }
        auto bytes = OutputWordData(pattern);
        const std::uint8_t status =
            Request(connection, command::kOutputs, command::kSetAllOutputs, bytes);
        // A failed exchange that coincides with a stop ends the run without counting as a failed
        // step.
        if (status != 0 && Interrupted()) {
            break; // the stop cut the exchange short: no failure of the module
        }
        // Without its device the connection is over: no step after this one can be written.
        if (status == code::kDeviceDisconnected) {
            // Reports the steps done before this one and counts this step among the failed.
            return ModuleFailed(context, connection, status,
                                {{"steps", step}, {"failed_steps", failed + 1}});
        }
        // Like the dialog's test, a failed step is reported and the next output follows.
        if (status != 0) {
            ++failed;
        }
        if (!context.Options.Json) {
            context.Out << "Krok " << step + 1 << ": DOUT" << output << " "
                        << (status == 0 ? "zapsán" : connection.Words(status)) << std::endl;
        }
        // After bit 31, the shift gives 0, so the pattern goes back to 1. Step 33 therefore writes
        // DOUT0 again.
        pattern = pattern << 1U == 0 ? 1U : pattern << 1U;
    }
    // The only early exits from the loop are stops, because a disconnect returns directly. If
    // Steps is 0 or less, step stays 0 and the run counts as neither interrupted nor failed.
    const bool interrupted = step < context.Options.Steps;
    // An interruption outranks failed steps; failed steps outrank success.
    const int code = interrupted ? kExitInterrupted : failed > 0 ? kExitModuleError : kExitOk;
    // The JSON summary is the only JSON output of this command. In text mode, each step was
    // already printed, so only an interruption adds a line, and it goes to the error stream.
    if (context.Options.Json) {
        context.Out << JsonText({{"ok", code == kExitOk},
                                 {"exit_code", code},
                                 {"steps", step},
                                 {"failed_steps", failed},
                                 {"interrupted", interrupted}})
                    << "\n";
    } else if (interrupted) {
        context.Err << "Přerušeno (Ctrl-C nebo SIGTERM) po " << step << " krocích.\n";
    }
    return code;
}

int RunStatus(const CommandContext& context) {
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    // The word shown last; none at the start and after a failed read.
    bool shown = false;
    std::uint32_t last = 0;
    long reads = 0;
    long failedReads = 0;
    // Without Watch, the loop body runs once. With Watch, it repeats until a stop arrives.
    for (bool first = true; first || (context.Options.Watch && !Interrupted()); first = false) {
        if (!first) {
            platform::SleepMs(kTickMs);
            if (Interrupted()) {
                break;
            }
        }
        // Zeroed before the request. The status word is taken from bytes 1 to 4.
        std::array<std::uint8_t, 5> bytes{};
        const std::uint8_t status =
            Request(connection, command::kReadStatus, command::kStatusParam, bytes);
        if (Interrupted()) {
            // Reads counts only reads that the stop did not cut short.
            break; // a read the stop cut short is no failed read
        }
        ++reads;
        if (status != 0) {
            // A failure ends the command when it is a single read, or when the device is gone
            // while watching. In the watch case, the counts include this failed read.
            if (!context.Options.Watch || status == code::kDeviceDisconnected) {
                return ModuleFailed(context, connection, status,
                                    context.Options.Watch
                                        ? Json{{"reads", reads}, {"failed_reads", failedReads + 1}}
                                        : Json::object());
            }
            // Watching goes on after a failed read, as the status monitor does; each one is
            // reported in the output's own form.
            ++failedReads;
            // The return value is ignored: ModuleFailed is used here only to print the failure.
            // Clearing shown makes the next good read print even if its word equals the one before
            // the failure.
            ModuleFailed(context, connection, status);
            shown = false;
            continue;
        }
        const std::uint32_t word = StatusWord(bytes[1], bytes[2], bytes[3], bytes[4]);
        // A word is printed only when it first appears or changes. For example, reading 0x00000001
        // three times in a row prints one line.
        if (!shown || last != word) {
            if (context.Options.Json) {
                Json report{{"ok", true}, {"exit_code", 0}};
                report.update(StatusJson(word));
                context.Out << JsonText(report) << std::endl;
            } else {
                context.Out << "Status registr " << Hex32(word) << ": " << StatusBitsText(word)
                            << std::endl;
            }
        }
        last = word;
        shown = true;
    }
    // Without a stop, this point is reached only by a single successful read, because a watch runs
    // until a stop.
    if (!Interrupted()) {
        return kExitOk;
    }
    // A watch ends only so; its code tells whether any read failed on the way.
    const int code = failedReads > 0 ? kExitModuleError : kExitInterrupted;
    const std::string done = "přečteno " + std::to_string(reads) + "×, z toho " +
                             std::to_string(failedReads) + "× bez úspěchu.";
    const Json fields{{"interrupted", true}, {"reads", reads}, {"failed_reads", failedReads}};
    return Fail(context, code, "Přerušeno (Ctrl-C nebo SIGTERM); " + done, fields);
}

int RunStatusClear(const CommandContext& context) {
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    // {} passes five zero bytes.
    return RunOneChange(context, connection, command::kClearStatus, command::kStatusParam, {},
                        "Status registr vynulován.");
}

} // namespace ostrevan::cli
