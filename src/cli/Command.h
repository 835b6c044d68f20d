// What every command of the tool shares: the options, the two output streams, reporting a
// failure (in Czech, or as JSON) and opening the connection.
#pragma once

#include "cli/CliConnection.h"
#include "cli/CliOptions.h"
#include "cli/ExitCode.h"
#include "cli/Json.h"

#include <ostream>
#include <string>

namespace ostrevan::cli {

struct CommandContext {
    const CliOptions& Options;
    std::ostream& Out;
    std::ostream& Err;
    // Whether the reader of Out has gone (a pipe or socket closed at its far end); nullptr
    // where Out is no such thing.
    bool (*ReaderGone)() = nullptr;
};

// Whether Out can take no more: a write to it failed, or its reader has gone. A command that
// runs until stopped looks at every tick, and ends.
bool OutputLost(const CommandContext& context);

// The command's JSON object (Envelope) as one line on the standard output.
void PrintJson(const CommandContext& context, int exitCode, const Json& fields = Json::object());

// Reports the failure and gives back its exit code. With --json the report is the command's
// one JSON object on the standard output ({"ok":false,"exit_code":...,"error":...} plus the
// fields given), otherwise the message's lines on the standard error, escaped for the
// terminal.
int Fail(const CommandContext& context, int exitCode, const std::string& message,
         const Json& extraFields = Json::object());

// Whether Ctrl-C or SIGTERM came: commands look after each exchange and stop there.
bool Interrupted();

// Reports a command stopped by Ctrl-C or SIGTERM (exit 130): done says what it did before
// (Czech, for people); the JSON object also has "interrupted":true and the fields given.
int ReportInterrupted(const CommandContext& context, const std::string& done,
                      const Json& extraFields = Json::object());

// The program data from the settings and the options, and the connection opened and the
// module identified. False with the exit code set when it fails or a stop came meanwhile.
bool Connect(const CommandContext& context, TData& data, Connection& connection, int& exitCode);

// One exchange with the connected module: the request's D1..D5 go out in data, the reply's
// come back there; the result is the status (0 when the module took the request).
std::uint8_t Exchange(const Connection& connection, std::uint8_t command, std::uint8_t param,
                      std::array<std::uint8_t, 5>& data);

// Text of the module's type name without the blanks and zero characters that pad it.
std::string Trimmed(const std::string& text);

int RunScan(const CommandContext& context);
int RunDiagnose(const CommandContext& context);
int RunPorts(const CommandContext& context);
int RunIdentify(const CommandContext& context);
int RunConfigRead(const CommandContext& context);
int RunConfigWrite(const CommandContext& context);
int RunRestart(const CommandContext& context);
int RunOutputsSet(const CommandContext& context);
int RunRunningOne(const CommandContext& context);
int RunStatus(const CommandContext& context);
int RunStatusClear(const CommandContext& context);

} // namespace ostrevan::cli
