// ostrevan-cli ports over device folders given by the caller: the command looks in the
// system's own (/dev and /sys/class/tty), a test in a tree of its own.
#pragma once

#include "cli/Command.h"
#include "kxd/SerialPortList.h"

namespace ostrevan::cli {

int RunPortsIn(const CommandContext& context, const kxd::DeviceFolders& folders);

} // namespace ostrevan::cli
