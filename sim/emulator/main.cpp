#include "emulator/Emulator.h"
#include "emulator/EmulatorOptions.h"
#include "platform/StandardDescriptors.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace ostrevan::sim::emulator;
    // Started with standard input closed, the first descriptor it opens (the pty) would take
    // its place and be read for commands; with standard output closed, the log would go out
    // on the line.
    ostrevan::platform::KeepStandardDescriptorsTaken();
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
