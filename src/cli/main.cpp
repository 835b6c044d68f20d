// ostrevan-cli: the module's functions from a terminal, built from the program's own units.
#include "cli/Cli.h"
#include "platform/Console.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char** argv) {
    namespace platform = ostrevan::platform;
    platform::KeepStandardDescriptorsTaken(); // before any device or file is opened
    platform::ReportClosedPipesAsWriteErrors();
    platform::InstallStopHandler();
    return ostrevan::cli::RunCli(platform::ProgramArguments(argc, argv), platform::StandardOutput(),
                                 platform::StandardError(), platform::StandardOutputReaderGone);
}
