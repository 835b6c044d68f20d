// ostrevan-cli: the module's functions from a terminal, built from the program's own units.
#include "cli/Cli.h"
#include "platform/Console.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    ostrevan::platform::InstallStopHandler();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return ostrevan::cli::RunCli(args, std::cout, std::cerr);
}
