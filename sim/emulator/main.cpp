#include "emulator/Emulator.h"
#include "emulator/EmulatorOptions.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace ostrevan::sim::emulator;
    // Started with standard input closed, the first descriptor it opens would take the place
    // of standard input and be read for commands.
    if (fcntl(0, F_GETFD) < 0) {
        open("/dev/null", O_RDONLY);
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = ParseEmulatorOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "ostrevan-emulator: %s\n%s", parsed.error.c_str(),
                     EmulatorUsage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(EmulatorUsage().c_str(), stdout);
        return 0;
    }
    return RunEmulator(parsed.options, stdout, stderr);
}
