// ostrevan-cli: the module's functions from a terminal, built from the program's own units.
#include "cli/Cli.h"
#include "platform/Console.h"

int main(int argc, char** argv) {
    namespace platform = ostrevan::platform;
    platform::InstallStopHandler();
    const int exitCode =
        ostrevan::cli::RunCli(platform::ProgramArguments(argc, argv), platform::StandardOutput(),
                              platform::StandardError());
    platform::StandardOutput().flush();
    return exitCode;
}
