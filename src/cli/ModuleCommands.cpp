// ostrevan-cli identify, restart, outputs set, outputs running-one, status, status clear.
#include "cli/Command.h"
#include "cli/Json.h"
#include "platform/Console.h"
#include "platform/Sleep.h"
#include "transaction/Commands.h"
#include "transaction/OutputsAndStatus.h"

#include <cstdio>
#include <optional>

namespace ostrevan::cli {

namespace {

// The output and status dialogs' timer.
constexpr std::uint32_t kTickMs = 500;

std::string Hex32(std::uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(word));
    return text;
}

int ModuleFailed(const CommandContext& context, const Connection& connection, std::uint8_t status) {
    return Fail(context, kExitModuleError, connection.Words(status),
                JsonObject().Add("module_status", std::int64_t{status}).Fields());
}

void Done(const CommandContext& context, const std::string& human, const JsonObject& json = {}) {
    if (context.Options.Json) {
        const std::string fields = json.Fields();
        context.Out << "{\"ok\":true,\"exit_code\":0" << (fields.empty() ? "" : ",") << fields
                    << "}\n";
    } else {
        context.Out << human << "\n";
    }
}

std::string StatusBitsText(std::uint32_t word) {
    std::string text;
    for (const StatusBitName& bit : kStatusBitNames) {
        text += std::string(text.empty() ? "" : " ") + bit.Name + "=" +
                ((word >> bit.Bit) & 1U ? "1" : "0");
    }
    return text;
}

JsonObject StatusJson(std::uint32_t word) {
    JsonObject bits;
    for (const StatusBitName& bit : kStatusBitNames) {
        bits.AddFlag(bit.Name, ((word >> bit.Bit) & 1U) != 0);
    }
    JsonObject json;
    json.Add("status", std::int64_t{word}).Add("hex", Hex32(word)).AddRaw("bits", bits.Text());
    return json;
}

} // namespace

int RunIdentify(const CommandContext& context) {
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    const ModuleIdentity& identity = connection.Identity();
    JsonObject json;
    json.Add("name", identity.Name)
        .Add("type", Trimmed(identity.TypeName))
        .Add("firmware", identity.Version)
        .Add("firmware_number", std::int64_t{identity.Firmware})
        .Add("address", std::int64_t{data.ModuleAddress})
        .Add("rate", std::int64_t{data.BaudRate})
        .Add("interface", std::int64_t{data.InterfaceType});
    Done(context,
         "Modul " + Trimmed(identity.TypeName) + ", firmware " + identity.Version + ", adresa " +
             std::to_string(data.ModuleAddress) + ", " + std::to_string(data.BaudRate) + " Bd",
         json);
    return kExitOk;
}

int RunRestart(const CommandContext& context) {
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    auto bytes = RestartData();
    if (const std::uint8_t status =
            Request(connection, command::kOutputs, command::kRestart, bytes);
        status != 0) {
        return ModuleFailed(context, connection, status);
    }
    Done(context, "Modul restartován.");
    return kExitOk;
}

int RunOutputsSet(const CommandContext& context) {
    std::uint32_t word = 0;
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
    auto bytes = OutputWordData(word);
    if (const std::uint8_t status =
            Request(connection, command::kOutputs, command::kSetAllOutputs, bytes);
        status != 0) {
        return ModuleFailed(context, connection, status);
    }
    JsonObject json;
    json.Add("word", std::int64_t{word}).Add("hex", Hex32(word));
    Done(context, "Data zapsána: " + Hex32(word), json);
    return kExitOk;
}

int RunRunningOne(const CommandContext& context) {
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    std::uint32_t pattern = 1;
    int failed = 0;
    int step = 0;
    for (; step < context.Options.Steps && !platform::StopRequested(); ++step) {
        if (step > 0) {
            platform::SleepMs(kTickMs);
            if (platform::StopRequested()) {
                break;
            }
        }
        int output = 0;
        while ((pattern >> output) != 1U) {
            ++output;
        }
        auto bytes = OutputWordData(pattern);
        const std::uint8_t status =
            Request(connection, command::kOutputs, command::kSetAllOutputs, bytes);
        // Like the dialog's test, a failed step is reported and the next output follows.
        if (status != 0) {
            ++failed;
        }
        if (!context.Options.Json) {
            context.Out << "Krok " << step + 1 << ": DOUT" << output << " "
                        << (status == 0 ? "zapsán" : connection.Words(status)) << std::endl;
        }
        pattern = pattern << 1U == 0 ? 1U : pattern << 1U;
    }
    const bool interrupted = step < context.Options.Steps;
    const int code = interrupted ? kExitInterrupted : failed > 0 ? kExitModuleError : kExitOk;
    if (context.Options.Json) {
        context.Out << JsonObject()
                           .AddFlag("ok", code == kExitOk)
                           .Add("exit_code", std::int64_t{code})
                           .Add("steps", std::int64_t{step})
                           .Add("failed_steps", std::int64_t{failed})
                           .AddFlag("interrupted", interrupted)
                           .Text()
                    << "\n";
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
    std::optional<std::uint32_t> last;
    for (bool first = true; first || (context.Options.Watch && !platform::StopRequested());
         first = false) {
        if (!first) {
            platform::SleepMs(kTickMs);
            if (platform::StopRequested()) {
                break;
            }
        }
        std::array<std::uint8_t, 5> bytes{};
        const std::uint8_t status =
            Request(connection, command::kReadStatus, command::kStatusParam, bytes);
        if (status != 0) {
            if (!context.Options.Watch) {
                return ModuleFailed(context, connection, status);
            }
            // Watching goes on after a failed read, as the status monitor does.
            context.Err << "ostrevan-cli: " << connection.Words(status) << std::endl;
            continue;
        }
        const std::uint32_t word = StatusWord(bytes[1], bytes[2], bytes[3], bytes[4]);
        if (last != word) {
            if (context.Options.Json) {
                context.Out << "{\"ok\":true,\"exit_code\":0," << StatusJson(word).Fields() << "}"
                            << std::endl;
            } else {
                context.Out << "Status registr " << Hex32(word) << ": " << StatusBitsText(word)
                            << std::endl;
            }
        }
        last = word;
    }
    return kExitOk;
}

int RunStatusClear(const CommandContext& context) {
    TData data;
    Connection connection;
    int exitCode = kExitOk;
    if (!Connect(context, data, connection, exitCode)) {
        return exitCode;
    }
    std::array<std::uint8_t, 5> bytes{};
    if (const std::uint8_t status =
            Request(connection, command::kClearStatus, command::kStatusParam, bytes);
        status != 0) {
        return ModuleFailed(context, connection, status);
    }
    Done(context, "Status registr vynulován.");
    return kExitOk;
}

} // namespace ostrevan::cli
