// What stands behind a card library's connection. A card library is built with the bus of its
// card (the simulation gives an emulated module there); the serial and LAN libraries have none.
#pragma once

#include "kxd/Backend.h"

#include <memory>
#include <string>

namespace ostrevan::kxd {

// The connection to the module on the card whose memory is named storeName; nullptr when the
// card cannot be set up.
std::unique_ptr<Backend> OpenCardBus(const std::string& storeName);

} // namespace ostrevan::kxd
