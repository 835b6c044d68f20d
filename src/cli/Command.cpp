#include "cli/Command.h"

#include "cli/Json.h"
#include "transaction/Transact.h"

namespace ostrevan::cli {

int Fail(const CommandContext& context, int exitCode, const std::string& message,
         const std::string& extraJsonFields) {
    if (context.Options.Json) {
        const std::string fields = JsonObject()
                                       .AddFlag("ok", false)
                                       .Add("exit_code", std::int64_t{exitCode})
                                       .Add("error", message)
                                       .Fields();
        context.Out << "{" << fields << (extraJsonFields.empty() ? "" : ",") << extraJsonFields
                    << "}\n";
    } else {
        context.Err << "ostrevan-cli: " << message << "\n";
    }
    return exitCode;
}

bool Connect(const CommandContext& context, TData& data, Connection& connection, int& exitCode) {
    std::string error;
    if (!BuildData(context.Options, data, error)) {
        exitCode = Fail(context, kExitBadInput, error);
        return false;
    }
    if (!connection.Open(data, error)) {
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
