// The terminal tool as a whole: the arguments in, the exit code out.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ostrevan::cli {

// Runs one command; args are those after the program name. readerGone tells whether out's
// reader has gone (platform::StandardOutputReaderGone for the process's own output). Output
// that out did not take is reported on err, and the run ends with kExitOutput unless it failed
// otherwise.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool (*readerGone)() = nullptr);

// The --help text.
std::string HelpText();

} // namespace ostrevan::cli
