// The terminal a command-line program runs in: whether the standard error is one (for a
// progress bar), and Ctrl-C turned into a request to stop that long commands look at between
// two exchanges.
#pragma once

namespace ostrevan::platform {

bool StandardErrorIsTerminal();

// From now on Ctrl-C (and, where there is one, SIGTERM) sets the stop request instead of
// ending the program. A wait that the signal interrupts ends early.
void InstallStopHandler();
bool StopRequested();
void SetStopRequest(bool requested);

} // namespace ostrevan::platform
