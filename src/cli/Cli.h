// The terminal tool as a whole: the arguments in, the exit code out.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ostrevan::cli {

// Runs one command; args are those after the program name.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The --help text.
std::string HelpText();

} // namespace ostrevan::cli
