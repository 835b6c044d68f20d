// The terminal tool's exit codes: each kind of failure its own, so that a script can tell
// them apart. --help lists them.
#pragma once

#include "driver/ResultCodes.h"

namespace ostrevan::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitBadInput = 2,      // arguments or profile refused; nothing was sent to the module
    kExitConnection = 3,    // the library, the connection or the identification failed
    kExitModuleError = 4,   // a request to the connected module failed
    kExitReadBack = 5,      // a written item read back differently
    kExitNothingFound = 6,  // scan, diagnose: no module answered
    kExitOtherSettings = 7, // diagnose: a module answers, but not at the settings
    kExitInterrupted = 130, // stopped by Ctrl-C (scan, running-one)
};

// A request to the connected module that failed with this status: the device gone from
// under the connection (an adapter pulled out) is a failed connection, anything else the
// module's failure.
inline int ExitCodeOfFailedRequest(int status) {
    return status == code::kDeviceDisconnected ? kExitConnection : kExitModuleError;
}

} // namespace ostrevan::cli
