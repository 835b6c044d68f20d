/*
 * Shared helpers for every command. Any failure goes through Fail, which writes either one JSON
 * envelope on Out or prefixed, terminal-escaped lines on Err, and returns the exit code the caller
 * passes back up. Connect turns the options into program data, opens and identifies the
 * connection, and turns any stop or failure into an exit code. Exchange runs one Transact over the
 * open connection's link.
 */
#include "cli/Command.h"

#include "cli/DeviceText.h"
#include "cli/TerminalText.h"
#include "platform/Console.h"
#include "transaction/Transact.h"

#include <algorithm>

namespace ostrevan::cli {

bool OutputLost(const CommandContext& context) {
    // Out failing is checked first, so ReaderGone is only called while the stream still looks
    // good.
    return !context.Out.good() || (context.ReaderGone != nullptr && context.ReaderGone());
}

void PrintJson(const CommandContext& context, int exitCode, const Json& fields) {
    context.Out << JsonText(Envelope(exitCode, fields)) << std::endl;
}

int Fail(const CommandContext& context, int exitCode, const std::string& message,
         const Json& extraFields) {
    if (context.Options.Json) {
        Json fields{{"error", message}};
        fields.update(extraFields);
        PrintJson(context, exitCode, fields);
        return exitCode;
    }
    // Each line gets its own prefix. For "a\nb" (size 3) the first pass prints "a" and sets start
    // to 2; find gives npos, clamped to 3, so "b" prints and start becomes 4, which ends the loop.
    // An empty message, or one ending in a newline, still prints one empty prefixed line.
    const std::string lines = ForTerminalLines(message);
    std::size_t start = 0;
    do {
        const std::size_t end = std::min(lines.find('\n', start), lines.size());
        context.Err << "ostrevan-cli: " << lines.substr(start, end - start) << std::endl;
        start = end + 1;
    } while (start <= lines.size());
    return exitCode;
}

bool Interrupted() {
    return platform::StopRequested();
}

int ReportInterrupted(const CommandContext& context, const std::string& done,
                      const Json& extraFields) {
    Json fields{{"interrupted", true}};
    fields.update(extraFields);
    return Fail(context, kExitInterrupted, "Přerušeno (Ctrl-C nebo SIGTERM); " + done, fields);
}

bool Connect(const CommandContext& context, TData& data, Connection& connection, int& exitCode) {
    std::string error;
    if (!BuildData(context.Options, data, error)) {
        exitCode = Fail(context, kExitBadInput, error);
        return false;
    }
    const bool opened = connection.Open(data, error);
    // A stop during the identification ends its wait early: that is no failed connection.
    if (Interrupted()) {
        connection.Close();
        exitCode = ReportInterrupted(context, "modul nebyl změněn.");
        return false;
    }
    if (opened) {
        return true;
    }
    Json fields = Json::object();
    const Connection::Failure failure = connection.LastFailure();
    // Open's own error text is replaced only for an Init-stage failure with a device-open code on
    // a run that has a serial device.
    if (const auto device = DeviceOfRun(context.Options, data);
        device && failure.At == Connection::Stage::Init && IsDeviceOpenCode(failure.Code)) {
        error = "Chyba inicializace připojení - " +
                DeviceFailureText(*device, failure.Code,
                                  connection.CodeText(static_cast<std::uint32_t>(failure.Code)));
        fields["device"] = device->Path;
    }
    exitCode = Fail(context, kExitConnection, error, fields);
    return false;
}

std::uint8_t Exchange(const Connection& connection, std::uint8_t command, std::uint8_t param,
                      std::array<std::uint8_t, 5>& data) {
    const ModuleLink link = connection.Link();
    std::uint8_t status = 0;
    // The reply buffer is discarded; only the status is returned.
    ReplyBuffer reply{};
    Transact(link.Type, link.Handle, link.Address, command, param, data[0], data[1], data[2],
             data[3], data[4], status, reply);
    return status;
}

std::string Trimmed(const std::string& text) {
    // Only trailing blanks and zero characters go: "KX  \0\0" gives "KX", and leading blanks stay.
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) {
        --end;
    }
    return text.substr(0, end);
}

} // namespace ostrevan::cli
