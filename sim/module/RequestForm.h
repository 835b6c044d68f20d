// The bytes each command must carry for the module to act on it. The module holds every
// client to the form the program uses, so that a dialog that builds a request carelessly
// (a stray D1, a Param of another command, a value where a read sends 0) is refused instead
// of being served by a lenient module and passing its tests.
#pragma once

#include "module/WireVocabulary.h"

#include <cstdint>

namespace ostrevan::sim {

// modstatus::kOk for a request in the form of its command; kUnknownCommand for a command the
// module does not know; kBadDataBytes for a Param, D1 or unused data byte other than the
// command defines; kMalformed for an item request whose two copies of the item number (D2,
// D3) or of a written value (D4, D5) disagree. The restart code is the restart's own check.
std::uint8_t CheckRequestForm(const Request& request);

} // namespace ostrevan::sim
