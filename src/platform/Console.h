// The terminal a command-line program runs in: its arguments and its two output streams as
// UTF-8, whether the standard error is one (for a progress bar), and Ctrl-C turned into a
// request to stop that long commands look at between two exchanges.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ostrevan::platform {

// The arguments after the program's name, in UTF-8. Windows hands main() its arguments in the
// ANSI code page, which has no room for many Czech letters: there they are read again from the
// UTF-16 command line.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The standard output and error for UTF-8 text. A Windows console gets the text as UTF-16, so
// that it reads correctly whatever the console's code page; a file or a pipe gets the UTF-8
// bytes. The standard error is written through at once.
std::ostream& StandardOutput();
std::ostream& StandardError();

bool StandardErrorIsTerminal();

// From now on a write to a pipe or socket whose reader has gone fails (and the program says
// so) rather than ending the program by SIGPIPE, which would leave an open serial line in the
// state its last exchange left it.
void ReportClosedPipesAsWriteErrors();
// Whether the standard output is a pipe or socket whose reader has gone, found without writing.
// Windows cannot tell this of a pipe's writing end: there the next write fails instead.
bool StandardOutputReaderGone();

// From now on Ctrl-C (and, where there is one, SIGTERM) sets the stop request instead of
// ending the program. A wait that the signal interrupts ends early.
void InstallStopHandler();
bool StopRequested();
void SetStopRequest(bool requested);

} // namespace ostrevan::platform
