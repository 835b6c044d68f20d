#include "cli/Command.h"

#include "cli/TerminalText.h"
#include "platform/Console.h"
#include "transaction/Transact.h"

namespace ostrevan::cli {

int Fail(const CommandContext& context, int exitCode, const std::string& message,
         const Json& extraFields) {
    if (context.Options.Json) {
        Json report{{"ok", false}, {"exit_code", exitCode}, {"error", message}};
        report.update(extraFields);
        context.Out << JsonText(report) << std::endl;
    } else {
        context.Err << "ostrevan-cli: " << ForTerminal(message) << std::endl;
    }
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
    if (!opened) {
        exitCode = Fail(context, kExitConnection, error);
        return false;
    }
    return true;
}

std::uint8_t Request(const Connection& connection, std::uint8_t command, std::uint8_t param,
                     std::array<std::uint8_t, 5>& data) {
    const ModuleLink link = connection.Link();
    std::uint8_t status = 0;
    ReplyBuffer reply{};
    Transact(link.Type, link.Handle, link.Address, command, param, data[0], data[1], data[2],
             data[3], data[4], status, reply);
    return status;
}

std::string Trimmed(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) {
        --end;
    }
    return text.substr(0, end);
}

} // namespace ostrevan::cli
