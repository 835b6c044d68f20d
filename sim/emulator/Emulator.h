// The module emulator: one emulated module served on a pty and on UDP at 127.0.0.1, with
// faults injected on purpose, until Ctrl-C or SIGTERM.
#pragma once

#include "emulator/EmulatorOptions.h"

#include <cstdio>

namespace ostrevan::sim::emulator {

// Runs until SIGINT, SIGTERM or SIGHUP; returns the process exit code. Takes over those
// signals for the calling process (see SignalWatch).
int RunEmulator(const EmulatorOptions& options, std::FILE* out, std::FILE* err);

} // namespace ostrevan::sim::emulator
